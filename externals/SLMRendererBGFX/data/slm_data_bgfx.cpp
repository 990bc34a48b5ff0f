/*
 * Builds the renderer's data handles from memory, from a file, for a custom shader, or as error
 * handles, filling a Start record and passing each non-error handle through publish, which takes
 * the first reference and announces it. Source pixels go back to their owner through
 * givePixelsBack, either after a failed size check or once through releasePixelMemory. The bgfx
 * texture is shared between a handle and its clones through a TextureReference, and the last owner
 * of that reference calls the process-wide destroyer. Upload budget bytes held by a handle go back
 * through giveBackUploadReservation.
 */
#include "slm_data_bgfx.h"

#include "pixel_block_pool.h"
#include "time_base.h"
#include "upload_budget.h"

#include <utility>

namespace {

// Shared by every TextureReference; null until setDestroyer stores one, and read atomically in
// each destructor.
std::atomic<SLMDataBGFX::TextureReference::Destroyer> textureDestroyer{nullptr};

bool fitsSizeWord(int32_t width, int32_t height)
{
    // Negative sides are rejected first, because the uint32_t cast would turn -1 into 4294967295;
    // only then is each side compared with MaxSide.
    return width >= 0 && height >= 0 && uint32_t(width) <= SLMData::MaxSide && uint32_t(height) <= SLMData::MaxSide;
}

void givePixelsBack(void* pixels, int32_t owner, SLMData::PixelReleaseCallback callback, void* user)
{
    // Null pixels need nothing given back.
    if (!pixels)
        return;
    // Owned pixels return to the process pool, and pixels whose owner asked to be told go to its
    // callback if one was given; any other owner keeps its memory and nothing is done.
    if (owner == SLMData::HandleOwnsPixels)
        processPixelBlocks().giveBack(pixels);
    else if (owner == SLMData::CallerIsToldOfRelease && callback)
        callback(pixels, user);
}

} // namespace

SLMDataBGFX::TextureReference::~TextureReference()
{
    // Loaded once, so the check and the call use the same destroyer; with no destroyer installed,
    // or with an invalid handle, the texture is left alone.
    const Destroyer destroyer = textureDestroyer.load();
    if (bgfx::isValid(handle) && destroyer)
        destroyer(handle);
}

void SLMDataBGFX::TextureReference::setDestroyer(Destroyer destroyer)
{
    textureDestroyer.store(destroyer);
}

SLMDataBGFX::SLMDataBGFX(Start start, void* sourcePixels) : SLMData(std::move(start)), pixels(sourcePixels) {}

SLMDataBGFX::~SLMDataBGFX()
{
    // Drops this handle's share of the texture through the same atomic access as texture() and
    // setTexture(), before the image is freed; the bgfx texture goes only if no clone still holds
    // it.
    std::atomic_store(&texture_, std::shared_ptr<TextureReference>());
    freeImage(image);
}

SLMDataRef SLMDataBGFX::publish(SLMDataBGFX* handle)
{
    // The reference is counted before announce(), so the handle already has a holder while
    // listeners are told of it.
    SLMDataRef reference(handle);
    handle->announce();
    return reference;
}

SLMDataRef SLMDataBGFX::createFromMemory(const MemoryPixels& source, uint32_t id, float phaseWrap,
                                         uint32_t showFlags, uint32_t time)
{
    // A callback is kept only for an owner who asked to be told; for any other owner it is dropped
    // here and in the Start record.
    const PixelReleaseCallback callback =
        source.pixelOwner == CallerIsToldOfRelease ? source.releaseCallback : nullptr;
    // On a bad size the pixels are given back at once, because no handle will own them.
    if (!fitsSizeWord(source.width, source.height)) {
        givePixelsBack(source.pixels, source.pixelOwner, callback, source.releaseUser);
        return createError(ErrorInvalidArgument);
    }
    Start start;
    start.state = Issued;
    // Width, height, pitch and format pack into one 64-bit word; for example, 1920 x 1080 gives
    // 1920 | 1080 << 16 in the low 32 bits.
    start.sizeWord = packSize(Size{uint16_t(source.width), uint16_t(source.height), uint16_t(source.pitch),
                                   uint16_t(source.format)});
    start.id = id;
    start.phaseWrap = phaseWrap;
    start.showFlags = showFlags;
    start.issuedTime = time;
    start.pixelOwner = source.pixelOwner;
    start.pixelReleaseCallback = callback;
    // Without a callback the user pointer is cleared as well.
    start.pixelReleaseUser = callback ? source.releaseUser : nullptr;
    start.pixelMemoryReleased = false;
    return publish(new SLMDataBGFX(std::move(start), source.pixels));
}

SLMDataRef SLMDataBGFX::createFromFile(std::wstring fileName, uint32_t id, float phaseWrap, uint32_t showFlags,
                                       uint32_t time)
{
    Start start;
    start.state = Issued;
    start.fileName = std::move(fileName);
    start.id = id;
    start.phaseWrap = phaseWrap;
    start.showFlags = showFlags;
    start.issuedTime = time;
    start.pixelOwner = HandleOwnsPixels;
    return publish(new SLMDataBGFX(std::move(start), nullptr));
}

SLMDataRef SLMDataBGFX::createForShader(uint8_t customShader, int32_t width, int32_t height, uint32_t showFlags,
                                        uint32_t id, uint32_t time)
{
    if (!fitsSizeWord(width, height))
        return createError(ErrorInvalidArgument);
    Start start;
    // Shader handles start ReadyToRender, with the ready time equal to the issue time; pitch and
    // format are packed as 0.
    start.state = ReadyToRender;
    start.sizeWord = packSize(Size{uint16_t(width), uint16_t(height), 0, 0});
    start.id = id;
    start.showFlags = showFlags;
    start.customShader = customShader;
    start.issuedTime = time;
    start.readyTime = time;
    start.pixelOwner = HandleOwnsPixels;
    return publish(new SLMDataBGFX(std::move(start), nullptr));
}

SLMDataRef SLMDataBGFX::createError(ErrorCode code)
{
    Start start;
    start.state = Error;
    start.errorCode = code;
    start.phaseWrap = 1.0f;
    // The 64-bit millisecond count keeps only its low 32 bits here.
    start.issuedTime = uint32_t(millisecondsSinceStart());
    return SLMDataRef(new SLMDataBGFX(std::move(start), nullptr));
}

void SLMDataBGFX::releasePixelMemory()
{
    if (pixelOwner != HandleOwnsPixels && pixelOwner != CallerIsToldOfRelease)
        return;
    // Taken by exchange, so the pixels go back once whoever else releases.
    givePixelsBack(pixels.exchange(nullptr), pixelOwner, pixelReleaseCallback, pixelReleaseUser);
}

SLMData::ErrorCode SLMDataBGFX::clone(SLMDataRef& out, bool copyDisplay, uint32_t newId, uint32_t time)
{
    const int32_t current = state.load();
    // Earlier states such as LoadingFile are refused with ErrorInvalidArgument; Error comes after
    // ReadyToRender in the state order, so it needs its own test.
    if (current < ReadyToRender || current == Error)
        return ErrorInvalidArgument;
    Start start;
    start.state = ReadyToRender;
    start.fileName = fileName;
    start.sizeWord = sizeWord.load();
    start.id = newId;
    start.phaseWrap = phaseWrap.load();
    start.customShader = customShader;
    start.issuedTime = time;
    start.readyTime = time;
    start.pixelOwner = HandleOwnsPixels;
    // The copy holds no source pixels and owns its own record; only the TextureReference is common
    // to both handles.
    auto* copy = new SLMDataBGFX(std::move(start), nullptr);
    copy->setTexture(texture());
    SLMDataRef reference = publish(copy);
    // Display parameters are copied only after the copy has been published.
    if (copyDisplay)
        copyDisplayParameters(*copy, *this);
    // Last: `out` may hold the last reference to this handle.
    out = std::move(reference);
    return NoError;
}

std::shared_ptr<SLMDataBGFX::TextureReference> SLMDataBGFX::texture() const
{
    return std::atomic_load(&texture_);
}

void SLMDataBGFX::setTexture(std::shared_ptr<TextureReference> texture)
{
    std::atomic_store(&texture_, std::move(texture));
}

void SLMDataBGFX::giveBackUploadReservation()
{
    // exchange(0) makes a second call give back 0 bytes, so the reservation returns once even if
    // two threads end the upload.
    processUploadBudget().giveBack(uploadReservation_.exchange(0));
}
