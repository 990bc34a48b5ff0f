# The two set-up commands of the README, and the builds CI adds.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Warnings in the project's own code stop every build made here and in CI.
STRICT = -DPIXOLUNE_WARNINGS_AS_ERRORS=ON
FUZZ_SECONDS ?= 60

.PHONY: deps configure configure-asan build test clang demo bench against-fresh sanitize fuzz tsan resources docs graph clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(STRICT) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# Every target built with clang into build-clang; its tests are those of
# `make test`, run there with `ctest --test-dir build-clang`.
clang: deps
	cmake -S . -B build-clang -G Ninja $(STRICT) $(CMAKE_FLAGS) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-clang -j $(JOBS)

# The display process on a simulated SLM shows a blazed grating; the SLM
# screen is saved to $(BUILD_DIR)/demo-slm-screen.png.
demo: build
	scripts/demo $(BUILD_DIR)

# The benchmarks, run under an Xvfb of their own; each line says whether its
# figure met its target, nothing is asserted; it fails when a figure could not
# be measured.
bench: build
	cmake --build $(BUILD_DIR) --target run_benchmarks

# The renderer through a long run of random client steps, against fresh
# renderers given the state each step left. SEED (random unless given) is
# printed; SEED and STEPS replay a run.
STEPS ?= 400
against-fresh: build
	@seed=$${SEED:-$$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}; echo "seed $$seed, $(STEPS) steps"; \
	PIXOLUNE_AGAINST_FRESH=$$seed:$(STEPS) tests/harness/run-test --xvfb -- \
	  $(abspath $(BUILD_DIR))/tests/externals/SLMRendererBGFX/renderer_against_fresh_test --gtest_filter='*EveryStep*'

# The build that the sanitizer run and the fuzzer share.
configure-asan: deps
	cmake -S . -B build-asan -G Ninja $(STRICT) $(CMAKE_FLAGS) -DPIXOLUNE_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug

# The core libraries' tests, and the display process end to end, under
# AddressSanitizer + UndefinedBehaviorSanitizer.
sanitize: configure-asan
	cmake --build build-asan -j $(JOBS) --target core_tests end_to_end_tests
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -L 'core|end_to_end'

# The frame cutter and the message decoders fuzzed for FUZZ_SECONDS under
# AddressSanitizer + UndefinedBehaviorSanitizer.
fuzz: configure-asan
	cmake --build build-asan -j $(JOBS) --target frame_fuzz
	cd build-asan && tests/src/messages/frame_fuzz $(FUZZ_SECONDS)

# The thread-heavy tests under ThreadSanitizer.
tsan: deps
	cmake -S . -B build-tsan -G Ninja $(STRICT) $(CMAKE_FLAGS) -DPIXOLUNE_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-tsan -j $(JOBS) --target core_tests
	ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -L tsan

# Redraw the committed pictures: the Qt resource images, the device
# selection's icons, pictures and help pages.
resources: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tools/pixolune-draw-resources resources externals/moniselect/src/lib/ui/resources

UI_GALLERY_FORMS = form-kit dialog-base device-row-base no-device-row spacer config-page-base config-item-base \
  auto-start settings-base gpu-help-base adapter-button-base switch device-switch busy-indicator \
  sub-window virtual-screen-base

# The About box, and the pictures of the windows that their tests take.
docs: build
	tests/harness/run-test --xvfb -- $(abspath $(BUILD_DIR))/tools/pixolune-about-screenshot $(abspath docs/about_box.png)
	ctest --test-dir $(BUILD_DIR) --output-on-failure \
	  -R '^(system_info_dialog_test|update_dialog_test|config_page_checks_test|config_page_apply_test)$$'
	tests/harness/run-test --xvfb -- $(abspath $(BUILD_DIR))/tests/src/ui/preview_on_screen_test --gtest_filter=PreviewOnScreenTest.*
	tests/harness/run-test --xvfb -- $(abspath $(BUILD_DIR))/tests/src/process/preview_end_to_end_test
	mkdir -p docs/ui
	cp $(BUILD_DIR)/ui-shots/system-info.png $(BUILD_DIR)/ui-shots/update-dialog.png \
	  $(BUILD_DIR)/ui-shots/preview-realtime.png $(BUILD_DIR)/ui-shots/preview-capture.png \
	  $(BUILD_DIR)/ui-shots/preview-dialog.png docs/ui/
	cp $(BUILD_DIR)/ui-shots/config-page-solv2-half-rate.png $(BUILD_DIR)/ui-shots/config-page-mirrored-tarvo.png docs/ui/
	tests/harness/run-test --xvfb -- $(abspath $(BUILD_DIR))/tools/pixolune-property-pictures $(abspath docs/ui)
	tests/harness/run-test --xvfb -- $(abspath $(BUILD_DIR))/tools/pixolune-timeline-screenshot $(abspath docs/ui/timeline.png)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -R '^(device_rows_detection_test|select_connector_test|pixel_size_form_test|system_info_form_test|selection_dialog_test|device_selection_end_to_end_test)$$'
	cp $(BUILD_DIR)/ui-shots/rows.png $(BUILD_DIR)/ui-shots/connector-advice.png $(BUILD_DIR)/ui-shots/pixel-size.png \
	  $(BUILD_DIR)/ui-shots/pixel-size-refused.png \
	  $(BUILD_DIR)/ui-shots/system-information.png $(BUILD_DIR)/ui-shots/selection-two-devices.png \
	  $(BUILD_DIR)/ui-shots/selection-no-device.png $(BUILD_DIR)/ui-shots/gpu-help-*.png docs/ui/
	# The countdown as the real process shows it, counting on its own clock.
	cp $(BUILD_DIR)/ui-shots/device-selection-countdown.png docs/ui/selection-countdown.png
	tests/harness/run-test --xvfb -- $(abspath $(BUILD_DIR))/tools/pixolune-ui-gallery icons $(abspath docs/ui/icons.png)
	for form in $(UI_GALLERY_FORMS); do \
	  tests/harness/run-test --xvfb -- $(abspath $(BUILD_DIR))/tools/pixolune-ui-gallery form $$form $(abspath docs/ui)/$$form.png || exit 1; \
	done

# Redraw docs/targets.svg, the picture of our CMake targets and their links
# (what is drawn is set in CMakeGraphVizOptions.cmake).
graph: configure
	cmake --graphviz=$(abspath $(BUILD_DIR))/graphviz/targets.dot $(BUILD_DIR)
	dot -Tsvg $(BUILD_DIR)/graphviz/targets.dot -o docs/targets.svg

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan build-clang
