// The SLM manager: opening and closing the SLM screen through the renderer,
// the keep-awake requests that go with it, and the device hooks.

#include "platform/keep_awake.h"
#include "slm_manager.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Flags that must hold while the SLM screen is open; `released` keeps only continuous, the request
// withdrawn.
constexpr uint32_t awake = keep_awake::continuous | keep_awake::system_required | keep_awake::display_required;
constexpr uint32_t released = keep_awake::continuous;
// The recorded renderer call for the fixture's device: position x 1920, size 1920x1080 and render
// size 1272x1024.
constexpr const char* opening = "open 1920,0 1920x1080 render 1272x1024 visible 1";

// Counts hook calls so the report test can see each report reach its hook.
class CountingManager : public SLMManager {
public:
    using SLMManager::SLMManager;
    void onDeviceLost() override { ++lost; }
    void onDeviceRecovered() override { ++recovered; }
    int lost = 0;
    int recovered = 0;
};

class Manager : public ::testing::Test {
public:
    Manager()
    {
        device.x = 1920;
        device.width = 1920;
        device.height = 1080;
        device.pixelsX = 1272;
        device.pixelsY = 1024;
        // Declared last, manager is destroyed first, while the renderer and device it points to
        // still exist.
        manager = std::make_unique<CountingManager>(&renderer, DeviceDetectionHandle{}, &device);
    }

    RecordingRenderer renderer;
    DeviceInfo device{};
    std::unique_ptr<CountingManager> manager;
};

struct Step {
    const char* name;
    std::function<void(Manager&)> action;
    std::vector<std::string> calls;
    // Keep-awake requests made and the flags that hold afterwards.
    uint64_t requests;
    uint32_t flags;
};

TEST_F(Manager, OpenAndCloseAskTheRendererAndKeepTheDisplayAwakeWhileOpen)
{
    // Sets what the recording renderer's open answers, then checks what the manager's open
    // returns.
    const auto open = [](bool accepted, bool expected) {
        return [accepted, expected](Manager& m) {
            m.renderer.openResult = accepted;
            EXPECT_EQ(m.manager->open(), expected);
        };
    };
    // A refused open still ends in a renderer close; a second open while open returns true without
    // asking the renderer, even though it would refuse; close while closed still calls close and
    // withdraws again.
    const Step steps[] = {
        {"a refused open closes and withdraws", open(false, false), {opening, "close"}, 1, released},
        {"a later open asks again", open(true, true), {opening}, 1, awake},
        {"a second open asks nobody", open(false, true), {}, 0, awake},
        {"close", [](Manager& m) { m.manager->close(); }, {"close"}, 1, released},
        {"close while closed", [](Manager& m) { m.manager->close(); }, {"close"}, 1, released},
        {"open again", open(true, true), {opening}, 1, awake},
        {"destruction closes", [](Manager& m) { m.manager.reset(); }, {"close"}, 1, released},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Clears the recorded calls so each step is compared only with its own.
        renderer.reset();
        // The request counter keeps growing across steps, so each step checks the difference.
        const uint64_t requestsBefore = keep_awake::recorded().requests;
        step.action(*this);
        EXPECT_EQ(renderer.calls(), step.calls);
        const keep_awake::record after = keep_awake::recorded();
        EXPECT_EQ(after.requests - requestsBefore, step.requests);
        EXPECT_EQ(after.flags, step.flags);
        // No X server here: nothing was done on one.
        EXPECT_FALSE(after.screenSaverSuspended);
    }
}

TEST_F(Manager, WithoutDeviceItNeverOpens)
{
    // Built with the renderer only: open returns false without a renderer call or keep-awake
    // request.
    CountingManager deviceless(&renderer);
    const uint64_t requestsBefore = keep_awake::recorded().requests;
    EXPECT_FALSE(deviceless.open());
    EXPECT_FALSE(deviceless.isOpen());
    EXPECT_TRUE(renderer.calls().empty());
    EXPECT_EQ(keep_awake::recorded().requests, requestsBefore);
}

TEST_F(Manager, ReportsReachTheHooks)
{
    // Lost, recovered, lost gives the counts 2 and 1.
    manager->reportDeviceLost();
    manager->reportDeviceRecovered();
    manager->reportDeviceLost();
    EXPECT_EQ(manager->lost, 2);
    EXPECT_EQ(manager->recovered, 1);
}

// The main thread and the process loop thread may open and close at once.
TEST_F(Manager, ConcurrentOpensAskTheRendererOnce)
{
    // All eight threads wait on one shared future, so set_value lets them call open together.
    std::promise<void> start;
    const std::shared_future<void> started = start.get_future().share();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            started.wait();
            EXPECT_TRUE(manager->open());
        });
    start.set_value();
    for (std::thread& t : threads)
        t.join();
    // Every thread got true, yet only one open reached the renderer.
    EXPECT_EQ(renderer.calls(), std::vector<std::string>{opening});
    EXPECT_TRUE(manager->isOpen());
}

} // namespace
