#include "detection_topology.h"
#include "device_detection.h"
#include "sim_machine.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

using namespace edid::platform;
using namespace std::chrono_literals;

namespace {

// The simulated displays, whose monitor list is held back until the test
// opens the gate (at most 10 s, so that a fault fails instead of hanging).
class GatedDisplays : public DisplaySystem {
public:
    explicit GatedDisplays(std::shared_ptr<DisplaySystem> inner)
        : inner_(std::move(inner))
    {
    }

    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool passEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return entered_; });
    }

    std::vector<Monitor> monitors() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, 10s, [this] { return open_; });
        lock.unlock();
        return inner_->monitors();
    }
    std::vector<Adapter> adapters() override { return inner_->adapters(); }
    std::vector<Output> outputs() override { return inner_->outputs(); }
    std::vector<Screen> screens() override { return inner_->screens(); }
    std::optional<DisplayMode> currentMode(const std::wstring& o) override { return inner_->currentMode(o); }
    std::vector<DisplayMode> modes(const std::wstring& o) override { return inner_->modes(o); }
    std::vector<DisplayMode> rawModes(const std::wstring& o) override { return inner_->rawModes(o); }
    bool setMode(const std::wstring& o, const DisplayMode& m) override { return inner_->setMode(o, m); }
    std::vector<DisplayPath> paths() override { return inner_->paths(); }
    bool applyPaths(const std::vector<DisplayPath>& p) override { return inner_->applyPaths(p); }

private:
    std::shared_ptr<DisplaySystem> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

// Runs `call` on another thread; false when it does not end within 10 s.
template <typename Call>
bool endsInTime(Call call)
{
    auto done = std::async(std::launch::async, call);
    return done.wait_for(10s) == std::future_status::ready;
}

class DetectionThread : public SimMachine {
protected:
    void SetUp() override
    {
        SimMachine::SetUp();
        install(twoAdaptersTwoSlms);
        gate = std::make_shared<GatedDisplays>(displays);
        setActiveDisplaySystem(gate);
        setActiveGpuVendorDriver(drivers);
    }
    void TearDown() override
    {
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
    ASSERT_TRUE(gate->passEntered());
    EXPECT_EQ(DeviceDetectionStart(&handle, 1, 1), 0) << "no second pass while one runs";
    EXPECT_EQ(DeviceDetectionStart(&handle, 0, 1), 0);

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
    auto release = std::async(std::launch::async, [&] { DeviceDetectionRelease(&handle, 0); });
    gate->open();
    ASSERT_EQ(release.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(handle.devices->size(), 0u);
    ASSERT_NE(handle.thread, nullptr);
    EXPECT_EQ(DeviceDetectionGetState(&handle), DetectionStateSucceeded);

    DeviceDetectionThread* thread = handle.thread;
    DeviceList* list = handle.devices;
    ASSERT_EQ(DeviceDetectionStart(&handle, 1, 0), 1);
    ASSERT_TRUE(endsInTime([&] { DeviceDetectionWait(&handle); }));
    EXPECT_EQ(handle.thread, thread);
    EXPECT_EQ(handle.devices, list);
    EXPECT_EQ(DeviceDetectionGetDeviceCount(&handle), 3) << "the thread keeps the includeAll it was made with";
}

TEST_F(DetectionThread, ShutdownStopsTheThreadWhetherIdleOrAsked)
{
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
