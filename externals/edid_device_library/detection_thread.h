#pragma once
// The background thread of a detection handle: one pass per request, at the
// lowest priority, on the device list captured when the thread was created.

#include "device_records.h"
#include "network/threadex.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// How many detection threads exist (made and not yet joined) and how many of
// them wait for a request; a reading for tests that watch the threads' lives.
struct DetectionThreadCount {
    int alive = 0;
    int idle = 0;
};
DetectionThreadCount DeviceDetectionThreadCount();

class DeviceDetectionThread : public quorvel::threadex {
public:
    DeviceDetectionThread(DeviceList* devices, bool includeAll);
    ~DeviceDetectionThread() override;

    // Asks for one pass and sets the state to running before it returns;
    // false while a pass is asked for or runs.
    bool request();

    // Stops the thread (a pass that runs ends first) and joins it.
    void shutdown();

    // DetectionState.
    std::atomic<int32_t> state{DetectionStateIdle};

    DeviceList* const devices;
    const bool includeAll;

protected:
    void run() override;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
};
