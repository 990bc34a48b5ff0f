# The two set-up commands of the README, and the builds CI adds.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60

.PHONY: deps configure build test demo bench sanitize fuzz tsan resources docs clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The display process on a simulated SLM shows a blazed grating; the SLM
# screen is saved to $(BUILD_DIR)/demo-slm-screen.png.
demo: build
	scripts/demo $(BUILD_DIR)

# The benchmarks, run under an Xvfb of their own; figures are reported, not asserted.
bench: build
	cmake --build $(BUILD_DIR) --target run_benchmarks

# The core libraries' tests under AddressSanitizer + UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B build-asan -G Ninja -DPIXOLUNE_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j $(JOBS) --target core_tests
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -L core

# The frame cutter and the message decoders fuzzed for FUZZ_SECONDS under
# AddressSanitizer + UndefinedBehaviorSanitizer.
fuzz: deps
	cmake -S . -B build-asan -G Ninja -DPIXOLUNE_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j $(JOBS) --target frame_fuzz
	cd build-asan && tests/src/messages/frame_fuzz $(FUZZ_SECONDS)

# The thread-heavy tests under ThreadSanitizer.
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DPIXOLUNE_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-tsan -j $(JOBS) --target core_tests
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -L tsan

# Redraw the committed pictures: the Qt resource images, and the About box in docs/.
resources: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tools/pixolune-draw-resources resources

docs: build
	tests/harness/run-test --xvfb -- $(abspath $(BUILD_DIR))/tools/pixolune-about-screenshot $(abspath docs/about_box.png)

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan
