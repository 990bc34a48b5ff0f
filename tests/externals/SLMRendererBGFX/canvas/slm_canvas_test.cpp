// A canvas's queue of handles pass by pass, the shows it answers and the
// handles it lets go; its colour matrices and Zernike values.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"

#include "canvas/slm_canvas.h"

#include <deque>
#include <future>
#include <memory>

namespace {

// Serves both as the canvas's id and as the value stored in each handle's canvas field, which is
// how a handle is bound to this canvas.
constexpr int32_t kCanvasId = 3;

class SLMCanvasTest : public DataHandleTest {
protected:
    // The promise lives on the heap, so the pointer handed to the canvas stays valid when a Shown
    // is moved into the deque. It is declared before answer, so get_future runs on a promise that
    // already exists.
    struct Shown {
        SLMDataRef handle;
        std::unique_ptr<std::promise<SLMData::ErrorCode>> promise = std::make_unique<std::promise<SLMData::ErrorCode>>();
        std::future<SLMData::ErrorCode> answer = promise->get_future();

        // get() consumes the future, so call this at most once per Shown, and do not call
        // unanswered afterwards.
        bool answeredWith(SLMData::ErrorCode code)
        {
            return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready && answer.get() == code;
        }
        bool unanswered() const { return answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready; }
    };

    // A bound, ready handle shown on the canvas.
    Shown& append(int32_t duration = 1, SLMDataRef handle = {})
    {
        // With no handle given, a new one is made. Passing an existing handle (see
        // TheSameHandleShownAgain) shows the same data once more.
        if (!handle)
            handle = SLMDataBGFX::createForShader(1, 8, 8, 0, 0, 10);
        handle->durationInFrames.store(duration);
        handle->canvas.store(kCanvasId);
        // A deque keeps the returned references valid as more shows are pushed. The canvas's
        // answer, whether it wants a pass, is kept in appendAsked.
        shown.push_back(Shown{handle});
        appendAsked = canvas.append(SLMCanvas::Entry{handle, shown.back().promise.get()});
        return shown.back();
    }

    struct Pass {
        bool drawn = false;
        bool same = false;
        bool continuous = false;
        SLMData* handle = nullptr;
    };
    // One canvas pass as the drawing does it, when `draw` says the handle was drawn.
    Pass pass(bool draw = true)
    {
        Pass result;
        SLMDataRef handle;
        // Returns whether there is a handle to draw. same and continuous report whether it is the
        // handle drawn last time and whether another frame should follow.
        result.drawn = canvas.nextDataHandle(handle, result.same, result.continuous);
        result.handle = handle.get();
        // pass(false) stands for a handle that was taken but failed to draw, so it never becomes
        // current.
        if (result.drawn && draw)
            canvas.makePendingCurrent();
        return result;
    }

    // Answered by the canvas, so they outlive it.
    std::deque<Shown> shown;
    // Declared after shown, so it is destroyed first and the promises it holds are still alive
    // while it goes.
    SLMCanvas canvas{kCanvasId, 1, SpriteRect{0, 0, 600, 800}};
    bool appendAsked = false;
};

TEST_F(SLMCanvasTest, IsNamedAfterItsId)
{
    EXPECT_EQ(canvas.name, "Canvas #3");
}

TEST_F(SLMCanvasTest, AHandleOfThreeFramesAloneOnTheCanvas)
{
    Shown& only = append(3);
    const struct {
        bool same, continuous;
    } passes[] = {{false, true}, {true, true}, {true, false}, {true, false}};
    // A three-frame handle: the first pass takes it as new, and continuous stays true while frames
    // of its duration remain. The show is answered only by the fourth pass (index 3).
    for (size_t i = 0; i < std::size(passes); ++i) {
        const Pass result = pass();
        EXPECT_TRUE(result.drawn) << i;
        EXPECT_EQ(result.handle, only.handle.get()) << i;
        EXPECT_EQ(result.same, passes[i].same) << i;
        EXPECT_EQ(result.continuous, passes[i].continuous) << i;
        // Answered after the third frame, or by the pass after it.
        EXPECT_EQ(!only.unanswered(), i == 3) << i;
    }
    EXPECT_EQ(only.handle->state.load(), SLMData::Visible);
    EXPECT_TRUE(only.answeredWith(SLMData::NoError));
    EXPECT_EQ(only.handle->canvas.load(), kCanvasId);
}

// Shown in a block (no show waits): the last handle needs no frame after its own.
TEST_F(SLMCanvasTest, AHandleWithoutWaiterAsksForNoFrameAfterItsOwn)
{
    // The Entry has a null promise, so there is no waiter. The canvas still draws the handle but
    // asks for no further frame.
    SLMDataRef handle = SLMDataBGFX::createForShader(1, 8, 8, 0, 0, 10);
    handle->canvas.store(kCanvasId);
    canvas.append(SLMCanvas::Entry{handle, nullptr});
    const Pass result = pass();
    EXPECT_EQ(result.handle, handle.get());
    EXPECT_FALSE(result.continuous);
}

TEST_F(SLMCanvasTest, FramesFollowWhileHandlesAreQueued)
{
    Shown& first = append();
    Shown& second = append();
    Shown& third = append();
    const struct {
        Shown& drawn;
        bool continuous;
    } passes[] = {{first, true}, {second, true}, {third, false}};
    // Each pass takes the next queued handle. continuous is true while another handle waits behind
    // it. Earlier handles end Finished, and the last stays Visible.
    for (size_t i = 0; i < std::size(passes); ++i) {
        const Pass result = pass();
        EXPECT_EQ(result.handle, passes[i].drawn.handle.get()) << i;
        EXPECT_EQ(result.continuous, passes[i].continuous) << i;
        canvas.answerCompletedShow();
    }
    EXPECT_TRUE(first.answeredWith(SLMData::NoError));
    EXPECT_EQ(first.handle->state.load(), SLMData::Finished);
    EXPECT_TRUE(second.answeredWith(SLMData::NoError));
    EXPECT_TRUE(third.answeredWith(SLMData::NoError));
    EXPECT_EQ(third.handle->state.load(), SLMData::Visible);
    EXPECT_FALSE(pass().continuous);
}

// A show is answered after the frame that ends its duration, not before,
// and not while another handle is queued behind it.
TEST_F(SLMCanvasTest, AShowIsAnsweredAfterTheFrameThatEndsItsDuration)
{
    // With a duration of 2, the first pass does not answer. After the second pass, the answer is
    // held back because next is queued; the pass that takes next answers it.
    Shown& longer = append(2);
    pass();
    canvas.answerCompletedShow();
    EXPECT_TRUE(longer.unanswered());
    pass();
    Shown& next = append();
    canvas.answerCompletedShow();
    EXPECT_TRUE(longer.unanswered());
    pass();
    EXPECT_TRUE(longer.answeredWith(SLMData::NoError));
    EXPECT_EQ(longer.handle->state.load(), SLMData::Finished);
    canvas.answerCompletedShow();
    EXPECT_TRUE(next.answeredWith(SLMData::NoError));
}

// The clear drops the current five-frame handle and both queued ones in one pass that draws
// nothing, then resets the request.
TEST_F(SLMCanvasTest, AClearDropsTheCurrentAndTheQueuedHandles)
{
    Shown& current = append(5);
    pass();
    Shown& first = append();
    Shown& second = append();
    second.handle->errorCode.store(SLMData::ErrorCanvasLocked);
    canvas.requestClear();
    const Pass result = pass();
    EXPECT_FALSE(result.drawn);
    EXPECT_EQ(result.handle, nullptr);
    EXPECT_FALSE(canvas.clearRequested());
    EXPECT_EQ(canvas.frameCount(), 1);
    EXPECT_EQ(current.handle->state.load(), SLMData::Finished);
    // Each show with its handle's own code.
    EXPECT_TRUE(current.answeredWith(SLMData::NoError));
    EXPECT_TRUE(first.answeredWith(SLMData::NoError));
    EXPECT_TRUE(second.answeredWith(SLMData::ErrorCanvasLocked));
    for (Shown* each : {&current, &first, &second})
        EXPECT_EQ(each->handle->canvas.load(), SLMData::NoCanvas);
    EXPECT_FALSE(canvas.shownHandle());
    EXPECT_FALSE(pass().drawn);
}

TEST_F(SLMCanvasTest, TheNextHandleFinishesTheOneBefore)
{
    Shown& before = append();
    pass();
    Shown& next = append();
    // Taking next without drawing it is enough to finish, unbind and answer the handle before it.
    const Pass result = pass(false);
    EXPECT_EQ(result.handle, next.handle.get());
    EXPECT_FALSE(result.same);
    EXPECT_EQ(before.handle->state.load(), SLMData::Finished);
    EXPECT_EQ(before.handle->canvas.load(), SLMData::NoCanvas);
    EXPECT_TRUE(before.answeredWith(SLMData::NoError));
    // Not drawn yet, yet the one about to be shown.
    EXPECT_EQ(canvas.shownHandle().get(), next.handle.get());
    canvas.makePendingCurrent();
    EXPECT_EQ(canvas.shownHandle().get(), next.handle.get());
    EXPECT_TRUE(next.unanswered());
}

// Shown again, the same handle reports same, stays Visible and is not finished. The first show is
// answered, and the second is answered after its own frame.
TEST_F(SLMCanvasTest, TheSameHandleShownAgainIsVisibleAndAnsweredOnce)
{
    Shown& first = append();
    pass();
    Shown& again = append(1, first.handle);
    const Pass result = pass();
    EXPECT_TRUE(result.same);
    EXPECT_EQ(first.handle->state.load(), SLMData::Visible);
    EXPECT_TRUE(first.answeredWith(SLMData::NoError));
    EXPECT_TRUE(again.unanswered());
    pass();
    EXPECT_TRUE(again.answeredWith(SLMData::NoError));
}

// first is queued again behind another handle, so finishing it leaves its canvas field at 3.
TEST_F(SLMCanvasTest, AHandleQueuedAgainStaysBound)
{
    Shown& first = append();
    pass();
    append();
    append(1, first.handle);
    pass();
    EXPECT_EQ(first.handle->state.load(), SLMData::Finished);
    EXPECT_EQ(first.handle->canvas.load(), kCanvasId);
}

// A handle taken but not drawn (its material failed, say) is answered when
// the next one takes its place.
TEST_F(SLMCanvasTest, AnUndrawnHandleIsAnsweredWhenReplaced)
{
    Shown& undrawn = append();
    undrawn.handle->errorCode.store(SLMData::ErrorDisplayFailed);
    pass(false);
    Shown& next = append();
    pass();
    EXPECT_TRUE(undrawn.answeredWith(SLMData::ErrorDisplayFailed));
    EXPECT_EQ(undrawn.handle->canvas.load(), SLMData::NoCanvas);
    EXPECT_EQ(canvas.shownHandle().get(), next.handle.get());
}

// dropAll answers every show with the given code and unbinds each handle, but leaves the current
// handle's state as it was.
TEST_F(SLMCanvasTest, DroppingEverythingAnswersWithTheCodeAndUnbinds)
{
    Shown& current = append(5);
    pass();
    Shown& queued = append();
    const int32_t state = current.handle->state.load();
    canvas.dropAll(SLMData::ErrorCanvasNotFound);
    EXPECT_TRUE(current.answeredWith(SLMData::ErrorCanvasNotFound));
    EXPECT_TRUE(queued.answeredWith(SLMData::ErrorCanvasNotFound));
    EXPECT_EQ(current.handle->canvas.load(), SLMData::NoCanvas);
    EXPECT_EQ(queued.handle->canvas.load(), SLMData::NoCanvas);
    EXPECT_EQ(current.handle->state.load(), state);
    EXPECT_FALSE(canvas.shownHandle());
}

// dropAll resets a handle's canvas field only while that field still names this canvas; here it
// names canvas 9.
TEST_F(SLMCanvasTest, AHandleLetGoIsNotUnboundFromItsNextCanvas)
{
    Shown& first = append();
    pass();
    append();
    pass(false);
    // Let go by this canvas, then bound to canvas 9 while still this canvas's current one.
    first.handle->canvas.store(9);
    canvas.dropAll(SLMData::ErrorCanvasNotFound);
    EXPECT_EQ(first.handle->canvas.load(), 9);
}

TEST_F(SLMCanvasTest, AnAppendAsksForAPassWhenTheQueueWasEmptyOrTheCurrentTimeIsUp)
{
    // The queue was empty, so the first append asks for a pass.
    append();
    EXPECT_TRUE(appendAsked);
    append(4);
    EXPECT_TRUE(appendAsked); // frame count 0 + 1 reaches the front's duration 1
    pass();                    // takes the first; the one of four frames waits
    append();
    EXPECT_FALSE(appendAsked); // frame count 1 + 1 is below 4
}

// A kind of 9 fills three rows of three inside a 4-wide layout, so the value at index i lands in
// slot i/3*4 + i%3; index 3 (value 4) goes to slot 4. A kind of 12 fills three full rows. Reading
// back with the same count returns the values as written, for both targets.
TEST_F(SLMCanvasTest, ColorMatrixKinds)
{
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const struct {
        int32_t kind;
        std::array<float, 16> stored;
    } cases[] = {
        {9, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 0}},
        {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0}},
        {16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const auto& each : cases) {
        for (int32_t target : {0, 1}) {
            canvas.setMatrix(target, values, each.kind);
            std::array<float, 16> whole{};
            canvas.getMatrix(target, whole.data(), 16);
            EXPECT_EQ(whole, each.stored) << each.kind << " " << target;
            std::array<float, 16> asWritten{};
            canvas.getMatrix(target, asWritten.data(), each.kind);
            EXPECT_TRUE(std::equal(values, values + each.kind, asWritten.begin())) << each.kind << " " << target;
        }
    }
    // By default, target 0 is a 3×3 identity in the 4-wide layout and target 1 is a 4×4 identity.
    SLMCanvas fresh(4, 2, SpriteRect{});
    EXPECT_EQ(fresh.matrix(0), (SpriteSLMCanvasBase::Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fresh.matrix(1), (SpriteSLMCanvasBase::Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

// On a 600×800 rectangle, the half diagonal is sqrt(300² + 400²) = 500. One value leaves that
// radius in place and disables Zernike; zero values clear it to 0. Two or more take the first
// value (7) as the radius and enable Zernike.
TEST_F(SLMCanvasTest, ZernikeValueCounts)
{
    canvas.setRect(SpriteRect{0, 0, 600, 800});
    const float values[15] = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const struct {
        int32_t count;
        float radius;
        float first;
        float last;
        bool enabled;
    } cases[] = {
        {1, 500, 0, 0, false},
        {0, 0, 0, 0, false},
        {2, 7, 1, 0, true},
        {15, 7, 1, 14, true},
    };
    for (const auto& each : cases) {
        // The rectangle is set again before each case, so each case starts from the radius it
        // gives.
        canvas.setRect(SpriteRect{0, 0, 600, 800});
        canvas.setZernikeValues(values, each.count);
        const SpriteSLMCanvas::ZernikeValues stored = canvas.zernikeValues();
        EXPECT_EQ(stored[0], each.radius) << each.count;
        EXPECT_EQ(stored[1], each.first) << each.count;
        EXPECT_EQ(stored[14], each.last) << each.count;
        EXPECT_EQ(canvas.zernikeEnabled(), each.enabled) << each.count;
    }
}

} // namespace
