// Message 120 built from a data handle: its fields, its stage durations and
// the answer for a handle that does not exist.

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

// After a show, a handle that a repaint draws again (8 to 10) is reported
// Visible, or in Error when the show failed; other states as they are.
TEST_F(HandleStateTest, AShownHandleDrawnAgainIsReportedVisible)
{
    const struct {
        S::State live;
        int32_t show_code;
        S::State reported;
    } cases[] = {
        {S::WaitingForRendering, S::NoError, S::Visible},
        {S::Rendering, S::NoError, S::Visible},
        {S::WaitingToBecomeVisible, S::NoError, S::Visible},
        {S::WaitingToBecomeVisible, S::ErrorDisplayFailed, S::Error},
        {S::Visible, S::NoError, S::Visible},
        {S::Finished, S::NoError, S::Finished},
        {S::ReadyToRender, S::ErrorCanvasNotFound, S::ReadyToRender},
    };
    SLMDataRef handle = memoryHandle(42);
    for (auto& stamp : handle->stateTimes)
        stamp = 0;
    handle->stateTimes[S::Visible] = 1;
    handle->firstVisibleTime = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.live));
        handle->state = c.live;
        message_datahandle_update_data_v1 answer;
        answer.fill_from_shown_handle(*handle, c.show_code);
        EXPECT_EQ(answer.state, c.reported);
        // Visible since it was last shown: until now while reported Visible.
        EXPECT_EQ(answer.durations[11] >= 0, c.reported == S::Visible);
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
    for (auto& stamp : handle->stateTimes)
        stamp = 0;
    handle->stateTimes[S::Visible] = 1;
    handle->firstVisibleTime = 1;
    handle->state = S::Visible;

    const auto until = [](int64_t now) { return int16_t(std::min<int64_t>(now - 1, 32767)); };
    const int16_t earliest = until(millisecondsSinceStart());
    const stage_duration_list durations = stage_durations(*handle, true);
    const int16_t latest = until(millisecondsSinceStart());
    for (size_t visible : {10u, 11u}) {
        EXPECT_GE(durations[visible], earliest);
        EXPECT_LE(durations[visible], latest);
    }
}

} // namespace
