/*
 * Checks the background-thread side of device detection. A start with thread argument 1 runs the
 * pass on a thread the handle keeps, and readers, waits and releases block until that pass ends.
 * The fixture installs the two-adapter topology and puts GatedDisplays in front of its displays,
 * holding a pass inside until open() is called, so a test can act while a pass is known to be
 * running. TearDown opens the gate before releasing both handles inside endsInTime, so a pass
 * still held cannot keep the releases from returning.
 */
#include "detection_topology.h"
#include "device_detection.h"
#include "gated_displays.h"
#include "sim_machine.h"

#include <gtest/gtest.h>

#include <future>

using namespace edid::platform;
using namespace std::chrono_literals;

namespace {

// Runs `call` on another thread; false when it does not end within 10 s.
template <typename Call>
bool endsInTime(Call call)
{
    auto done = std::async(std::launch::async, call);
    // Only a call that finished counts; a timeout gives false.
    return done.wait_for(10s) == std::future_status::ready;
}

class DetectionThread : public SimMachine {
protected:
    void SetUp() override
    {
        SimMachine::SetUp();
        install(twoAdaptersTwoSlms);
        // GatedDisplays becomes the active display system, so every pass in these tests goes
        // through the gate.
        gate = std::make_shared<GatedDisplays>(displays);
        setActiveDisplaySystem(gate);
        setActiveGpuVendorDriver(drivers);
    }
    void TearDown() override
    {
        // Opened first, so that a pass still held at the gate can end and the releases can return.
        gate->open();
        EXPECT_TRUE(endsInTime([&] {
            DeviceDetectionRelease(&handle, 1);
            DeviceDetectionRelease(&other, 1);
        }));
        SimMachine::TearDown();
    }

    std::shared_ptr<GatedDisplays> gate;
    DeviceDetectionHandle handle{};
    DeviceDetectionHandle other{};
};

TEST_F(DetectionThread, AStartRunsOnePassInTheBackground)
{
    ASSERT_EQ(DeviceDetectionStart(&handle, 1, 1), 1);
    EXPECT_EQ(DeviceDetectionGetState(&handle), DetectionStateRunning) << "before the start returned";
    // Once passEntered confirms the pass is held, the next two starts are made while it runs. Both
    // are refused, whichever thread argument they pass.
    ASSERT_TRUE(gate->passEntered());
    EXPECT_EQ(DeviceDetectionStart(&handle, 1, 1), 0) << "no second pass while one runs";
    EXPECT_EQ(DeviceDetectionStart(&handle, 0, 1), 0);

    // The count is requested on another thread while the gate is still closed. The result 3 shows
    // the read returned the full includeAll list after the pass ended.
    auto count = std::async(std::launch::async, [&] { return DeviceDetectionGetDeviceCount(&handle); });
    gate->open();
    ASSERT_EQ(count.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(count.get(), 3) << "the reader waited for the pass";
    EXPECT_EQ(DeviceDetectionGetState(&handle), DetectionStateSucceeded);
    for (const DetectedDevice* device : *handle.devices)
        EXPECT_EQ(device->handle, nullptr);
}

TEST_F(DetectionThread, ReleaseWaitsForThePassAndKeepsThreadAndIncludeAll)
{
    ASSERT_EQ(DeviceDetectionStart(&handle, 1, 1), 1);
    ASSERT_TRUE(gate->passEntered());
    // A release without shutdown must wait for the held pass. It runs on another thread so that
    // the gate can be opened here.
    auto release = std::async(std::launch::async, [&] { DeviceDetectionRelease(&handle, 0); });
    gate->open();
    ASSERT_EQ(release.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(handle.devices->size(), 0u);
    ASSERT_NE(handle.thread, nullptr);
    EXPECT_EQ(DeviceDetectionGetState(&handle), DetectionStateSucceeded);

    DeviceDetectionThread* thread = handle.thread;
    DeviceList* list = handle.devices;
    // The new start passes includeAll 0, yet 3 devices result, and the handle keeps the same
    // thread and list objects.
    ASSERT_EQ(DeviceDetectionStart(&handle, 1, 0), 1);
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionWait(&handle); }));
    EXPECT_EQ(handle.thread, thread);
    EXPECT_EQ(handle.devices, list);
    EXPECT_EQ(DeviceDetectionGetDeviceCount(&handle), 3) << "the thread keeps the includeAll it was made with";
}

TEST_F(DetectionThread, ShutdownStopsTheThreadWhetherIdleOrAsked)
{
    // The gate is opened first, so these passes run through. Release with 1 ends the thread, frees
    // the list and leaves the state Idle. The second half shows that a thread left idle after Wait
    // also ends.
    gate->open();
    ASSERT_EQ(DeviceDetectionStart(&handle, 1, 0), 1);
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionRelease(&handle, 1); }));
    EXPECT_EQ(handle.thread, nullptr);
    EXPECT_EQ(handle.devices, nullptr);
    EXPECT_EQ(DeviceDetectionGetState(&handle), DetectionStateIdle);

    ASSERT_EQ(DeviceDetectionStart(&handle, 1, 0), 1);
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionWait(&handle); }));
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionRelease(&handle, 1); })) << "an idle thread";
    EXPECT_EQ(handle.thread, nullptr);
}

TEST_F(DetectionThread, APassFillsTheListOfItsRequestWhateverBecomesOfTheRecord)
{
    ASSERT_EQ(DeviceDetectionStart(&handle, 1, 1), 1);
    ASSERT_TRUE(gate->passEntered());
    // The handle is swapped away while its pass is held. After the gate opens, the devices arrive
    // in other, which now holds the request's list and thread, while the zeroed record in handle
    // counts 0.
    std::swap(handle, other);
    gate->open();
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionWait(&other); }));
    EXPECT_EQ(DeviceDetectionGetDeviceCount(&other), 3);
    EXPECT_EQ(DeviceDetectionGetDeviceCount(&handle), 0);
}

TEST_F(DetectionThread, StartsAndReadersFromTwoThreads)
{
    gate->open();
    std::atomic<bool> wrongCount{false};
    // Ten rounds of start, a reader on a second thread that counts and selects, then a release
    // without shutdown. A round whose start does not return 1 is skipped, and a count other than 2
    // in any round sets the flag.
    ASSERT_TRUE(endsInTime([&] {
        for (int i = 0; i < 10; ++i) {
            if (DeviceDetectionStart(&handle, 1, 0) != 1)
                continue;
            auto reader = std::async(std::launch::async, [&] {
                const int32_t count = DeviceDetectionGetDeviceCount(&handle);
                if (count != 2)
                    wrongCount = true;
                DeviceDetectionSelectDevice(&handle, L"index:1");
            });
            reader.wait();
            DeviceDetectionRelease(&handle, 0);
        }
    }));
    EXPECT_FALSE(wrongCount);
}

} // namespace

TEST_F(DetectionThread, TheThreadCountFollowsEachThreadFromStartToShutdown)
{
    // Counts are taken as differences from the values before the test, so threads left by other
    // tests do not disturb them. A running pass is alive but not idle, an ended one is idle, and
    // only a release with 1 removes its thread from both counts.
    const DetectionThreadCount before = DeviceDetectionThreadCount();
    auto expectCount = [&](int alive, int idle, const char* when) {
        const DetectionThreadCount now = DeviceDetectionThreadCount();
        EXPECT_EQ(now.alive - before.alive, alive) << when;
        EXPECT_EQ(now.idle - before.idle, idle) << when;
    };

    ASSERT_EQ(DeviceDetectionStart(&handle, 1, 1), 1);
    ASSERT_TRUE(gate->passEntered());
    expectCount(1, 0, "one pass runs");
    gate->open();
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionWait(&handle); }));
    expectCount(1, 1, "the pass ended");

    ASSERT_EQ(DeviceDetectionStart(&other, 1, 1), 1);
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionWait(&other); }));
    expectCount(2, 2, "two handles");
    ASSERT_EQ(DeviceDetectionStart(&handle, 1, 1), 1);
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionWait(&handle); }));
    expectCount(2, 2, "a handle's next pass reuses its thread");

    ASSERT_TRUE(endsInTime([&] { DeviceDetectionRelease(&handle, 0); }));
    expectCount(2, 2, "a release without shutdown keeps the thread");
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionRelease(&handle, 1); }));
    expectCount(1, 1, "shut down");
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionRelease(&other, 1); }));
    expectCount(0, 0, "both shut down");
}
