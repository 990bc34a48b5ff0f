// The renderer on the OpenGL layer under Xvfb: initialisation, GPU facts,
// a show's states and the passes it asks for, what reaches the SLM screen in
// every deferred mode,
// read-backs of the whole image and of canvases, the deferred mode's rules,
// the preview leaving the SLM alone, and shows that end without hanging.

#include "renderer_fixture.h"

#include "log_capture.h"

#include "data/render_command_queue.h"

#include <bgfx_gl/fault.h>

#include <cstring>

namespace {

using RendererGlTest = RendererFixture;

// An asymmetric pattern: every row and every column differs from its mirror.
std::vector<uint8_t> pattern(int32_t width, int32_t height)
{
    // Each value is 1 + 5x + 3y, kept in one byte, so large sizes wrap. For 40 x 24, pixel (1, 0)
    // is 6, pixel (0, 1) is 4, and pixel (39, 23) is 265, which wraps to 9.
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = uint8_t(1 + x * 5 + y * 3);
    return pixels;
}

// Where the data of a centred, unscaled handle lands on a canvas, as the
// screen (top row first) shows a grey image.
std::vector<uint8_t> expectedCentred(const std::vector<uint8_t>& data, int32_t width, int32_t height,
                                     uint32_t flags)
{
    // A transposed handle swaps the shown sides. A 40 x 24 handle shows 24 wide and 40 tall, at
    // left (400 - 24) / 2 = 188 and top (300 - 40) / 2 = 130. Untransposed it sits at 180, 138.
    const bool transposed = flags & SLMData::TransposeData;
    const int32_t shownWidth = transposed ? height : width, shownHeight = transposed ? width : height;
    const int32_t left = (RendererFixture::kWidth - shownWidth) / 2;
    const int32_t top = (RendererFixture::kHeight - shownHeight) / 2;
    // Starts all zero, so every screen byte outside the handle is expected to be black.
    std::vector<uint8_t> screen(size_t(RendererFixture::kWidth) * RendererFixture::kHeight * 3, 0);
    for (int32_t y = 0; y < shownHeight; ++y)
        for (int32_t x = 0; x < shownWidth; ++x) {
            // Each screen pixel is traced back to a texture pixel. Transposition swaps the
            // coordinates first, then the flips use the data's own width and height. With
            // TransposeData and FlipHorizontal, screen (0, 0) gives u = 0, which becomes 39, so it
            // shows data (39, 0).
            int32_t u = transposed ? y : x, v = transposed ? x : y;
            // Flips turn the texture's own axes over.
            if (flags & SLMData::FlipHorizontal)
                u = width - 1 - u;
            if (flags & SLMData::FlipVertical)
                v = height - 1 - v;
            // The data is row-major with no padding, one byte per pixel.
            const uint8_t grey = data[size_t(v) * width + u];
            uint8_t* pixel = &screen[(size_t(top + y) * RendererFixture::kWidth + size_t(left + x)) * 3];
            // The grey value fills R, G and B alike.
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    return screen;
}

TEST_F(RendererGlTest, StartsOnOpenGLWithItsFacts)
{
    EXPECT_EQ(renderer->getGraphicsApiName(), "OpenGL");
    EXPECT_NE(renderer->getGpuVendor(), "");
    EXPECT_NE(renderer->getGpuName(), "");
    EXPECT_NE(renderer->getGraphicsApiVersionText(), "");
    // On this layer the driver version text is the API version text, and the numeric API version
    // reads 0.
    EXPECT_EQ(renderer->getDriverVersion(), renderer->getGraphicsApiVersionText());
    EXPECT_EQ(renderer->getGraphicsApiVersion(), 0.0f);
    // 32 is the mode the renderer starts in.
    EXPECT_EQ(renderer->getDeferredMode(), 32);
    EXPECT_NE(renderer->getWindowHandle(), nullptr);
    // Initialised once: a second call changes nothing.
    EXPECT_EQ(renderer->initializeRenderer(SLMRenderer3D::OpenGL, RendererAdapterInfo{}), SLMRenderer3D::Initialized);
    // After startup only canvas 0 exists, under that name.
    std::map<int32_t, std::string> names;
    renderer->getCanvasNames(names);
    EXPECT_EQ(names, (std::map<int32_t, std::string>{{0, "Canvas #0"}}));
}

TEST_F(RendererGlTest, OtherKindsRunOnOpenGLAndOpenGLESCannotStart)
{
    // The fixture's renderer goes first, because only one renderer runs at a time.
    renderer.reset();
    const struct {
        int32_t kind;
        int32_t result;
        size_t fallbackLines;
    } cases[] = {
        {SLMRenderer3D::Direct3D11, SLMRenderer3D::Initialized, 1},
        {SLMRenderer3D::Vulkan, SLMRenderer3D::Initialized, 1},
        {7, SLMRenderer3D::Initialized, 1},
        {SLMRenderer3D::OpenGL, SLMRenderer3D::Initialized, 0},
        // The layer has no OpenGL ES: the context cannot be made.
        {SLMRenderer3D::OpenGLES, SLMRenderer3D::NoContext, 0},
    };
    for (const auto& c : cases) {
        // The capture outlives the inner scope, so it holds every line from that renderer's
        // construction to its destruction.
        LogCapture log;
        {
            // Each case's renderer is destroyed at the end of its scope, before the next case
            // starts one.
            SLMRendererBGFX each(copyMaterials(counts));
            const wchar_t vendor[] = L"nvidia";
            EXPECT_EQ(each.initializeRenderer(c.kind, RendererAdapterInfo{vendor, 1, 2}), c.result) << c.kind;
            if (c.result == SLMRenderer3D::Initialized) {
                EXPECT_EQ(each.getGraphicsApiName(), "OpenGL") << c.kind;
            }
        }
        // The count is of lines that contain the phrase. Kinds other than OpenGL and OpenGL ES,
        // including the bare value 7, give one such line and run on OpenGL anyway.
        size_t fallbacks = 0;
        for (const std::string& line : log.lines())
            fallbacks += line.find("rendering with OpenGL") != std::string::npos;
        EXPECT_EQ(fallbacks, c.fallbackLines) << c.kind;
    }
}

TEST_F(RendererGlTest, AContextThatCannotBeMadeEndsInitialisationWith3)
{
    renderer.reset();
    // While the refusal is set, the layer makes no context, so initialisation ends in NoContext.
    bgfx_gl::refuseContexts(true);
    {
        SLMRendererBGFX refused(copyMaterials(counts));
        EXPECT_EQ(refused.initializeRenderer(SLMRenderer3D::OpenGL, RendererAdapterInfo{}), SLMRenderer3D::NoContext);
    }
    // The refusal is lifted before the next renderer, or it would fail the same way.
    bgfx_gl::refuseContexts(false);
    // Nothing of the failed attempt stands in the way of the next renderer.
    SLMRendererBGFX next(copyMaterials(counts));
    EXPECT_EQ(next.initializeRenderer(SLMRenderer3D::OpenGL, RendererAdapterInfo{}), SLMRenderer3D::Initialized);
}

TEST_F(RendererGlTest, AShowPassesThroughItsStatesInOrder)
{
    const std::vector<uint8_t> pixels = pattern(16, 16);
    SLMDataRef handle = fromMemory(pixels.data(), 16, 16, SLMData::Grayscale8);
    ASSERT_EQ(handle->errorCode.load(), SLMData::NoError);
    // The show runs for three frames, so it passes through every state before it returns.
    handle->durationInFrames.store(3);
    ASSERT_EQ(show(handle), SLMData::NoError);
    EXPECT_EQ(handle->state.load(), SLMData::Visible);
    uint32_t before = 0;
    // The loop walks the enum from WaitingForRendering to Visible. Each state must have a non-zero
    // time stamp that is no earlier than the one before it.
    for (int state = SLMData::WaitingForRendering; state <= SLMData::Visible; ++state) {
        const uint32_t time = handle->stateTimes[size_t(state)].load();
        EXPECT_NE(time, 0u) << state;
        EXPECT_GE(time, before) << state;
        before = time;
    }
    SLMDataRef shown;
    // Canvas 0 reports the handle just shown. Canvas 5 and canvas 200 do not exist, so they report
    // false.
    ASSERT_TRUE(renderer->getShownDataHandle(0, shown));
    EXPECT_EQ(shown.get(), handle.get());
    EXPECT_FALSE(renderer->getShownDataHandle(5, shown));
    EXPECT_FALSE(renderer->getShownDataHandle(200, shown));
}

// While it lives, the process's render command queue, which a handle's
// changes go to, is this one: what they ask of the render thread stays here.
class ProcessQueueProbe {
public:
    // Registration is tied to the address of this object's own queue. Copying is deleted so that
    // exactly one object withdraws it.
    ProcessQueueProbe() { setProcessRenderCommandQueue(&queue_); }
    ~ProcessQueueProbe() { withdrawProcessRenderCommandQueue(&queue_); }
    ProcessQueueProbe(const ProcessQueueProbe&) = delete;
    ProcessQueueProbe& operator=(const ProcessQueueProbe&) = delete;

    // The types of the commands queued since the last call.
    std::vector<int32_t> takeTypes()
    {
        std::vector<int32_t> types;
        RenderCommand command;
        while (queue_.popCommand(command))
            types.push_back(command.type);
        return types;
    }

private:
    RenderCommandQueue queue_;
};

// A show stores its show flags in the handle. On the canvas that holds the
// handle the show's own pass draws them: it asks for no other pass, which
// would show the handle a frame more before the show's entry whenever the
// render thread took it alone. Another canvas that holds the handle draws
// it with the new flags too, so it is asked to draw again (the show itself
// is refused with 24). The show goes through the renderer as a client's
// does; what it asks beside its own command is caught by the probe.
TEST_F(RendererGlTest, AShowOnTheCanvasThatHoldsItsHandleAsksForNoOtherPass)
{
    // Adds canvas 1 over the right half, at x 200, 200 wide and 300 tall, with no flags.
    const SLMCanvasInfo layout[] = {{1, 200, 0, 200, 300, 0}};
    ASSERT_TRUE(renderer->setCanvases(layout, 1, false));
    const std::vector<uint8_t> data = pattern(8, 8);
    SLMDataRef onCanvas0 = fromMemory(data.data(), 8, 8, SLMData::Grayscale8);
    SLMDataRef onCanvas1 = fromMemory(data.data(), 8, 8, SLMData::Grayscale8);
    SLMDataRef onNone = fromMemory(data.data(), 8, 8, SLMData::Grayscale8);
    ASSERT_EQ(show(onCanvas0, 0), SLMData::NoError);
    ASSERT_EQ(show(onCanvas1, 1), SLMData::NoError);
    // onNone is never shown. Waiting for ReadyToRender makes sure it is prepared before the cases
    // start.
    ASSERT_EQ(onNone->waitForState(SLMData::ReadyToRender, 10s), SLMData::NoError);

    const struct {
        const char* name;
        // A reference, so each case works on the handle the setup shows already showed.
        SLMDataRef& handle;
        int32_t canvas;
        SLMData::ErrorCode answer;
        std::vector<int32_t> asked;
    } cases[] = {
        {"again on canvas 0, which holds it", onCanvas0, 0, SLMData::NoError, {}},
        {"again on canvas 1, which holds it", onCanvas1, 1, SLMData::NoError, {}},
        {"on canvas 0 while canvas 1 holds it", onCanvas1, 0, SLMData::ErrorCanvasLocked,
         {RenderCommand::DataHandleChanged}},
        {"on canvas 0, held by none", onNone, 0, SLMData::NoError, {}},
    };
    // The probe starts only after the setup's shows, so their commands are not counted.
    ProcessQueueProbe probe;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the refused show on canvas 0 queues anything: a DataHandleChanged, so that canvas 1
        // draws the new flags.
        EXPECT_EQ(show(c.handle, c.canvas), c.answer);
        EXPECT_EQ(probe.takeTypes(), c.asked);
    }
}

TEST_F(RendererGlTest, TheSlmScreenShowsThePatternInEveryDeferredMode)
{
    const std::vector<uint8_t> data = pattern(40, 24);
    const struct {
        const char* name;
        uint32_t flags;
    } placements[] = {
        {"centred", SLMData::PresentCentered},
        {"flipped horizontally", SLMData::FlipHorizontal},
        {"flipped vertically", SLMData::FlipVertical},
        {"transposed", SLMData::TransposeData},
        {"transposed and flipped", SLMData::TransposeData | SLMData::FlipHorizontal},
    };
    // Every placement is checked in each of the four modes.
    for (int32_t mode : {0, 32, 160, 16}) {
        ASSERT_EQ(renderer->setDeferredMode(mode), mode);
        for (const auto& p : placements) {
            // A new handle for each placement, because the flags are given at creation.
            SLMDataRef handle = fromMemory(data.data(), 40, 24, SLMData::Grayscale8, p.flags);
            ASSERT_EQ(show(handle), SLMData::NoError) << p.name;
            // Capture only after settle, once the show's frame has reached the screen.
            settle();
            EXPECT_EQ(firstDifference(capture(), expectedCentred(data, 40, 24, p.flags)), "")
                << p.name << " in mode " << mode;
        }
    }
}

TEST_F(RendererGlTest, WholeImageReadBackGivesTheValuesTopRowFirst)
{
    constexpr int32_t kSide = 64;
    std::vector<float> values(kSide * kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            values[size_t(y * kSide + x)] = float(y) * 0.5f + float(x) * 0.015625f - 3.0f;
    SLMDataRef handle = fromMemory(values.data(), kSide, kSide, SLMData::GrayscaleFloat);
    ASSERT_EQ(show(handle), SLMData::NoError);

    // The -99 fill shows up any pixel the grab did not write.
    std::vector<float> image(size_t(kWidth) * kHeight, -99.0f);
    // The size is in bytes: 400 * 300 floats * 4 = 480000.
    GrabDataRequest request{image.data(), image.size() * 4, GrabDataRequest::WholeImage, 0, SLMData::GrayscaleFloat,
                            0, 0};
    ASSERT_TRUE(renderer->grabData(request));
    ASSERT_EQ(request.width, kWidth);
    ASSERT_EQ(request.height, kHeight);
    // The handle is centred: left (400 - 64) / 2 = 168, top (300 - 64) / 2 = 118.
    const int32_t left = (kWidth - kSide) / 2, top = (kHeight - kSide) / 2;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            ASSERT_EQ(image[size_t((top + y) * kWidth + left + x)], values[size_t(y * kSide + x)]) << x << ", " << y;
    EXPECT_EQ(image[0], 0.0f); // a bar

    // A buffer one byte too small, a channel that does not exist.
    request.bufferSize -= 1;
    // One byte less than 480000 is refused.
    EXPECT_FALSE(renderer->grabData(request));
    request.bufferSize += 1;
    request.format = SLMData::Grayscale8;
    // Restored to the full size, the request now fails only on its format and channel.
    request.channel = 4;
    EXPECT_FALSE(renderer->grabData(request));
}

TEST_F(RendererGlTest, TheOffscreenFormatFollowsTheMode)
{
    // Half floats keep no fourth decimal near 1.
    const float value = 1.0001f;
    // PresentFitScreen stretches the 1 x 1 handle over the whole screen, so any pixel reads the
    // value.
    SLMDataRef handle = fromMemory(&value, 1, 1, SLMData::GrayscaleFloat);
    handle->showFlags.store(SLMData::PresentFitScreen);
    ASSERT_EQ(show(handle), SLMData::NoError);
    const struct {
        int32_t mode;
        bool grabs;
        float read;
    } cases[] = {{16, true, 1.0f}, {32, true, value}, {144, true, value}, {160, true, value}, {0, false, 0.0f}};
    for (const auto& c : cases) {
        ASSERT_EQ(renderer->setDeferredMode(c.mode), c.mode);
        // The repaint and settle draw the offscreen image of the newly set mode before it is read.
        renderer->repaint(0);
        settle();
        std::vector<float> image(size_t(kWidth) * kHeight);
        GrabDataRequest request{image.data(), image.size() * 4, GrabDataRequest::WholeImage, 0,
                                SLMData::GrayscaleFloat, 0, 0};
        EXPECT_EQ(renderer->grabData(request), c.grabs) << c.mode;
        if (c.grabs) {
            // Row 150, column 200: index 60200.
            EXPECT_EQ(image[size_t(kWidth * 150 + 200)], c.read) << c.mode;
        }
    }
}

TEST_F(RendererGlTest, ASmallSlmWindowHasNoOffscreenImage)
{
    constexpr int32_t kSmallWidth = 300, kSmallHeight = 200;
    // The renderer is reopened in place at 300 x 200, which is below its 400 x 300 size.
    ASSERT_TRUE(renderer->open(kScreenX, kScreenY, kSmallWidth, kSmallHeight, kSmallWidth, kSmallHeight, true));
    settle();
    const std::vector<uint8_t> data = pattern(40, 24);
    ASSERT_EQ(show(fromMemory(data.data(), 40, 24, SLMData::Grayscale8)), SLMData::NoError);
    settle();
    std::vector<float> image(size_t(kSmallWidth) * kSmallHeight);
    GrabDataRequest whole{image.data(), image.size() * 4, GrabDataRequest::WholeImage, 0, SLMData::GrayscaleFloat, 0,
                          0};
    // At this size there is no offscreen image, so a WholeImage grab is refused.
    EXPECT_FALSE(renderer->grabData(whole));

    // Drawn into the back buffer all the same; the capture's alpha is 255.
    std::vector<uint8_t> screen(size_t(kSmallWidth) * kSmallHeight * 4);
    GrabDataRequest capture{screen.data(), screen.size(), GrabDataRequest::DesktopCapture, 0, SLMData::RGBA32, 0, 0};
    ASSERT_TRUE(renderer->grabData(capture));
    EXPECT_EQ(capture.width, kSmallWidth);
    EXPECT_EQ(capture.height, kSmallHeight);
    // left (300 - 40) / 2 = 130, top (200 - 24) / 2 = 88.
    const int32_t left = (kSmallWidth - 40) / 2, top = (kSmallHeight - 24) / 2;
    // The handle's four corners are each checked as grey in R, G and B, with alpha 255.
    for (int32_t y : {0, 23})
        for (int32_t x : {0, 39}) {
            const uint8_t* pixel = &screen[(size_t(top + y) * kSmallWidth + size_t(left + x)) * 4];
            EXPECT_EQ((std::vector<uint8_t>(pixel, pixel + 4)),
                      (std::vector<uint8_t>{data[size_t(y * 40 + x)], data[size_t(y * 40 + x)],
                                            data[size_t(y * 40 + x)], 255}))
                << x << ", " << y;
        }

    // Back at 400 x 300, after a repaint, the offscreen image exists again and the grab succeeds.
    ASSERT_TRUE(renderer->open(kScreenX, kScreenY, kWidth, kHeight, kWidth, kHeight, true));
    renderer->repaint(0);
    settle();
    // The buffer pointer is taken again after resize, because the resize may move the storage.
    image.resize(size_t(kWidth) * kHeight);
    whole.bufferSize = image.size() * 4;
    whole.buffer = image.data();
    EXPECT_TRUE(renderer->grabData(whole));
}

TEST_F(RendererGlTest, ACanvasGrabIsThatCanvasAlone)
{
    const SLMCanvasInfo layout[] = {{0, 0, 0, 200, 300, 0}, {1, 200, 100, 200, 200, 0}};
    // The two canvases sit side by side: canvas 0 over the left half, canvas 1 at x 200 and y 100,
    // 200 x 200.
    ASSERT_TRUE(renderer->setCanvases(layout, 2, true));
    const std::vector<uint8_t> left = pattern(8, 8);
    std::vector<uint8_t> right(8 * 8, 200);
    ASSERT_EQ(show(fromMemory(left.data(), 8, 8, SLMData::Grayscale8, SLMData::PresentFitScreen), 0),
              SLMData::NoError);
    ASSERT_EQ(show(fromMemory(right.data(), 8, 8, SLMData::Grayscale8, SLMData::PresentFitScreen), 1),
              SLMData::NoError);
    settle();

    // The 0xEE fill shows up any byte the grab leaves unwritten.
    std::vector<uint8_t> grabbed(200 * 200 * 3, 0xEE);
    // The grab names canvas 1. Its handle is uniformly 200 and fitted to the canvas, so every byte
    // of the 200 x 200 RGB24 grab is 200.
    GrabDataRequest request{grabbed.data(), grabbed.size(), 1, 0, SLMData::RGB24, 0, 0};
    ASSERT_TRUE(renderer->grabData(request));
    EXPECT_EQ(request.width, 200);
    EXPECT_EQ(request.height, 200);
    EXPECT_EQ(grabbed, std::vector<uint8_t>(grabbed.size(), 200));

    std::vector<uint8_t> green(200 * 300, 0xEE);
    // Canvas 0, channel 1, one byte per pixel, into a buffer of canvas 0's 200 x 300 size.
    GrabDataRequest first{green.data(), green.size(), 0, 1, SLMData::Grayscale8, 0, 0};
    ASSERT_TRUE(renderer->grabData(first));
    EXPECT_EQ(first.width, 200);
    EXPECT_EQ(first.height, 300);
    // Fit to the canvas: each data pixel 25 x 37.5 screen pixels.
    EXPECT_EQ(green[0], left[0]);
    // Index 59999 is the canvas's bottom-right pixel, which shows data (7, 7), left[63].
    EXPECT_EQ(green[size_t(299 * 200 + 199)], left[63]);
    // Canvas 9 is not in the layout, so the grab is refused.
    GrabDataRequest none{green.data(), green.size(), 9, 0, SLMData::Grayscale8, 0, 0};
    EXPECT_FALSE(renderer->grabData(none));
}

TEST_F(RendererGlTest, DeferredModeRulesAndLogLines)
{
    LogCapture log;
    // Setting the mode already in force logs nothing, so the three lines below all come from 144.
    EXPECT_EQ(renderer->setDeferredMode(32), 32); // unchanged: nothing logged
    EXPECT_EQ(renderer->setDeferredMode(144), 144);
    EXPECT_EQ(renderer->getDeferredMode(), 144);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    // The first line is checked only for its first 52 characters and its closing " ...".
    EXPECT_EQ(lines[0].substr(0, 52), "[INF] Selecting deferred rendering mode for OpenGL 4");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), " ...");
    EXPECT_EQ(lines[1], "[INF] Desired mode:   depth: 16 single: true");
    EXPECT_EQ(lines[2], "[INF] Selected mode:  depth: 16 single: true");
}

TEST_F(RendererGlTest, ThePreviewLeavesTheSlmScreenAlone)
{
    const std::vector<uint8_t> data = pattern(40, 24);
    ASSERT_EQ(show(fromMemory(data.data(), 40, 24, SLMData::Grayscale8)), SLMData::NoError);
    settle();
    const std::vector<uint8_t> before = capture();
    ASSERT_EQ(firstDifference(before, expectedCentred(data, 40, 24, 0)), "");
    // The screen captured before the preview is the reference for modes 32 and 0.
    expectThePreviewLeavesTheSlmScreen(before, {32, 0});
}

TEST_F(RendererGlTest, ShowingSeveralHandlesAnswersTheWorstOfThem)
{
    const SLMCanvasInfo layout[] = {{1, 200, 0, 200, 300, 0}};
    ASSERT_TRUE(renderer->setCanvases(layout, 1, false));
    // With this set on the counts the copy materials were made from, the RGB24 handle's build
    // fails. The grey handle still becomes Visible.
    counts.failColourBuilds = true;
    const std::vector<uint8_t> grey = pattern(8, 8);
    const std::vector<uint8_t> colour(8 * 8 * 3, 90);
    SLMDataRef failing = fromMemory(colour.data(), 8, 8, SLMData::RGB24);
    SLMDataRef fine = fromMemory(grey.data(), 8, 8, SLMData::Grayscale8);
    // The failing one first: the last one's answer alone would hide it.
    const SLMCanvasBinding bindings[] = {{1, failing}, {0, fine}};
    // Run on another thread with a 30-second limit, so a hang becomes a failure instead of a stuck
    // test.
    auto answer = std::async(std::launch::async, [&] { return renderer->showDataHandles(bindings, 2, false); });
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(answer.get(), SLMData::ErrorDisplayFailed);
    EXPECT_EQ(failing->state.load(), SLMData::Error);
    EXPECT_EQ(failing->errorCode.load(), SLMData::ErrorDisplayFailed);
    EXPECT_EQ(fine->state.load(), SLMData::Visible);
    EXPECT_EQ(fine->errorCode.load(), SLMData::NoError);
}

TEST_F(RendererGlTest, ShowsEndWithoutHanging)
{
    const SLMCanvasInfo layout[] = {{1, 200, 0, 200, 300, 0}};
    ASSERT_TRUE(renderer->setCanvases(layout, 1, false));
    const std::vector<uint8_t> data = pattern(8, 8);

    // A show that lasts until its canvas goes.
    SLMDataRef lasting = fromMemory(data.data(), 8, 8, SLMData::Grayscale8);
    // A million frames, so the show does not end on its own before its canvas is removed.
    lasting->durationInFrames.store(1000000);
    auto removed = std::async(std::launch::async, [&] {
        SLMDataStateWaiter waiter(lasting.get());
        return renderer->showDataHandle(1, waiter, 0, false);
    });
    // The canvas is removed only once the show has reached Rendering.
    ASSERT_TRUE(eventually([&] { return lasting->state.load() >= SLMData::Rendering; }));
    // A canvas entry with the RemoveCanvas flag takes canvas 1 away.
    const SLMCanvasInfo remove{1, 0, 0, 0, 0, SLMCanvasInfo::RemoveCanvas};
    ASSERT_TRUE(renderer->setCanvases(&remove, 1, false));
    ASSERT_EQ(removed.wait_for(20s), std::future_status::ready);
    // The interrupted show ends with ErrorCanvasNotFound and leaves its handle bound to no canvas.
    EXPECT_EQ(removed.get(), SLMData::ErrorCanvasNotFound);
    EXPECT_FALSE(lasting->boundToCanvas());

    // Shows still waiting when the renderer goes.
    SLMDataRef first = fromMemory(data.data(), 8, 8, SLMData::Grayscale8);
    SLMDataRef second = fromMemory(data.data(), 8, 8, SLMData::Grayscale8);
    first->durationInFrames.store(1000000);
    std::vector<std::future<SLMData::ErrorCode>> waiting;
    // Each show runs on its own thread against canvas 0, with a waiter on the given handle.
    const auto showOnCanvas0 = [this](SLMData* handle) {
        return std::async(std::launch::async, [this, handle] {
            SLMDataStateWaiter waiter(handle);
            return renderer->showDataHandle(0, waiter, false);
        });
    };
    // One after the other, so that the second waits behind the first.
    waiting.push_back(showOnCanvas0(first.get()));
    ASSERT_TRUE(eventually([&] { return first->state.load() >= SLMData::Rendering; }));
    waiting.push_back(showOnCanvas0(second.get()));
    // The second show is queued behind the first, in WaitingForRendering, when the renderer is
    // destroyed.
    ASSERT_TRUE(eventually([&] { return second->state.load() == SLMData::WaitingForRendering; }));
    // Destroying the renderer ends both waiting shows with ErrorDisplayFailed, within the
    // 20-second limit.
    renderer.reset();
    for (auto& answer : waiting) {
        ASSERT_EQ(answer.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(answer.get(), SLMData::ErrorDisplayFailed);
    }
}

} // namespace
