// Message 120 built from a data handle: its fields, how it reads a shown
// handle that is drawn again, its stage durations and the answer for a
// handle that does not exist.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "message_connection.h"
#include "network/result_codes.h"
#include "stage_durations.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

using quorvel::network::buffer;
namespace result = quorvel::network::result;
using S = SLMData;
using HandleStateTest = DataHandleTest;

bytes serialized(const ::message& message, uint8_t expected_code = result::ok)
{
    bytes payload;
    buffer out = buffer::for_vector(payload);
    EXPECT_EQ(message.serialize(out), expected_code);
    payload.resize(out.size);
    return payload;
}

uint8_t deserialize_payload(::message& message, const bytes& payload)
{
    bytes frame(8);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return message.deserialize(message.id, buffer::for_frame(frame.data(), frame.size()));
}

TEST_F(HandleStateTest, FillFromHandleTakesOverTheHandleAndSendsAllParts)
{
    SLMDataRef handle = memoryHandle(42);
    handle->durationInFrames = 3;
    handle->phaseWrap = 2.5f;
    handle->showFlags = 0x20105;
    handle->transform = S::Transform{-2, 3, 1.5f};
    handle->setBeam(S::Beam{0.1f, 0.2f, 0.3f});
    handle->gamma = 2.2f;
    handle->cyclicShift = 0.25f;
    handle->canvas = 4;
    handle->state = S::ReadyToRender;
    handle->errorCode = S::ErrorDisplayFailed;

    message_datahandle_update_data_v1 answer;
    answer.wait_state = 9;
    answer.reply = true;
    answer.parts = 0x3;
    answer.fill_from_handle(*handle);

    EXPECT_EQ(answer.handle_id, 42u);
    EXPECT_EQ(answer.wait_state, 0);
    EXPECT_FALSE(answer.reply);
    EXPECT_EQ(answer.parts, 0u);
    EXPECT_EQ(answer.duration, 3);
    EXPECT_EQ(answer.phase_wrap, 2.5f);
    EXPECT_EQ(answer.show_flags, 0x20105u);
    EXPECT_EQ(answer.shift_x, -2);
    EXPECT_EQ(answer.shift_y, 3);
    EXPECT_EQ(answer.scale, 1.5f);
    EXPECT_EQ(answer.steer_x, 0.1f);
    EXPECT_EQ(answer.steer_y, 0.2f);
    EXPECT_EQ(answer.lens, 0.3f);
    EXPECT_EQ(answer.gamma, 2.2f);
    EXPECT_EQ(answer.cyclic_shift, 0.25f);
    EXPECT_EQ(answer.state, S::ReadyToRender);
    EXPECT_EQ(answer.error_code, S::ErrorDisplayFailed);
    EXPECT_EQ(answer.canvas_id, 4);
    const S::Size size = handle->size();
    EXPECT_EQ(answer.width, size.width);
    EXPECT_EQ(answer.height, size.height);
    EXPECT_EQ(answer.pitch, size.pitch);
    EXPECT_EQ(answer.format, S::Grayscale8);
    EXPECT_EQ(answer.durations, stage_durations(*handle, handle->state == S::Visible));

    // Always 80 bytes, with every part whatever the parts word says.
    const bytes payload = serialized(answer);
    ASSERT_EQ(payload.size(), 80u);
    EXPECT_EQ(bytes(payload.begin() + 6, payload.begin() + 10), (bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    message_datahandle_update_data_v1 received;
    ASSERT_EQ(deserialize_payload(received, payload), result::ok);
    EXPECT_EQ(serialized(received), payload);
}

// The handle's way after its show reached the render thread, step by step
// as the render thread takes it: a state entered, or one of these.
constexpr int show_reached = -1;  // enterWaitingForRendering
constexpr int draw_failed = -2;   // setError(ErrorDisplayFailed)

void take(SLMData& handle, std::initializer_list<int> steps)
{
    for (int step : steps) {
        if (step == show_reached)
            handle.enterWaitingForRendering();
        else if (step == draw_failed)
            handle.setError(S::ErrorDisplayFailed);
        else
            handle.setState(S::State(step));
    }
}

// The reply to a show reads the handle the same way whatever a repaint is
// doing to it: drawn again (8 to 10), on the show's canvas or on another one
// that holds it (24), it is Visible with the durations of the Visible that
// answered the show, none of them -1; a failed show's error code is never
// 0. Each row takes a handle through its show's Visible (or as far as the
// row says), then through the states a repaint or the canvas gives it.
TEST_F(HandleStateTest, AShownHandleReadsTheSameWhileARepaintDrawsItAgain)
{
    const std::initializer_list<int> shown = {show_reached, S::Rendering, S::WaitingToBecomeVisible, S::Visible};
    const struct {
        const char* name;
        std::initializer_list<int> until_answered;
        std::initializer_list<int> then;
        int32_t show_code;
        S::State reported;
        int32_t code;
    } cases[] = {
        {"visible", shown, {}, S::NoError, S::Visible, S::NoError},
        {"a repaint's waiting for rendering", shown, {S::WaitingForRendering}, S::NoError, S::Visible, S::NoError},
        {"a repaint's rendering", shown, {S::WaitingForRendering, S::Rendering}, S::NoError, S::Visible, S::NoError},
        {"a repaint's waiting to become visible",
         shown,
         {S::WaitingForRendering, S::Rendering, S::WaitingToBecomeVisible},
         S::NoError,
         S::Visible,
         S::NoError},
        {"replaced by the next handle", shown, {S::Finished}, S::NoError, S::Finished, S::NoError},
        {"held by another canvas", shown, {}, S::ErrorCanvasLocked, S::Visible, S::ErrorCanvasLocked},
        {"held by another canvas that draws it again",
         shown,
         {S::WaitingForRendering, S::Rendering},
         S::ErrorCanvasLocked,
         S::Visible,
         S::ErrorCanvasLocked},
        {"held by another canvas, waiting to become visible there",
         shown,
         {S::WaitingForRendering, S::Rendering, S::WaitingToBecomeVisible},
         S::ErrorCanvasLocked,
         S::Visible,
         S::ErrorCanvasLocked},
        {"dropped from its canvas before it was drawn", {show_reached}, {}, S::ErrorCanvasNotFound, S::Error,
         S::ErrorCanvasNotFound},
        {"its draw failed", {show_reached, S::Rendering}, {draw_failed}, S::ErrorDisplayFailed, S::Error,
         S::ErrorDisplayFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SLMDataRef handle = memoryHandle(0);
        take(*handle, {S::ProcessingData, S::WaitingForTransfer, S::TransferringData, S::ReadyToRender});
        take(*handle, c.until_answered);
        message_datahandle_update_data_v1 answered;
        answered.fill_from_shown_handle(*handle, S::NoError);
        // The render thread's steps come a millisecond later, so that a time
        // they renew differs from the one of the answer.
        const int64_t answer_time = millisecondsSinceStart();
        ASSERT_TRUE(eventually([&] { return millisecondsSinceStart() > answer_time; }));
        take(*handle, c.then);

        message_datahandle_update_data_v1 reply;
        reply.fill_from_shown_handle(*handle, c.show_code);
        EXPECT_EQ(int(reply.state), c.reported);
        EXPECT_EQ(int(reply.error_code), c.code);
        if (c.reported != S::Visible)
            continue;
        ASSERT_EQ(int(answered.state), S::Visible);
        // From waiting for rendering on: each stage measured, as answered;
        // the two visible times running on.
        for (size_t stage = 0; stage < stage_duration_count; ++stage) {
            SCOPED_TRACE(stage);
            if (stage < 10) {
                EXPECT_EQ(reply.durations[stage], answered.durations[stage]);
            } else {
                EXPECT_GE(reply.durations[stage], answered.durations[stage]);
            }
            if (stage >= 7) {
                EXPECT_GE(answered.durations[stage], 0);
            }
        }
    }
}

TEST_F(HandleStateTest, AnswerForHandleId0IsNotSent)
{
    SLMDataRef handle = memoryHandle(0);
    message_datahandle_update_data_v1 answer;
    answer.fill_from_handle(*handle);
    EXPECT_TRUE(serialized(answer, result::invalid_values).empty());
}

// Built without a handle it keeps state 255: it is sent, and its receiver
// refuses it.
TEST(HandleState, AnswerWithoutHandleIsSentButRefusedOnReceipt)
{
    message_datahandle_update_data_v1 answer;
    answer.handle_id = 5;
    answer.error_code = S::ErrorInvalidHandle;
    const bytes payload = serialized(answer);
    EXPECT_EQ(payload.size(), 80u);

    message_datahandle_update_data_v1 received;
    EXPECT_EQ(deserialize_payload(received, payload), result::invalid_values);
    EXPECT_EQ(received.handle_id, 5u);
    EXPECT_EQ(received.error_code, S::ErrorInvalidHandle);
}

struct durations_case {
    const char* name;
    S::State state;
    std::initializer_list<std::pair<S::State, uint32_t>> stamps;
    uint32_t first_visible;
    stage_duration_list expected;
};

TEST_F(HandleStateTest, StageDurations)
{
    const durations_case cases[] = {
        {"every stage reached, finished",
         S::Finished,
         {{S::Issued, 10}, {S::WaitingForProcessing, 20}, {S::LoadingFile, 30}, {S::ConvertingData, 40},
          {S::ProcessingData, 50}, {S::WaitingForTransfer, 60}, {S::TransferringData, 70}, {S::ReadyToRender, 80},
          {S::WaitingForRendering, 90}, {S::Rendering, 100}, {S::WaitingToBecomeVisible, 110}, {S::Visible, 120},
          {S::Finished, 150}},
         115,
         {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 35, 30}},
        // From memory: no waiting for processing, no file, no conversion.
        {"skipped stages end at the first stage reached",
         S::ReadyToRender,
         {{S::Issued, 10}, {S::ProcessingData, 25}, {S::WaitingForTransfer, 30}, {S::TransferringData, 40},
          {S::ReadyToRender, 45}},
         0,
         {15, -1, -1, -1, 5, 10, 5, -1, -1, -1, -1, -1}},
        {"rendering ends at Visible when WaitingToBecomeVisible was skipped",
         S::Finished,
         {{S::WaitingForRendering, 90}, {S::Rendering, 100}, {S::Visible, 130}, {S::Finished, 140}},
         130,
         {-1, -1, -1, -1, -1, -1, -1, 10, 30, -1, 10, 10}},
        {"a stamp earlier than its start",
         S::Finished,
         {{S::Rendering, 100}, {S::Visible, 90}, {S::Finished, 95}},
         0,
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 5}},
        {"visible no more but never finished",
         S::Rendering,
         {{S::Rendering, 100}, {S::Visible, 110}},
         110,
         {-1, -1, -1, -1, -1, -1, -1, -1, 10, -1, -1, -1}},
        {"visible for 40 s saturates",
         S::Finished,
         {{S::Visible, 1000}, {S::Finished, 41000}},
         1000,
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 32767, 32767}},
    };
    SLMDataRef handle = memoryHandle(0);
    for (const durations_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& stamp : handle->stateTimes)
            stamp = 0;
        for (const auto& [state, stamp] : c.stamps)
            handle->stateTimes[state] = stamp;
        handle->firstVisibleTime = c.first_visible;
        handle->state = c.state;
        EXPECT_EQ(stage_durations(*handle, c.state == S::Visible), c.expected);
    }
}

TEST_F(HandleStateTest, VisibleHandleCountsUntilNow)
{
    SLMDataRef handle = memoryHandle(0);
    handle->setState(S::Visible);
    const int64_t visible = handle->stateTimes[S::Visible];

    const auto until = [visible](int64_t now) { return int16_t(std::min<int64_t>(now - visible, 32767)); };
    const int16_t earliest = until(millisecondsSinceStart());
    const stage_duration_list durations = stage_durations(*handle, true);
    const int16_t latest = until(millisecondsSinceStart());
    for (size_t visible : {10u, 11u}) {
        EXPECT_GE(durations[visible], earliest);
        EXPECT_LE(durations[visible], latest);
    }
}

} // namespace
