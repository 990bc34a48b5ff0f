// Waiting for a data handle's state.

#include "data_handle_fixture.h"

#include <future>

namespace {

using WaitForStateTest = DataHandleTest;

// Waits on another thread; every wait is bounded by its own time-out.
std::future<SLMData::ErrorCode> waitOnThread(SLMData* handle, SLMData::State target,
                                             std::chrono::milliseconds timeout)
{
    // The raw pointer is captured by value. The caller's SLMDataRef keeps the handle alive until
    // the event under test, and the wait's own time-out bounds the thread.
    return std::async(std::launch::async, [=] { return handle->waitForState(target, timeout); });
}

bool answered(std::future<SLMData::ErrorCode>& answer)
{
    // The 20 s limit only catches a hung waiter; each wait should end sooner through its own
    // time-out or through an event.
    return answer.wait_for(20s) == std::future_status::ready;
}

TEST_F(WaitForStateTest, AnswersWithoutWaiting)
{
    // Each case writes state and errorCode directly instead of calling setState, so nothing wakes
    // a waiter and the answer must come from the first check alone.
    const struct {
        const char* name;
        SLMData::State state;
        SLMData::ErrorCode errorCode;
        SLMData::State target;
        SLMData::ErrorCode result;
    } cases[] = {
        {"already there", SLMData::Visible, SLMData::NoError, SLMData::ReadyToRender, SLMData::NoError},
        {"past an unwaitable target", SLMData::Visible, SLMData::NoError, SLMData::WaitingForRendering,
         SLMData::NoError},
        {"in Error", SLMData::Error, SLMData::ErrorUnsupportedFormat, SLMData::ReadyToRender,
         SLMData::ErrorUnsupportedFormat},
        {"unwaitable target", SLMData::Issued, SLMData::NoError, SLMData::WaitingForRendering,
         SLMData::ErrorInvalidArgument},
        {"target beyond the states", SLMData::Issued, SLMData::NoError, SLMData::State(40),
         SLMData::ErrorInvalidArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SLMDataRef handle = memoryHandle(0);
        handle->state = c.state;
        handle->errorCode = c.errorCode;
        // Reaching the state is checked before the target is judged waitable. Visible answers
        // NoError for WaitingForRendering, while Issued answers ErrorInvalidArgument. A handle in
        // Error answers its stored code whatever the target.
        EXPECT_EQ(handle->waitForState(c.target, 10s), c.result);
    }
}

TEST_F(WaitForStateTest, TimesOutWithoutChangingTheState)
{
    SLMDataRef handle = memoryHandle(0);
    // A fresh handle is Issued, so a 20 ms wait for ReadyToRender times out. The time-out must
    // leave both the state and the count of waiting threads as they were.
    EXPECT_EQ(handle->waitForState(SLMData::ReadyToRender, 20ms), SLMData::ErrorWaitTimedOut);
    EXPECT_EQ(handle->state, SLMData::Issued);
    EXPECT_EQ(handle->waitingThreads(), 0);
    // The slot is free again for the next waiter.
    auto answer = waitOnThread(handle.get(), SLMData::ReadyToRender, 10s);
    // The state is set only once the waiter is counted. Otherwise it could change before the wait
    // starts, and waking would not be exercised.
    ASSERT_TRUE(eventually([&] { return handle->waitingThreads() == 1; }));
    handle->setState(SLMData::ReadyToRender);
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(answer.get(), SLMData::NoError);
}

TEST_F(WaitForStateTest, AnsweredByStateErrorOrDestruction)
{
    const struct {
        const char* name;
        SLMData::State target;
        // Each event is a capture-less lambda converted to a plain function pointer, run on the
        // test thread once the waiter is counted.
        void (*event)(SLMDataRef& handle);
        SLMData::ErrorCode result;
    } cases[] = {
        {"ready", SLMData::ReadyToRender, [](SLMDataRef& h) { h->setState(SLMData::ReadyToRender); },
         SLMData::NoError},
        {"visible", SLMData::Visible, [](SLMDataRef& h) { h->setState(SLMData::Visible); }, SLMData::NoError},
        {"finished", SLMData::Finished, [](SLMDataRef& h) { h->setState(SLMData::Finished); }, SLMData::NoError},
        {"error", SLMData::Finished, [](SLMDataRef& h) { h->setError(SLMData::ErrorDisplayFailed); },
         SLMData::ErrorDisplayFailed},
        {"destroyed", SLMData::Finished,
         [](SLMDataRef& h) {
             // Dropping the only reference and then deleting released handles destroys the handle,
             // which must answer the pending wait with ErrorInvalidHandle.
             h.reset();
             deleteReleasedDataHandles();
         },
         SLMData::ErrorInvalidHandle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SLMDataRef handle = memoryHandle(0);
        auto answer = waitOnThread(handle.get(), c.target, 10s);
        ASSERT_TRUE(eventually([&] { return handle->waitingThreads() == 1; }));
        c.event(handle);
        ASSERT_TRUE(answered(answer));
        EXPECT_EQ(answer.get(), c.result);
    }
}

TEST_F(WaitForStateTest, SecondWaiterQueuesBehindTheFirst)
{
    SLMDataRef handle = memoryHandle(0);
    // The first waiter gets only 50 ms, so it times out on its own and hands the slot to the
    // second.
    auto first = waitOnThread(handle.get(), SLMData::Visible, 50ms);
    ASSERT_TRUE(eventually([&] { return handle->waitingThreads() == 1; }));
    auto second = waitOnThread(handle.get(), SLMData::Visible, 10s);
    ASSERT_TRUE(eventually([&] { return handle->waitingThreads() == 2; }));

    // The first times out; the second takes the slot and is answered.
    ASSERT_TRUE(answered(first));
    EXPECT_EQ(first.get(), SLMData::ErrorWaitTimedOut);
    // The count falling back to one shows the timed-out waiter has left before the state is set
    // for the second.
    ASSERT_TRUE(eventually([&] { return handle->waitingThreads() == 1; }));
    handle->setState(SLMData::Visible);
    ASSERT_TRUE(answered(second));
    EXPECT_EQ(second.get(), SLMData::NoError);
}

// The queued waiters passed their first test before the state was reached and
// take the slot after it: they must test again or wait out their time-out.
TEST_F(WaitForStateTest, StateReachedWhileWaitersQueueIsNotMissed)
{
    SLMDataRef handle = memoryHandle(0);
    std::vector<std::future<SLMData::ErrorCode>> answers;
    for (int i = 0; i < 3; ++i)
        answers.push_back(waitOnThread(handle.get(), SLMData::ReadyToRender, 5s));
    ASSERT_TRUE(eventually([&] { return handle->waitingThreads() == 3; }));
    // One setState must release all three waiters, including the two still queued for the slot.
    handle->setState(SLMData::ReadyToRender);
    for (auto& answer : answers) {
        ASSERT_TRUE(answered(answer));
        EXPECT_EQ(answer.get(), SLMData::NoError);
    }
}

TEST_F(WaitForStateTest, DestructionAnswersQueuedWaitersToo)
{
    SLMDataRef handle = memoryHandle(0);
    auto first = waitOnThread(handle.get(), SLMData::Finished, 10s);
    auto second = waitOnThread(handle.get(), SLMData::Finished, 10s);
    ASSERT_TRUE(eventually([&] { return handle->waitingThreads() == 2; }));
    handle.reset();
    deleteReleasedDataHandles();
    // Both the waiter holding the slot and the one queued behind it must get ErrorInvalidHandle.
    for (auto* answer : {&first, &second}) {
        ASSERT_TRUE(answered(*answer));
        EXPECT_EQ(answer->get(), SLMData::ErrorInvalidHandle);
    }
}

TEST_F(WaitForStateTest, WaitForPixelMemoryReleaseReturnsOnceTheFlagIsSet)
{
    // An empty reference answers true within the 10 ms step, and so does a handle made by
    // createFromFile.
    EXPECT_TRUE(waitForPixelMemoryRelease(SLMDataRef(), 10ms));
    EXPECT_TRUE(waitForPixelMemoryRelease(SLMDataBGFX::createFromFile(L"a.png", 0, 1.0f, 0, 1), 10ms));

    // Both steps, 0 and 1 ms, are tried. The 5 ms check shows the wait has not returned before
    // releasePixelMemoryOnce is called.
    for (auto step : {0ms, 1ms}) {
        SLMDataRef handle = memoryHandle(0);
        auto released = std::async(std::launch::async, [&] { return waitForPixelMemoryRelease(handle, step); });
        EXPECT_EQ(released.wait_for(5ms), std::future_status::timeout) << "returned before the release";
        handle->releasePixelMemoryOnce();
        const bool returned = released.wait_for(20s) == std::future_status::ready;
        // No time-out of its own: a failed wait is ended by setting the flag.
        handle->pixelMemoryReleased = true;
        EXPECT_TRUE(returned) << step.count();
        EXPECT_TRUE(released.get());
    }
}

} // namespace
