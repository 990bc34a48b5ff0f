#include "data_handle_creation.h"

#include "data/canvas_binding.h"
#include "data/pixel_block_pool.h"
#include "data/render_command_queue.h"
#include "data/show_data_handles_payload.h"
#include "data/slm_data_state_waiter.h"
#include "data/upload_budget.h"
#include "slm_renderer.h"

#include <bgfx/bgfx.h>

#include <chrono>
#include <cstring>

namespace {

constexpr std::chrono::milliseconds pixelReleaseStep{10};

SLMDataBGFX& bgfxHandle(const SLMDataRef& handle)
{
    return static_cast<SLMDataBGFX&>(*handle);
}

// An error handle in place of pixels that cannot make one; pixels of memory
// mode 2 still go back to their owner.
void refuse(SLMDataRef& out, SLMData::ErrorCode code, void* pixels, int32_t memoryMode,
            SLMData::PixelReleaseCallback ownerCallback, void* ownerUser)
{
    if (memoryMode == SLMData::CallerIsToldOfRelease && ownerCallback && pixels)
        ownerCallback(pixels, ownerUser);
    out = SLMDataBGFX::createError(code);
}

// True when the handle is bound (or need not be); otherwise it is in Error.
bool bindIfShownAfterLoading(SLMData& handle, int32_t canvas)
{
    if (!(handle.showFlags.load() & SLMData::ShowAfterLoading))
        return true;
    const SLMData::ErrorCode bound = bindDataHandleToCanvas(handle, canvas);
    if (bound == SLMData::NoError)
        return true;
    handle.setError(bound);
    return false;
}

// The handle goes into Error, and nothing points at the caller's pixels any
// more.
void abandon(SLMDataBGFX& handle, SLMData::ErrorCode code)
{
    handle.setError(code);
    freeImage(handle.image);
    handle.releasePixelMemoryOnce();
}

// The pixel bytes the handle holds until its upload: its own image block and
// the source pixels (`sourceBytes` of them) while it has not given them back.
size_t heldPixelBytes(const SLMDataBGFX& handle, size_t sourceBytes)
{
    const size_t image = handle.image.allocator ? handle.image.size : 0;
    return image + (handle.pixels.load() ? sourceBytes : 0);
}

// The render thread uploads the handle; with ShowAfterLoading it also shows
// it, and the call waits for that. The answer is in the handle's state and
// error code. Its pixels wait for the upload within the upload budget: the
// call waits for room.
void handOver(const SLMDataRef& reference, size_t sourceBytes)
{
    SLMDataBGFX& handle = bgfxHandle(reference);
    UploadBudget& budget = processUploadBudget();
    const size_t bytes = heldPixelBytes(handle, sourceBytes);
    budget.reserve(bytes);
    if (handle.showFlags.load() & SLMData::ShowAfterLoading) {
        SLMDataStateWaiter waiter(&handle);
        std::future<SLMData::ErrorCode> answer = waiter.promise.get_future();
        if (queueProcessRenderCommand(RenderCommand{&waiter, RenderCommand::ShowDataHandle}))
            answer.wait();
        else
            abandon(handle, SLMData::ErrorDisplayFailed);
        budget.giveBack(bytes);
        return;
    }
    handle.holdUploadReservation(bytes);
    RenderCommand upload{SLMDataRef(reference).detach(), RenderCommand::UploadDataHandle};
    if (!queueProcessRenderCommand(upload)) {
        SLMDataRef notQueued;
        takeDataHandlePayload(upload.payload, notQueued);
        handle.giveBackUploadReservation();
        abandon(handle, SLMData::ErrorDisplayFailed);
    }
}

} // namespace

TextureSupport textureSupport(SLMRenderer& renderer)
{
    TextureSupport textures;
    textures.floatTextures = renderer.getFormatSupport(SLMData::GrayscaleFloat) == SLMRenderer::Native;
    textures.maximumSize = bgfx::getCaps()->limits.maxTextureSize;
    return textures;
}

void createMemoryDataHandle(const TextureSupport& textures, SLMDataRef& out, void* pixels, int32_t width,
                            int32_t height, int32_t format, int32_t pitch, uint32_t showFlags, float phaseWrap,
                            int32_t canvas, uint32_t id, int32_t memoryMode, uint32_t time,
                            SLMData::PixelReleaseCallback ownerCallback, void* ownerUser)
{
    PixelSource source{pixels, width, height, format, pitch};
    const SLMData::ErrorCode refused = checkPixelSource(source, textures);
    if (refused != SLMData::NoError) {
        refuse(out, refused, pixels, memoryMode, ownerCallback, ownerUser);
        return;
    }

    SLMDataBGFX::MemoryPixels memory;
    memory.pixels = pixels;
    memory.width = width;
    memory.height = height;
    memory.format = SLMData::Format(format);
    memory.pitch = pitch;
    memory.pixelOwner = memoryMode;
    memory.releaseCallback = ownerCallback;
    memory.releaseUser = ownerUser;
    const size_t bytes = size_t(height) * size_t(pitch);
    // Pixels the handle gives back after the upload wait for it within the budget.
    const bool held = memoryMode == SLMData::HandleOwnsPixels || memoryMode == SLMData::CallerIsToldOfRelease;
    if (memoryMode == SLMData::HandleOwnsPixels) {
        memory.pixels = processPixelBlocks().take(bytes);
        if (!memory.pixels) {
            refuse(out, SLMData::ErrorOutOfSystemMemory, pixels, memoryMode, ownerCallback, ownerUser);
            return;
        }
        std::memcpy(memory.pixels, pixels, bytes);
        source.pixels = memory.pixels;
    }
    out = SLMDataBGFX::createFromMemory(memory, id, phaseWrap, showFlags, time);
    SLMDataBGFX& handle = bgfxHandle(out);

    if (!bindIfShownAfterLoading(handle, canvas))
        return;
    const bool prepared = takesDirectPath(source, showFlags, textures)
                              ? prepareDirect(handle, source)
                              : prepareMemoryDataHandle(handle, source, textures);
    if (!prepared)
        return;
    handOver(out, held ? bytes : 0);
    if (memoryMode == SLMData::CallerOwnsPixels)
        waitForPixelMemoryRelease(out, pixelReleaseStep);
}

void createFileDataHandle(SLMRenderer& renderer, const TextureSupport& textures, SLMDataRef& out,
                          const std::wstring& fileName, uint32_t showFlags, float phaseWrap, int32_t canvas,
                          uint32_t id, uint32_t time)
{
    out = SLMDataBGFX::createFromFile(fileName, id, phaseWrap, showFlags, time);
    SLMDataBGFX& handle = bgfxHandle(out);
    if (bindIfShownAfterLoading(handle, canvas) && prepareFileDataHandle(renderer, handle, textures))
        handOver(out, 0);
}

void createCustomShaderDataHandle(SLMDataRef& out, int32_t customShader, int32_t width, int32_t height,
                                  uint32_t showFlags, uint32_t id, uint32_t time, const CustomShaderText& shaderText)
{
    const std::optional<std::string> text =
        customShader >= 1 && customShader <= 255 && shaderText ? shaderText(uint8_t(customShader)) : std::nullopt;
    if (!text)
        out = SLMDataBGFX::createError(SLMData::ErrorCustomShaderNotFound);
    else if (text->empty())
        out = SLMDataBGFX::createError(SLMData::ErrorCustomShaderNoDataFunction);
    else if (width < 1 || height < 1 || uint32_t(width) > SLMData::MaxSide || uint32_t(height) > SLMData::MaxSide)
        out = SLMDataBGFX::createError(SLMData::ErrorInvalidArgument);
    else
        out = SLMDataBGFX::createForShader(uint8_t(customShader), width, height, showFlags, id, time);
}
