#include "threadex.h"

#include "platform/thread_name.h"
#include "platform/thread_priority.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel {

threadex::~threadex()
{
    stop = 1;
    if (!thread_.joinable())
        return;
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void threadex::start(int priority_code, std::string_view name)
{
    if (thread_.joinable())
        std::terminate();
    stop = 0;

    // Wait only until the thread has named itself and taken its id: the
    // priority is applied to that id, and the name stands once start() returns.
    std::mutex mutex;
    std::condition_variable started;
    bool ready = false;
    native_id_ = 0;
    thread_ = std::thread([this, &mutex, &started, &ready, name = std::string(name)] {
        platform::name_this_thread(name);
        {
            // Notify under the lock: start() may return, and destroy the
            // three, as soon as it sees `ready`.
            std::lock_guard<std::mutex> lock(mutex);
            native_id_ = static_cast<pid_t>(::syscall(SYS_gettid));
            ready = true;
            started.notify_one();
        }
        running = 1;
        run();
        running = 0;
    });
    std::unique_lock<std::mutex> lock(mutex);
    started.wait(lock, [&] { return ready; });
    lock.unlock();
    set_priority(priority_code);
}

void threadex::set_priority(int priority_code)
{
    if (priority_code == unchanged || !thread_.joinable())
        return;
    platform::set_thread_nice(native_id_, platform::nice_for_priority(priority_code));
}

void threadex::join()
{
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id())
        return;
    thread_.join();
}

} // namespace quorvel
