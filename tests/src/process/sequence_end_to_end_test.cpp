// The real display process on the simulated SLM while a sequence of data
// handles runs: changes of the preview window (resized from outside, moved,
// resized and zoomed by message 40) never change how many frames a handle is
// shown, and a close (SIGTERM, or the tray's "Close SLM Window" picked by the
// user) ends a sequence of minutes and the process in order at once.

#include "end_to_end_fixture.h"
#include "messages/datahandle_update_messages.h"
#include "support/eventually.h"
#include "support/file_text.h"
#include "support/x_windows.h"
#include "tray_menu_clicks.h"

#include <signal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace {

using Sequence = std::vector<quorvel::network::HandleData>;

// The preview's place on the desk monitor, and how much it grows when resized.
constexpr int previewX = 100, previewY = 100, previewWidth = 640, previewHeight = 400, previewGrowth = 40;
const char* const previewTitle = "SLM Preview";

class SequenceEndToEnd : public EndToEnd {
protected:
    // Loads handles from `firstId` on, each of 64 x 64 pixels and shown for
    // its number of frames; the sequence that shows them in one message 130.
    Sequence load(sdk_client& sdk, uint32_t firstId, const std::vector<uint8_t>& frames)
    {
        Sequence sequence;
        for (size_t i = 0; i < frames.size(); ++i) {
            const uint32_t id = firstId + uint32_t(i);
            EXPECT_TRUE(sdk.load_from_memory(id, SLMData::Grayscale8, 64, 64, 64, pattern(64, 64)));
            message_datahandle_update_v1 update;
            update.handle_id = id;
            update.parts = message_datahandle_update_v1::duration_part;
            update.duration = frames[i];
            update.wait_state = SLMData::ReadyToRender;
            // The render thread builds its programs first, which takes a
            // loaded machine's sanitizer build far longer than the 4 s the
            // message waits by default.
            update.timeout_ms = int32_t(std::chrono::milliseconds(patience).count());
            const auto state = sdk.update(update);
            EXPECT_TRUE(state && state->error_code == SLMData::NoError) << describe(state);
            sequence.push_back({int32_t(id), 0, 0});
        }
        return sequence;
    }

    // Opens the preview at its place; its window once it is on the screen.
    std::optional<unsigned long> openPreview(sdk_client& sdk)
    {
        EXPECT_TRUE(sdk.show_preview_at(previewX, previewY, previewWidth, previewHeight));
        std::optional<unsigned long> window;
        EXPECT_TRUE(eventually([&] { return bool(window = x_windows::find(previewTitle)); }, patience, 20ms))
            << "no preview window";
        return window;
    }

    fs::path traceFile() const { return folder / "frames.txt"; }
    // The frame trace of the process (PIXOLUNE_FRAME_TRACE) is written.
    void traceFrames() { environment.push_back("PIXOLUNE_FRAME_TRACE=" + traceFile().string()); }

    // From the frame trace: canvas 0's handle in each frame of the SLM window
    // that a show waited for, in their order. Frames between two shows, which a
    // busy machine's late next show lets the repaint draw, are left out.
    std::vector<uint32_t> framesWhileShowsWait() const
    {
        std::vector<uint32_t> frames;
        std::istringstream words(file_text(traceFile()));
        std::string word;
        while (words >> word)
            if (word.rfind("0:", 0) == 0 && word.back() == '+')
                frames.push_back(uint32_t(std::stoul(word.substr(2))));
        return frames;
    }

    // From the frame trace: the frames of the SLM window in which each handle
    // of canvas 0 was shown while its show waited for them, by handle id.
    std::map<uint32_t, int> framesShown() const
    {
        std::map<uint32_t, int> shown;
        for (uint32_t id : framesWhileShowsWait())
            ++shown[id];
        return shown;
    }
};

// 24 handles of 1 to 7 frames shown by one message 130 while the preview is
// resized from outside every 35 ms; then 24 more, each in a message 130 of
// its own behind messages 40 that resize and zoom the preview, and the
// client's quit right behind them. Every handle is shown for exactly its
// frames.
TEST_F(SequenceEndToEnd, PreviewChangesNeverChangeTheFramesAHandleIsShown)
{
    traceFrames();
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const std::vector<uint8_t> frames{1, 2, 3, 7, 5, 1, 4, 6, 2, 7, 3, 5, 1, 6, 4, 2, 7, 1, 3, 5, 6, 2, 4, 7};
    const Sequence dragged = load(*sdk, 1, frames), behindMessages = load(*sdk, 101, frames);
    const std::optional<unsigned long> preview = openPreview(*sdk);
    ASSERT_TRUE(preview);

    {
        window_dragger user(*preview, 35ms, previewGrowth);
        ASSERT_TRUE(sdk->show_without_reply(dragged));
        // Answered once the sequence has been shown.
        ASSERT_TRUE(sdk->ping());
    }
    for (size_t i = 0; i < behindMessages.size(); ++i) {
        const int grown = i % 2 ? previewGrowth : 0;
        ASSERT_TRUE(sdk->show_preview_at(previewX + grown, previewY, previewWidth + grown, previewHeight + grown));
        ASSERT_TRUE(sdk->set_preview_zoom(i % 2 ? 2.0f : 0.0f));
        ASSERT_TRUE(sdk->show_without_reply({behindMessages[i]}));
    }
    // The client's own quit waits for its shows: they are all counted below.
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);

    std::map<uint32_t, int> expected;
    for (size_t i = 0; i < frames.size(); ++i) {
        expected[uint32_t(dragged[i].handle_id)] = frames[i];
        expected[uint32_t(behindMessages[i].handle_id)] = frames[i];
    }
    EXPECT_EQ(framesShown(), expected);
}

// 48 handles of one frame, each shown by a message 130 of its own behind a
// change of the canvas's colour matrix (70), its Zernike values (90) or an
// overlay on the canvases (200, 210, 220), each of which the SLM shows in the
// pass it asks for: every handle is shown for exactly one frame.
TEST_F(SequenceEndToEnd, CanvasAndOverlayChangesNeverChangeTheFramesAHandleIsShown)
{
    traceFrames();
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const Sequence sequence = load(*sdk, 1, std::vector<uint8_t>(48, 1));
    constexpr uint32_t dataId = 100;
    ASSERT_TRUE(sdk->load_from_memory(dataId, SLMData::Grayscale8, 64, 64, 64, pattern(64, 64)));
    const std::function<bool(size_t)> changes[] = {
        [&](size_t i) { return sdk->set_color_matrix(0, {0.5f + 0.01f * float(i), 0, 0, 1, 0, 0, 1, 0, 0}); },
        [&](size_t i) { return sdk->set_zernike_values(0, {1102, 0.01f * float(i), 0.5f}); },
        [&](size_t i) { return sdk->set_overlay(1, int16_t(10 * i), 100, 600, 400, {0.5f, 0.5f, 0.5f, 0.5f}, 0, 1); },
        [&](size_t) { return sdk->set_overlay_data(1, dataId); },
        [&](size_t i) { return sdk->set_overlay(1, int16_t(10 * i), 100, 600, 400, {0.25f, 0.25f, 0.25f, 0.25f}, 0, 1); },
        [&](size_t) { return sdk->remove_overlay(1); },
    };
    for (size_t i = 0; i < sequence.size(); ++i) {
        ASSERT_TRUE(changes[i % std::size(changes)](i));
        ASSERT_TRUE(sdk->show_without_reply({sequence[i]}));
    }
    // The client's own quit waits for its shows: they are all counted below.
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);

    std::map<uint32_t, int> expected;
    for (const auto& each : sequence)
        expected[uint32_t(each.handle_id)] = 1;
    EXPECT_EQ(framesShown(), expected);
}

// 240 entries of four handles of one frame in one message 130, in runs of
// one to three of the same handle: every entry is shown for its one frame,
// in its place, whether or not the handle before it is the same. A pass that
// a show asked for beside its own would draw a frame between two entries,
// which is not counted here (a busy machine's repaint draws such frames
// too); RendererGlTest.AShowOnTheCanvasThatHoldsItsHandleAsksForNoOtherPass
// checks that a show on the canvas that holds its handle asks for none.
TEST_F(SequenceEndToEnd, AHandleThatFollowsItselfIsShownItsFramesOnly)
{
    traceFrames();
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const Sequence handles = load(*sdk, 1, std::vector<uint8_t>(4, 1));
    Sequence sequence;
    std::vector<uint32_t> expected;
    for (size_t run = 0; sequence.size() < 240; ++run)
        for (size_t i = 0; i < 1 + run % 3 && sequence.size() < 240; ++i) {
            sequence.push_back(handles[run % handles.size()]);
            expected.push_back(uint32_t(sequence.back().handle_id));
        }
    ASSERT_TRUE(sdk->show_without_reply(sequence));
    // The client's own quit waits for its shows: they are all counted below.
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
    EXPECT_EQ(framesWhileShowsWait(), expected);
}

// SIGTERM and the tray's "Close SLM Window", 2 s into a sequence of 170 s
// (40 handles of 255 frames), with the preview open and without: the
// process ends in order with 0 long before the sequence would, and the
// client hears nothing more.
TEST_F(SequenceEndToEnd, ACloseEndsARunningSequenceAndTheProcessInOrder)
{
    const struct {
        bool tray;
        bool preview;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    traceFrames();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tray ? "Close SLM Window" : "SIGTERM") + (c.preview ? ", preview" : ""));
        std::unique_ptr<system_tray> tray;
        if (c.tray) {
            tray = std::make_unique<system_tray>(trayX, trayY);
            ASSERT_TRUE(tray->ready());
        }
        fs::remove(traceFile());
        pixolune_process& run = startOnSlm();
        auto sdk = configuredClient();
        ASSERT_TRUE(sdk);
        const Sequence sequence = load(*sdk, 1, std::vector<uint8_t>(40, 255));
        if (c.preview) {
            ASSERT_TRUE(openPreview(*sdk));
        }
        if (tray) {
            ASSERT_TRUE(eventually([&] { return tray->docked(); }, patience)) << "no tray icon";
        }
        ASSERT_TRUE(sdk->show_without_reply(sequence));
        // The sequence is on the SLM; then 2 s of it.
        ASSERT_TRUE(eventually([&] { return file_text(traceFile()).find("0:1+") != std::string::npos; }, patience,
                               20ms));
        std::this_thread::sleep_for(2s);
        if (tray) {
            ASSERT_NO_FATAL_FAILURE(closeFromTray(*tray));
        } else {
            run.signal(SIGTERM);
        }

        // The hang guard, far below the sequence's 170 s.
        EXPECT_EQ(exitCode(), 0);
        EXPECT_TRUE(sdk->sees_end());
        EXPECT_FALSE(sdk->receive_frame()) << "an answer after the close";
        std::vector<std::string> lines;
        if (!tray)
            lines.push_back("SIGTERM");
        lines.insert(lines.end(), std::begin(orderedShutDown), std::end(orderedShutDown));
        EXPECT_TRUE(inOrder(run.log(), lines)) << run.log();
    }
}

// Qt ends the process with exit(1) when its X connection breaks. Here the X
// server cuts it, as xkill does, while the render thread draws a sequence
// into the SLM window and a preview that is being resized: the process ends
// at once with 1, and nothing crashes on the way.
TEST_F(SequenceEndToEnd, LosingQtsXConnectionDuringASequenceEndsWith1)
{
    traceFrames();
    pixolune_process& run = startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const Sequence sequence = load(*sdk, 1, std::vector<uint8_t>(40, 255));
    const std::optional<unsigned long> preview = openPreview(*sdk);
    ASSERT_TRUE(preview);
    ASSERT_TRUE(sdk->show_without_reply(sequence));
    ASSERT_TRUE(
        eventually([&] { return file_text(traceFile()).find("0:1+") != std::string::npos; }, patience, 20ms));
    window_dragger user(*preview, 35ms, previewGrowth);
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(x_windows::kill_client_of(*preview));
    EXPECT_EQ(exitCode(), 1);
    EXPECT_NE(run.log().find("ends at once with 1"), std::string::npos);
}

} // namespace
