/*
 * Runs detection passes on a background thread, one per request, and keeps a process-wide registry
 * of live threads for the counting function. request() sets a pending flag and the running state
 * under the thread's mutex, then wakes run(). run() releases that mutex for the length of the
 * pass, so a request that arrives meanwhile is refused rather than blocked, and stores success or
 * failure afterwards. shutdown() sets stop, wakes and joins the thread, then removes it from the
 * registry.
 */
#include "detection_thread.h"

#include "detection_pass.h"

#include <set>

namespace {

// Every detection thread from its creation until it is joined.
std::mutex registryMutex;
std::set<const DeviceDetectionThread*> registry;

} // namespace

DetectionThreadCount DeviceDetectionThreadCount()
{
    std::lock_guard<std::mutex> lock(registryMutex);
    DetectionThreadCount count;
    for (const DeviceDetectionThread* thread : registry) {
        ++count.alive;
        if (thread->state != DetectionStateRunning)
            ++count.idle;
    }
    return count;
}

DeviceDetectionThread::DeviceDetectionThread(DeviceList* deviceList, bool includeAllMonitors)
    : devices(deviceList)
    , includeAll(includeAllMonitors)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    registry.insert(this);
}

DeviceDetectionThread::~DeviceDetectionThread()
{
    shutdown();
}

bool DeviceDetectionThread::request()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state == DetectionStateRunning)
            return false;
        pending_ = true;
        state = DetectionStateRunning;
    }
    wake_.notify_one();
    return true;
}

void DeviceDetectionThread::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop = 1;
    }
    wake_.notify_one();
    join();
    std::lock_guard<std::mutex> registryLock(registryMutex);
    registry.erase(this);
}

void DeviceDetectionThread::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop) {
        // The predicate guards against spurious wakeups and also sees a request or stop that was
        // signalled before the wait began.
        wake_.wait(lock, [this] { return pending_ || stop; });
        if (stop)
            break;
        pending_ = false;
        lock.unlock();
        // Each pass gets a fresh handle that points back at this thread and at the shared list.
        DeviceDetectionHandle record{this, devices};
        const bool succeeded = DeviceDetectionRun(&record, includeAll);
        lock.lock();
        state = succeeded ? DetectionStateSucceeded : DetectionStateFailed;
    }
    state = DetectionStateIdle;
}
