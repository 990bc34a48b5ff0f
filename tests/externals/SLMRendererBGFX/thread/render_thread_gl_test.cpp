// The render thread on the OpenGL layer under Xvfb: start-up on an SLM
// window, uploads read back row by row, and a preview window with its swap
// chain destroyed without an X error.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "externals/SLMRendererBGFX/log_capture.h"
#include "opengl_init.h"
#include "recording_passes.h"
#include "render_thread_settle.h"

#include "thread/slm_thread_render.h"

#include <bgfx_gl/x11.h>

#include <cstring>

namespace {

// Reads the texture a test names into the grab's buffer.
class TextureReadingPasses : public RecordingPasses {
public:
    using RecordingPasses::RecordingPasses;

    // The bgfx texture index that readBack reads, stored by the test from the uploaded handle's
    // texture; UINT16_MAX until then. It is atomic because the test thread writes it while the
    // render thread reads it inside readBack.
    std::atomic<uint16_t> texture{UINT16_MAX};

    // Reads the whole texture into the request's buffer. bgfx::readTexture answers with the frame
    // number at which the data will be in the buffer, and 0 when it cannot take the read.
    bool readBack(GrabDataRequest& request) override
    {
        const uint32_t ready = bgfx::readTexture(bgfx::TextureHandle{texture.load()}, request.buffer);
        // With no frame to wait for, the grab is reported failed instead of returning an unfilled
        // buffer.
        if (ready == 0)
            return false;
        // Each bgfx::frame() call submits a frame and returns its number. The empty loop keeps
        // submitting until frame `ready` has run, so the buffer holds the texels before true is
        // returned.
        while (bgfx::frame() < ready) {
        }
        return true;
    }
};

// Unlike the recording-layer fixture, SetUp here starts a real OpenGL render thread on a 640 x 480
// X11 window, so every test begins with a thread whose start-up has already succeeded.
class RenderThreadGlTest : public DataHandleTest {
protected:
    void SetUp() override
    {
        DataHandleTest::SetUp();
        bgfx_gl::prepareX11();
        ASSERT_TRUE(createNativeWindow(slmWindow, NativeRect{0, 0, 640, 480}, true, nullptr));
        // The thread calls this factory with itself and owns the passes it returns; the raw
        // pointer kept in `passes` is how a test later picks the texture to read back.
        thread = std::make_unique<SLMThreadRender>(nullptr, [this](SLMThreadRender& owner) {
            auto made = std::make_unique<TextureReadingPasses>(owner);
            passes = made.get();
            return made;
        });
        thread->setInitialization(openGLOn(slmWindow, 640, 480), SLMRenderer3D::OpenGL);
        thread->start(quorvel::threadex::normal, "render");
        // Start-up runs on the render thread, so the test polls until the result is no longer
        // pending before requiring that it is done.
        ASSERT_TRUE(eventually([&] { return thread->initResult() != SLMThreadRender::InitPending; }));
        ASSERT_EQ(thread->initResult(), SLMThreadRender::InitDone);
    }
    void TearDown() override
    {
        // The thread is destroyed while the window it draws into still exists; the window goes
        // afterwards.
        thread.reset();
        destroyNativeWindow(slmWindow);
        DataHandleTest::TearDown();
    }

    bool settle() { return ::settle(*thread); }

    NativeWindow slmWindow;
    std::unique_ptr<SLMThreadRender> thread;
    TextureReadingPasses* passes = nullptr;
};

TEST_F(RenderThreadGlTest, StartsOnOpenGL)
{
    EXPECT_GE(thread->openGLVersion, 300);
    // On this OpenGL backend the deferred mode is 32, where the recording layer's thread reports
    // 160.
    EXPECT_EQ(thread->deferredMode.load(), 32);
    SLMCanvasInfo canvas;
    ASSERT_TRUE(thread->getCanvas(0, canvas));
    EXPECT_EQ((std::vector<int32_t>{canvas.x, canvas.y, canvas.width, canvas.height}),
              (std::vector<int32_t>{0, 0, 640, 480}));
}

// Rows 20 bytes apart in the prepared image, 16 of them pixels: the texture
// holds the rows without the gaps, none of them shifted.
TEST_F(RenderThreadGlTest, AnUploadKeepsTheImagesRows)
{
    // Each 16-byte row is followed by 4 bytes of 0xEE padding. Each pixel byte holds its index in
    // the packed image, row * 16 + column (row 2, column 3 holds 35), so a shifted row or copied
    // padding shows up as a mismatch in the read-back.
    constexpr uint32_t kWidth = 16, kHeight = 8, kPitch = 20;
    std::vector<uint8_t> image(kPitch * kHeight, 0xEE);
    for (uint32_t row = 0; row < kHeight; ++row)
        for (uint32_t column = 0; column < kWidth; ++column)
            image[row * kPitch + column] = uint8_t(row * kWidth + column);
    SLMDataRef handle = SLMDataBGFX::createFromFile(L"prepared", 0, 1.0f, 0, 10);
    auto& data = static_cast<SLMDataBGFX&>(*handle);
    data.image.data = image.data();
    data.image.format = bgfx::TextureFormat::R8;
    data.image.width = kWidth;
    data.image.height = kHeight;
    data.image.numLayers = 1;
    data.image.numMips = 1;
    data.image.size = uint32_t(image.size());
    data.imagePitch = kPitch;
    handle->setState(SLMData::WaitingForTransfer);
    // The temporary copy's reference is detached into the payload, so the command holds a
    // reference of its own while `handle` keeps the test's.
    thread->queueCommand(RenderCommand{SLMDataRef(handle).detach(), RenderCommand::UploadDataHandle});
    ASSERT_TRUE(settle());
    ASSERT_EQ(handle->state.load(), SLMData::ReadyToRender);
    ASSERT_TRUE(data.texture() && bgfx::isValid(data.texture()->handle));

    // The buffer is sized to the packed image, 16 * 8 = 128 bytes, and not to the 160-byte pitched
    // one.
    passes->texture = data.texture()->handle.idx;
    std::vector<uint8_t> read(kWidth * kHeight);
    SLMThreadRender::GrabDataCommand grab;
    grab.request.target = 0;
    grab.request.buffer = read.data();
    auto answer = grab.promise.get_future();
    thread->queueCommand(RenderCommand{&grab, RenderCommand::GrabData});
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    for (uint32_t i = 0; i < kWidth * kHeight; ++i)
        ASSERT_EQ(read[i], i) << i;
}

TEST_F(RenderThreadGlTest, AnUploadWithoutImageFails)
{
    // No image fields are set on this handle, so the upload has nothing to transfer.
    SLMDataRef handle = SLMDataBGFX::createFromFile(L"never prepared", 0, 1.0f, 0, 10);
    thread->queueCommand(RenderCommand{SLMDataRef(handle).detach(), RenderCommand::UploadDataHandle});
    ASSERT_TRUE(settle());
    EXPECT_EQ(handle->state.load(), SLMData::Error);
    EXPECT_EQ(handle->errorCode.load(), SLMData::ErrorOutOfVideoMemory);
}

TEST_F(RenderThreadGlTest, APreviewWindowComesAndGoesWithoutXErrors)
{
    LogCapture log;
    NativeWindow parent;
    ASSERT_TRUE(createNativeWindow(parent, NativeRect{700, 0, 400, 300}, true, nullptr));
    // A second round shows that a preview window can be made again once the first one and its
    // frame buffer are gone.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(thread->createPreviewWindow(parent.handle, 0, 0, 400, 300));
        thread->setPreviewRect(0, 0, 400, 300);
        thread->updatePreview();
        thread->queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
        ASSERT_TRUE(settle());
        EXPECT_TRUE(thread->preview.hasFrameBuffer());
        EXPECT_TRUE(thread->destroyPreviewWindow());
        EXPECT_FALSE(thread->preview.hasFrameBuffer());
        // The window is already gone, so a second destroy reports that there was nothing to
        // destroy.
        EXPECT_FALSE(thread->destroyPreviewWindow());
    }
    // A last redraw with no preview window makes sure the thread still draws after both destroys.
    thread->queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
    ASSERT_TRUE(settle());
    destroyNativeWindow(parent);
    // Any line that LogCapture collected during the test with "X error" in it fails the test.
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("X error"), std::string::npos) << line;
}

} // namespace
