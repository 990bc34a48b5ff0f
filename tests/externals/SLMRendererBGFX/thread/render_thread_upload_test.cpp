// Uploads on the recording layer: the texture's arguments (the image's own
// row pitch), the source pixels given back once, failures, a second upload,
// a handle released while its upload was queued,
// clones sharing the texture, its destruction when the last owner lets it go
// on another thread, and overlay data taking it.

#include "render_thread_fixture.h"

#include "data/upload_budget.h"

namespace {

std::atomic<int> givenBack{0};

void countGiveBack(void*, void*)
{
    ++givenBack;
}

class UploadTest : public RenderThreadTest {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        givenBack = 0;
        ASSERT_TRUE(start());
    }

    // A handle of 10 x 10 source pixels (size-word pitch 12) whose prepared
    // image is `image`: width x height bytes of R8, rows `pitch` apart.
    static SLMDataRef preparedHandle(std::vector<uint8_t>& image, uint32_t width, uint32_t height, uint32_t pitch)
    {
        static uint8_t source[120];
        SLMDataBGFX::MemoryPixels pixels;
        pixels.pixels = source;
        pixels.width = 10;
        pixels.height = 10;
        pixels.format = SLMData::Grayscale8;
        pixels.pitch = 12;
        pixels.pixelOwner = SLMData::CallerIsToldOfRelease;
        pixels.releaseCallback = &countGiveBack;
        SLMDataRef handle = SLMDataBGFX::createFromMemory(pixels, 0, 1.0f, 0, 10);
        auto& data = static_cast<SLMDataBGFX&>(*handle);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint8_t(i * 7);
        data.image.data = image.empty() ? nullptr : image.data();
        data.image.format = bgfx::TextureFormat::R8;
        data.image.width = width;
        data.image.height = height;
        data.image.depth = 1;
        data.image.numLayers = 1;
        data.image.numMips = 1;
        data.image.size = uint32_t(image.size());
        data.imagePitch = pitch;
        data.imageBytesPerPixel = 1;
        handle->setState(SLMData::WaitingForTransfer);
        return handle;
    }

    bool upload(const SLMDataRef& handle)
    {
        return thread->queueCommand(command(RenderCommand::UploadDataHandle, SLMDataRef(handle).detach())) &&
               settle();
    }
};

TEST_F(UploadTest, UploadTable)
{
    const struct {
        const char* name;
        uint32_t width, height, pitch;
        size_t bytes;
        bool texture;
    } cases[] = {
        {"padded to 64 x 64", 64, 64, 64, 64 * 64, true},
        {"rows with gaps", 16, 8, 20, 20 * 7 + 16, true},
        {"no image", 16, 8, 16, 0, false},
        {"empty size", 0, 8, 16, 16, false},
    };
    for (const auto& each : cases) {
        givenBack = 0;
        std::vector<uint8_t> image(each.bytes);
        SLMDataRef handle = preparedHandle(image, each.width, each.height, each.pitch);
        const size_t before = recording_layer::textures().size();
        ASSERT_TRUE(upload(handle)) << each.name;
        const auto textures = recording_layer::textures();
        EXPECT_EQ(givenBack.load(), 1) << each.name;
        EXPECT_TRUE(handle->pixelMemoryReleased.load()) << each.name;
        if (!each.texture) {
            EXPECT_EQ(textures.size(), before) << each.name;
            EXPECT_EQ(handle->state.load(), SLMData::Error) << each.name;
            EXPECT_EQ(handle->errorCode.load(), SLMData::ErrorOutOfVideoMemory) << each.name;
            continue;
        }
        ASSERT_EQ(textures.size(), before + 1) << each.name;
        const recording_layer::Texture& made = textures.back();
        EXPECT_EQ((std::vector<uint32_t>{made.width, made.height, made.layers, made.pitch}),
                  (std::vector<uint32_t>{each.width, each.height, 1, each.pitch}))
            << each.name;
        EXPECT_FALSE(made.hasMips) << each.name;
        EXPECT_EQ(made.format, bgfx::TextureFormat::R8) << each.name;
        EXPECT_EQ(made.flags, 0x56Au) << each.name;
        EXPECT_EQ(made.data, image) << each.name;
        EXPECT_EQ(handle->state.load(), SLMData::ReadyToRender) << each.name;
        auto texture = static_cast<SLMDataBGFX&>(*handle).texture();
        ASSERT_TRUE(texture) << each.name;
        EXPECT_EQ(texture->handle.idx, made.idx) << each.name;
    }
}

// Only the command can reach a handle without id that nobody else holds (the
// client released it while its upload was queued): its pixels go back
// without a texture. Either way the upload's reservation is given back.
TEST_F(UploadTest, AHandleReleasedWhileQueuedIsNotUploadedAndTheReservationComesBack)
{
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held elsewhere" : "released");
        givenBack = 0;
        std::vector<uint8_t> image(64 * 64);
        SLMDataRef handle = preparedHandle(image, 64, 64, 64);
        processUploadBudget().reserve(image.size());
        static_cast<SLMDataBGFX&>(*handle).holdUploadReservation(image.size());
        const size_t before = recording_layer::textures().size();
        ASSERT_TRUE(thread->queueCommand(
            command(RenderCommand::UploadDataHandle, held ? SLMDataRef(handle).detach() : handle.detach())));
        ASSERT_TRUE(settle());
        EXPECT_EQ(recording_layer::textures().size(), before + (held ? 1 : 0));
        EXPECT_EQ(givenBack.load(), 1);
        EXPECT_EQ(processUploadBudget().reserved(), 0u);
    }
}

// A show that timed out uploads the handle in the canvas pass; the upload
// command that follows must not make a second texture from pixels given back.
TEST_F(UploadTest, AHandleWithATextureIsNotUploadedAgain)
{
    std::vector<uint8_t> image(64 * 64);
    SLMDataRef handle = preparedHandle(image, 64, 64, 64);
    ASSERT_TRUE(upload(handle));
    handle->setState(SLMData::Visible);
    const size_t textures = recording_layer::textures().size();
    ASSERT_TRUE(upload(handle));
    EXPECT_EQ(recording_layer::textures().size(), textures);
    EXPECT_EQ(givenBack.load(), 1);
    EXPECT_EQ(handle->state.load(), SLMData::Visible);
}

TEST_F(UploadTest, ClonesShareTheTextureWhichGoesWithItsLastOwnerOnTheRenderThread)
{
    std::vector<uint8_t> image(64 * 64);
    SLMDataRef handle = preparedHandle(image, 64, 64, 64);
    ASSERT_TRUE(upload(handle));
    SLMDataRef clone;
    ASSERT_EQ(handle->clone(clone, false, 0, 20), SLMData::NoError);
    std::shared_ptr<SLMDataBGFX::TextureReference> texture = static_cast<SLMDataBGFX&>(*handle).texture();
    EXPECT_EQ(static_cast<SLMDataBGFX&>(*clone).texture(), texture);
    const uint16_t idx = texture->handle.idx;
    auto alive = [idx] {
        for (const auto& each : recording_layer::textures())
            if (each.idx == idx)
                return each.alive;
        return false;
    };

    // Both handles go; the test still holds the texture.
    handle.reset();
    clone.reset();
    thread->queueCommand(command(RenderCommand::Redraw));
    ASSERT_TRUE(settle());
    EXPECT_EQ(texture.use_count(), 1);
    EXPECT_TRUE(alive());

    // Let go on this thread: destroyed by the render thread's next frame.
    texture.reset();
    EXPECT_TRUE(alive());
    thread->queueCommand(command(RenderCommand::Redraw));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(alive());
}

TEST_F(UploadTest, OverlayDataTakesTheTexture)
{
    OverlayFunctionDesc desc;
    desc.id = 3;
    desc.width = 10;
    desc.height = 10;
    desc.targetMask = OverlayFunctionDesc::TargetCanvases;
    thread->setOverlayFunction(desc);

    std::vector<uint8_t> image(64 * 64);
    SLMDataRef ready = preparedHandle(image, 64, 64, 64);
    ASSERT_TRUE(upload(ready));
    SLMDataRef failed = SLMDataBGFX::createError(SLMData::ErrorInvalidData);

    EXPECT_FALSE(thread->setOverlayFunctionData(3, SLMDataRef(), nullptr));
    EXPECT_FALSE(thread->setOverlayFunctionData(3, failed, nullptr));
    EXPECT_FALSE(thread->setOverlayFunctionData(4, ready, nullptr));
    {
        std::lock_guard<std::mutex> lock(thread->overlays.mutex());
        EXPECT_FALSE(thread->overlays.functions()[0]->texture);
    }
    EXPECT_TRUE(thread->setOverlayFunctionData(3, ready, nullptr));
    std::lock_guard<std::mutex> lock(thread->overlays.mutex());
    const OverlayFunction& overlay = *thread->overlays.functions()[0];
    EXPECT_EQ(overlay.texture, static_cast<SLMDataBGFX&>(*ready).texture());
    // A grey-level handle: its red channel in red, green and blue.
    EXPECT_EQ(overlay.colorMatrix, (std::array<float, 16>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
}

} // namespace
