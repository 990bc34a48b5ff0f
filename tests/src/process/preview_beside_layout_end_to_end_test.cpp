// The real display process on the simulated SLM with its preview open. A
// client resizes the preview (40) and, in the same write, replaces a canvas
// that shows a grey pattern over the whole SLM by one empty canvas (180).
// No frame the process presents on the SLM may show the new layout over the
// old picture: from the layout on, each is black inside the new canvas and
// beside it, as a fresh process given that layout shows it. The process's
// frame trace keeps the colours of every frame it presents at two points.

#include "end_to_end_fixture.h"

#include "support/eventually.h"
#include "support/file_text.h"
#include "support/x_windows.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr uint32_t greyId = 1;
constexpr uint8_t wholeCanvas = 1, emptyCanvas = 2;
const QUORVEL::Canvas whole{wholeCanvas, 0, 0, int16_t(simulated_slm::width), int16_t(simulated_slm::height)};
const QUORVEL::Canvas empty{emptyCanvas, 100, 100, 400, 300};
// Inside the empty canvas and beside it.
const std::string points = "300,250 50,250";
constexpr int rounds = 5;

// One frame of the trace: whether a canvas showed a handle, and the colours.
struct Frame {
    bool handleShown = false;
    std::vector<std::string> colours;
};

// The whole lines of the trace; the render thread may be writing the last.
std::vector<Frame> framesIn(const std::string& trace)
{
    std::vector<Frame> frames;
    std::istringstream lines(trace.substr(0, trace.rfind('\n') + 1));
    std::string line;
    while (std::getline(lines, line)) {
        Frame frame;
        std::istringstream words(line);
        std::string word;
        bool sampled = false;
        while (words >> word) {
            if (word == "|")
                sampled = true;
            else if (sampled)
                frame.colours.push_back(word.substr(word.find('=') + 1));
            else
                frame.handleShown = true;
        }
        frames.push_back(frame);
    }
    return frames;
}

class PreviewBesideLayout : public EndToEnd {
protected:
    fs::path traceFile() const { return folder / "frames.txt"; }
    std::vector<Frame> frames() const { return framesIn(file_text(traceFile())); }
};

TEST_F(PreviewBesideLayout, NoFrameShowsTheNewLayoutOverTheOldPicture)
{
    environment = {"PIXOLUNE_FRAME_TRACE=" + traceFile().string(), "PIXOLUNE_FRAME_TRACE_POINTS=" + points};
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const int width = simulated_slm::width, height = simulated_slm::height;
    ASSERT_TRUE(sdk->load_from_memory(greyId, SLMData::Grayscale8, width, height, width,
                                      std::vector<uint8_t>(size_t(width) * height, 200)));
    ASSERT_TRUE(sdk->show_preview_at(100, 100, 640, 400));
    // The size the client asked for last.
    int askedWidth = 640, askedHeight = 400;

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(sdk->set_canvases({whole}));
        EXPECT_EQ(describe_shown(sdk->show(greyId, 0, wholeCanvas)), "id 1 shown error 0");
        drawAll(*sdk);
        const std::vector<Frame> drawn = frames();
        const size_t before = drawn.size();
        ASSERT_GT(before, 0u);
        const std::vector<std::string> grey = drawn.back().colours;
        ASSERT_EQ(grey.size(), 2u);
        ASSERT_NE(grey[0], "000000") << "the grey picture shows";

        // The process's main thread makes the preview and the renderer's
        // window in it, and sizes them, when it takes the 40, out of step
        // with the replies: the window inside is read once the preview has
        // the size asked for.
        std::optional<x_windows::place> innerBefore;
        ASSERT_TRUE(eventually(
            [&] {
                const std::optional<x_windows::place> preview = x_windows::find_place("SLM Preview");
                innerBefore = x_windows::find_inner_place("SLM Preview", "bgfx");
                return preview && preview->width == askedWidth && preview->height == askedHeight && innerBefore;
            },
            patience, 10ms))
            << "no preview of " << askedWidth << "x" << askedHeight;
        message_preview_window_v1 resize;
        resize.parts = message_preview_window_v1::geometry_part;
        resize.x = 100;
        resize.y = 100;
        resize.width = int16_t(round % 2 ? 640 : 700);
        resize.height = int16_t(round % 2 ? 400 : 440);
        askedWidth = resize.width;
        askedHeight = resize.height;
        message_canvas_update_v1 layout;
        layout.canvases = {empty};
        layout.mode = message_canvas_update_v1::replace_mode;
        std::vector<uint8_t> write = sdk_client::frame_of(resize);
        const std::vector<uint8_t> layoutFrame = sdk_client::frame_of(layout);
        write.insert(write.end(), layoutFrame.begin(), layoutFrame.end());
        ASSERT_TRUE(sdk->send_frame(write));
        const auto canvases = sdk->receive<sdk_client::canvas_list>();
        ASSERT_TRUE(canvases && canvases->canvases == std::vector<QUORVEL::Canvas>{empty});
        // The layout asks for no frame of its own: the first frame after it,
        // the one that could show it over the old picture, comes with the
        // preview's pass or with a repaint, whichever is first. The render
        // thread places its window in the preview in the pass of the new
        // rectangle; that pass's frame is drawn once the shows behind it are
        // answered.
        const auto layoutFrames = [&] {
            const std::vector<Frame> all = frames();
            return std::count_if(all.begin() + std::min(before, all.size()), all.end(),
                                 [](const Frame& frame) { return !frame.handleShown; });
        };
        EXPECT_TRUE(eventually([&] { return layoutFrames() > 0; }, patience, 10ms)) << "no frame after the layout";
        std::optional<x_windows::place> inner;
        EXPECT_TRUE(eventually(
            [&] {
                inner = x_windows::find_inner_place("SLM Preview", "bgfx");
                return inner && inner->width != innerBefore->width;
            },
            patience, 10ms))
            << "the preview kept its width " << innerBefore->width;
        drawAll(*sdk);

        const std::vector<Frame> after = frames();
        for (size_t i = before; i < after.size(); ++i) {
            // A frame before the layout shows the old picture whole.
            if (!after[i].handleShown) {
                EXPECT_EQ(after[i].colours, (std::vector<std::string>{"000000", "000000"})) << "frame " << i;
            }
        }
    }
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

} // namespace
