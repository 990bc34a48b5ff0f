#pragma once
// The real display process under the harness's Xvfb, started as the SDK
// library starts it, for the end-to-end tests: a folder of its own per test,
// the simulated SLM beside the primary monitor, a client on the loopback
// interface, and what the process took of the machine's memory.

#include "support/loopback_client.h"
#include "support/pixolune_process.h"
#include "support/program_folder.h"
#include "support/sdk_client.h"
#include "SLMRendererBGFX/data/slm_data.h"
#include "SLMRendererBGFX/platform/desktop_capture.h"

#include <bgfx_gl/x11.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Start-up on llvmpipe, shader builds and the shut-down of a loaded machine.
inline constexpr auto patience = 60s;

inline const std::string startedDirectly =
    "The process cannot be started directly. Please us the provided API to start the process.";

// A grey pattern in which neighbouring pixels differ and every value below
// 255 occurs: a phase of 255/255 is a whole wave, which the SLM shows as 0.
inline std::vector<uint8_t> pattern(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t((x * 7 + y * 13 + (x * y >> 6)) % 255);
    return pixels;
}

// What the simulated SLM's screen shows, as RGB bytes row by row; empty when
// it cannot be read.
inline std::vector<uint8_t> slmScreen()
{
    std::vector<uint8_t> rgb(size_t(simulated_slm::width) * simulated_slm::height * 3);
    if (!captureDesktop(simulated_slm::x, simulated_slm::y, simulated_slm::width, simulated_slm::height, false,
                        rgb.data()))
        rgb.clear();
    return rgb;
}

// How many RGB pixels of two pictures differ; pictures of different sizes
// (one of them not read) differ in every pixel of the larger.
inline size_t differingPixels(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected)
{
    if (got.size() != expected.size())
        return std::max(got.size(), expected.size()) / 3;
    size_t count = 0;
    for (size_t i = 0; i + 2 < got.size(); i += 3)
        count += got[i] != expected[i] || got[i + 1] != expected[i + 1] || got[i + 2] != expected[i + 2];
    return count;
}

// How many pixels of a picture of the SLM's screen are not the grey that
// `grey(x, y)` gives.
template <typename Grey>
size_t pixelsNotGrey(const std::vector<uint8_t>& screen, Grey grey)
{
    size_t differing = 0;
    for (int y = 0; y < simulated_slm::height; ++y)
        for (int x = 0; x < simulated_slm::width; ++x) {
            const uint8_t expected = grey(x, y);
            const uint8_t* rgb = &screen[(size_t(y) * simulated_slm::width + size_t(x)) * 3];
            differing += rgb[0] != expected || rgb[1] != expected || rgb[2] != expected;
        }
    return differing;
}

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bgfx_gl::prepareX11(); }

    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("end_to_end_" + std::to_string(::getpid()) + "_" + test->name());
        fs::create_directories(folder);
    }

    void TearDown() override
    {
        reportOnFailure();
        process.reset();
        fs::remove_all(folder);
    }

    // The test's failures so far.
    static int failures()
    {
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int count = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            count += result->GetTestPartResult(i).failed();
        return count;
    }

    // What the process printed and logged, and its stacks when it did not
    // end, where the test failed while it was the test's process: each row
    // of a table that starts one has its own.
    void reportOnFailure()
    {
        if (!process || failures() == failuresBeforeProcess)
            return;
        std::cerr << "--- log of the process in " << process->home().filename().string() << " ---\n"
                  << process->log() << "--- its output ---\n" << process->output();
        if (const std::string stacks = process->stacks(); !stacks.empty())
            std::cerr << "--- its stacks when it did not end ---\n" << stacks;
    }

    // The process with these arguments; with `simulated`, on the simulated
    // SLM, or on the machine that `description` describes when it is given.
    pixolune_process& start(std::vector<std::string> arguments, bool simulated = false,
                            const std::string& description = {})
    {
        pixolune_process::setup how;
        how.home = folder / ("home" + std::to_string(++starts));
        how.arguments = std::move(arguments);
        how.environment = environment;
        how.unset = unset;
        how.debug_logging = debugLogging;
        if (simulated)
            how.simulated_displays = simulated_slm::write(folder);
        if (!description.empty()) {
            how.simulated_displays = folder / "machine.sim";
            std::ofstream(how.simulated_displays) << description;
        }
        auto started = std::make_unique<pixolune_process>(fromProgramFolder(PIXOLUNE_PROCESS_EXECUTABLE), how);
        reportOnFailure();
        failuresBeforeProcess = failures();
        process = std::move(started);
        EXPECT_TRUE(process->started());
        return *process;
    }

    // Started on the simulated SLM, which it has picked by the query.
    pixolune_process& startOnSlm(std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments{"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return start(arguments, true);
    }

    int exitCode()
    {
        const std::optional<int> code = process->wait_exit(patience);
        EXPECT_TRUE(code) << "the process did not end";
        return code.value_or(-1);
    }

    std::unique_ptr<sdk_client> connect(uint16_t at)
    {
        auto client = sdk_client::connect(at, patience);
        EXPECT_TRUE(client) << "nobody serves port " << at;
        return client;
    }

    // Connected to the process and configured, waiting as long as the
    // process may take; null when either failed.
    std::unique_ptr<sdk_client> configuredClient()
    {
        auto client = connect(port);
        if (client && !client->configure()) {
            ADD_FAILURE() << "the configuration was not answered";
            return nullptr;
        }
        if (client)
            client->set_patience(patience);
        return client;
    }

    // Loads pattern(width, height) as handle 1 and shows it, waiting as long
    // as the process may take (the render thread builds its shaders first,
    // which takes llvmpipe a while on a loaded machine); the reply as
    // `describe_shown`.
    std::string showPattern(sdk_client& sdk, int width, int height)
    {
        if (!sdk.load_from_memory(1, SLMData::Grayscale8, width, height, width, pattern(width, height)))
            return "not loaded";
        sdk.set_patience(patience);
        return describe_shown(sdk.show(1));
    }
    std::string showSmallPattern(sdk_client& sdk) { return showPattern(sdk, 64, 64); }

    // Returns once the process has drawn all it was sent: a show on a canvas
    // that does not exist is answered when the render thread takes it, the
    // second of them after the frame of the pass that carried the first with
    // the changes before it. Each takes a handle of its own, which then holds
    // error 23; they show nothing.
    void drawAll(sdk_client& sdk)
    {
        for (int probe = 0; probe < 2; ++probe) {
            const uint32_t id = 900 + uint32_t(probes++);
            EXPECT_TRUE(sdk.load_from_memory(id, SLMData::Grayscale8, 1, 1, 1, {0}));
            EXPECT_EQ(describe(sdk.show(id, 0, 127)), "id " + std::to_string(id) + " state 13 error 23");
        }
    }

    fs::path folder;
    // Variables set for the process, "NAME=value".
    std::vector<std::string> environment;
    // Variables taken out of the process's environment, by name.
    std::vector<std::string> unset;
    // Whether the process writes its debug lines too.
    bool debugLogging = true;
    int starts = 0;
    uint16_t port = unused_loopback_port();
    std::unique_ptr<pixolune_process> process;
    int failuresBeforeProcess = 0; // the test's failures when `process` started
    int probes = 0;
};

inline constexpr size_t mib = size_t(1) << 20;

// The lines of the ordered shut-down, in their order, from the end of serving on.
inline const char* const orderedShutDown[] = {"connection::serve(): stopped.",
                                              "Quitting process, waiting for message loop.", "Close preview window.",
                                              "Close SLM.", "Release devices."};

// True when `lines` occur in `log` in this order.
inline bool inOrder(const std::string& log, const std::vector<std::string>& lines)
{
    std::vector<size_t> at;
    for (const std::string& line : lines)
        at.push_back(log.find(line));
    return std::is_sorted(at.begin(), at.end()) && !at.empty() && at.back() != std::string::npos;
}

// Under AddressSanitizer the process's memory is the sanitizer's (shadow
// memory, freed blocks held back to catch late uses): its resident size says
// nothing about what the process itself keeps.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool residentSizeMeasuresTheProcess = false;
#else
inline constexpr bool residentSizeMeasuresTheProcess = true;
#endif
