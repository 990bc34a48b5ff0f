// Handles built, driven and destroyed on other threads while the timeline
// ticks; each is freed right after it announced its destruction, so a read of
// a destroyed handle shows up under AddressSanitizer, a missing order under
// ThreadSanitizer.

#include "timeline_fixture.h"

#include "support/qt_test_application.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int producers = 4;
constexpr int rounds = 60;

void deleteAtOnce(SLMData* handle)
{
    delete handle;
}

// Destroys the handles handed to it on its own thread, as the render thread does.
class Destroyer {
public:
    Destroyer() : thread_([this] { run(); }) {}
    ~Destroyer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void handOn(SLMDataRef handle)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(handle));
        }
        wake_.notify_one();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            SLMDataRef handle = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            handle->setState(SLMData::Visible);
            std::this_thread::sleep_for(1ms);
            handle->setState(SLMData::Finished);
            handle.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<SLMDataRef> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

void produce(Destroyer& destroyer, std::atomic<int>& created)
{
    for (int round = 0; round < rounds; ++round) {
        SLMDataRef handle = SLMDataBGFX::createFromFile(L"pattern.png", 0, 1.0f, 0, 1);
        handle->releaseCallback = deleteAtOnce;
        ++created;
        switch (round % 3) {
        case 0:  // gone before any tick can have seen it
            handle.reset();
            break;
        case 1:  // lives through some ticks, destroyed here
            handle->setState(SLMData::LoadingFile);
            std::this_thread::sleep_for(1ms);
            handle->setState(SLMData::ReadyToRender);
            std::this_thread::sleep_for(2ms);
            handle.reset();
            break;
        default:  // destroyed on the other thread
            handle->setState(SLMData::WaitingForRendering);
            destroyer.handOn(std::move(handle));
            std::this_thread::sleep_for(1ms);
            break;
        }
    }
}

using TimelineRace = TimelineTest;

TEST_F(TimelineRace, HandlesComeAndGoOnOtherThreadsWhileTheTimerTicks)
{
    SLMRendererOpenGLTimelineDialog dialog(nullptr, nullptr);
    std::atomic<int> created{0};
    std::atomic<int> running{producers};
    {
        Destroyer destroyer;
        std::vector<std::thread> threads;
        for (int i = 0; i < producers; ++i)
            threads.emplace_back([&] {
                produce(destroyer, created);
                --running;
            });
        // The timer ticks, and the test ticks more often still.
        EXPECT_TRUE(processEventsUntil([&] {
            tick(dialog);
            return running == 0;
        }));
        for (std::thread& thread : threads)
            thread.join();
    }
    tick(dialog);
    EXPECT_LE(dialog.rows.size(), size_t(created.load()));
    for (const SLMRendererOpenGLTimelineRow* row : dialog.rows)
        EXPECT_TRUE(row->head->finished);
}

TEST_F(TimelineRace, DestructionWaitsUntilTheTickHasReadTheHandle)
{
    SLMDataRef doomed;
    std::thread destroyer;
    std::atomic<bool> destroyed{false};
    bool destroyDuringTheTick = false;
    // The tick asks the clock before it reads the bars: the handle's last
    // reference goes on another thread right then.
    SLMRendererOpenGLTimelineDialog dialog(nullptr, nullptr, [&]() -> int64_t {
        if (destroyDuringTheTick) {
            destroyDuringTheTick = false;
            destroyer = std::thread([&] {
                doomed.reset();
                destroyed = true;
            });
            // Time enough for a destruction that did not wait to run past.
            std::this_thread::sleep_for(50ms);
            EXPECT_FALSE(destroyed);
        }
        return 200;
    });
    doomed = SLMDataBGFX::createFromFile(L"pattern.png", 0, 1.0f, 0, 100);
    doomed->releaseCallback = deleteAtOnce;
    destroyDuringTheTick = true;
    tick(dialog);
    destroyer.join();
    EXPECT_TRUE(destroyed);
    ASSERT_EQ(dialog.rows.size(), 1u);
    tick(dialog);
    EXPECT_TRUE(dialog.rows[0]->head->finished);
}

} // namespace
