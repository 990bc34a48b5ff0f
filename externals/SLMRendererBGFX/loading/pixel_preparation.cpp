/*
 * Checks client pixel sources and turns them into the handle's ImageContainer, either as a view of
 * the given pixels or as a new block of converted pixels, updating the handle's state as it goes.
 * Memory sources take either takesDirectPath with prepareDirect or prepareMemoryDataHandle. The
 * latter chooses between a colour-table image, the pixels as they are, a double-to-float
 * conversion and a wrap to 8-bit levels. File sources go through prepareFileDataHandle, whose
 * callback copies what a file handler delivers. Images are made by allocateImage, which frees any
 * earlier image first. On success prepareDirect, prepareMemoryDataHandle and prepareFileDataHandle
 * end at WaitingForTransfer; on failure they leave Error and return false.
 */
#include "pixel_preparation.h"

#include "data/color_table.h"
#include "image_padding.h"
#include "pixel_conversion.h"
#include "slm_renderer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

struct TextureFormatOf {
    bgfx::TextureFormat::Enum format;
    uint32_t bytesPerPixel;
};

// Maps the four formats a texture takes unchanged. Any other format, GrayscaleDouble for one, gets
// 0 bytes per pixel, which allocateImage refuses.
TextureFormatOf textureFormatOf(int32_t format)
{
    switch (format) {
    case SLMData::Grayscale8:
        return {bgfx::TextureFormat::R8, 1};
    case SLMData::GrayscaleFloat:
        return {bgfx::TextureFormat::R32F, 4};
    case SLMData::RGB24:
        return {bgfx::TextureFormat::RGB8, 3};
    case SLMData::RGBA32:
        return {bgfx::TextureFormat::RGBA8, 4};
    default:
        return {bgfx::TextureFormat::Unknown, 0};
    }
}

// Grayscale8, RGB24 and RGBA32 always go up as they are. GrayscaleFloat does so only with float
// textures; otherwise it is wrapped to 8-bit levels.
bool takenAsItIs(int32_t format, const TextureSupport& textures)
{
    return format == SLMData::Grayscale8 || format == SLMData::RGB24 || format == SLMData::RGBA32 ||
           (format == SLMData::GrayscaleFloat && textures.floatTextures);
}

// Width, height, pitch and format are stored as one packed word, so a reader loads the four
// together.
void setSizeWord(SLMData& handle, int32_t width, int32_t height, int32_t pitch, int32_t format)
{
    handle.sizeWord.store(SLMData::packSize(
        SLMData::Size{uint16_t(width), uint16_t(height), uint16_t(pitch), uint16_t(format)}));
}

bool fail(SLMData& handle, SLMData::ErrorCode code)
{
    handle.setError(code);
    return false;
}

// The image as a view of `pixels`, or a fresh block for converted pixels when
// there are none; false with the handle in Error.
bool imageOrError(SLMDataBGFX& handle, const void* pixels, const PixelSource& source, int32_t format, int32_t pitch)
{
    // With null pixels allocateImage makes a fresh block; with pixels it only points at them,
    // since copy is false.
    const SLMData::ErrorCode allocated =
        allocateImage(handle, pixels, source.width, source.height, format, pitch, false);
    return allocated == SLMData::NoError || fail(handle, allocated);
}

// The image from an index image and a colour table; more than 256 colours
// cannot be held and leave the handle in Error.
bool prepareColorTableImage(SLMDataBGFX& handle, const PixelSource& source)
{
    handle.setState(SLMData::ProcessingData);
    // The index image holds one byte per pixel, so its pitch is the width.
    if (!imageOrError(handle, nullptr, source, SLMData::Grayscale8, source.width))
        return false;
    std::shared_ptr<SLMData::ColorTable> table;
    // buildColorTable writes each pixel's index into the image block and the colours into table.
    // On refusal the block is freed before the error is set.
    if (!buildColorTable(static_cast<const uint8_t*>(source.pixels), source.width, source.height, source.format,
                         source.pitch, static_cast<uint8_t*>(handle.image.data), source.width, table)) {
        freeImage(handle.image);
        return fail(handle, SLMData::ErrorUnsupportedFormat);
    }
    setSizeWord(handle, source.width, source.height, source.width, SLMData::Grayscale8);
    handle.setColorTable(std::move(table));
    // The source pixels are given back only once the index image holds everything, so nothing
    // reads them after this.
    handle.releasePixelMemoryOnce();
    return true;
}

bool prepareFloatImage(SLMDataBGFX& handle, const PixelSource& source)
{
    handle.setState(SLMData::ConvertingData);
    // The floats are packed at 4 bytes each, whatever the source pitch was.
    const int32_t pitch = 4 * source.width;
    if (!imageOrError(handle, nullptr, source, SLMData::GrayscaleFloat, pitch))
        return false;
    convertDoubleToFloat(static_cast<const uint8_t*>(source.pixels), source.pitch, source.width, source.height,
                         static_cast<float*>(handle.image.data));
    setSizeWord(handle, source.width, source.height, pitch, SLMData::GrayscaleFloat);
    handle.setState(SLMData::ProcessingData);
    handle.releasePixelMemoryOnce();
    return true;
}

bool prepareGray8Image(SLMDataBGFX& handle, const PixelSource& source)
{
    handle.setState(SLMData::ConvertingData);
    if (!imageOrError(handle, nullptr, source, SLMData::Grayscale8, source.width))
        return false;
    const auto* pixels = static_cast<const uint8_t*>(source.pixels);
    auto* levels = static_cast<uint8_t*>(handle.image.data);
    // The wrap is read once and used for every pixel. Double sources widen it to double, so the
    // division runs in double precision.
    const float wrap = handle.phaseWrap.load();
    if (source.format == SLMData::GrayscaleDouble)
        convertDoubleToGray8(pixels, source.pitch, source.width, source.height, double(wrap), levels);
    else
        convertFloatToGray8(pixels, source.pitch, source.width, source.height, wrap, levels);
    setSizeWord(handle, source.width, source.height, source.width, SLMData::Grayscale8);
    // The levels carry the wrap now.
    handle.setPhaseWrap(0.0f);
    handle.setState(SLMData::ProcessingData);
    handle.releasePixelMemoryOnce();
    return true;
}

// Pads a small image and hands the handle on to the render thread's upload.
bool finishImage(SLMDataBGFX& handle)
{
    // size() returns the word the preparation just stored, so the format tested is the prepared
    // one, not the source's.
    const bool grayscale8 = handle.size().format == SLMData::Grayscale8;
    // Any padImage failure becomes ErrorOutOfSystemMemory, with the unpadded image left in the
    // handle.
    if (needsPadding(handle.image.width, handle.image.height, grayscale8) &&
        !padImage(handle.image, handle.imagePitch, handle.imageBytesPerPixel))
        return fail(handle, SLMData::ErrorOutOfSystemMemory);
    handle.setState(SLMData::WaitingForTransfer);
    return true;
}

// Reaches the callback through loadFile's void* user argument, giving it the handle and the
// texture limits.
struct ImageFileTarget {
    SLMDataBGFX& handle;
    const TextureSupport& textures;
};

void onImageFileLoaded(const wchar_t*, SLMImageData* data, void* user)
{
    auto& target = *static_cast<ImageFileTarget*>(user);
    SLMDataBGFX& handle = target.handle;
    handle.setState(SLMData::ProcessingData);
    // A null image sets Error. prepareFileDataHandle checks that state after loadFile returns
    // Done.
    if (!data) {
        handle.setError(SLMData::ErrorInvalidData);
        return;
    }
    const PixelSource source{data->pixels, data->width, data->height, data->format, data->pitch};
    SLMData::ErrorCode code = checkPixelSource(source, target.textures);
    if (code == SLMData::NoError)
        code = allocateImage(handle, data->pixels, data->width, data->height, data->format, data->pitch, true);
    if (code != SLMData::NoError) {
        handle.setError(code);
        return;
    }
    setSizeWord(handle, data->width, data->height, data->pitch, data->format);
    // A table with no entries is not set.
    if (data->colorTable && data->colorTable->count > 0)
        handle.setColorTable(data->colorTable);
}

} // namespace

uint32_t largestSide(const TextureSupport& textures)
{
    // A maximum of 0 means the layer reports none, so MaxSide alone applies. Otherwise the smaller
    // limit wins: a layer limit of 8192 gives 8192.
    return textures.maximumSize > 0 ? std::min(textures.maximumSize, SLMData::MaxSide) : SLMData::MaxSide;
}

SLMData::ErrorCode checkPixelSource(const PixelSource& source, const TextureSupport& textures)
{
    // The order of the tests decides which error a source with several faults gets: format,
    // pixels, width, height, side limit, and pitch last.
    const int32_t bytesPerPixel = SLMData::formatBytesPerPixel(source.format);
    if (bytesPerPixel == 0)
        return SLMData::ErrorUnsupportedFormat;
    if (!source.pixels)
        return SLMData::ErrorInvalidData;
    if (source.width < 1)
        return SLMData::ErrorInvalidWidth;
    if (source.height < 1)
        return SLMData::ErrorInvalidHeight;
    const uint32_t limit = largestSide(textures);
    if (uint32_t(source.width) > limit || uint32_t(source.height) > limit)
        return SLMData::ErrorInvalidArgument;
    // Rows shorter than the pixels they hold would be read past their end.
    if (int64_t(source.pitch) < int64_t(source.width) * bytesPerPixel)
        return SLMData::ErrorInvalidData;
    return SLMData::NoError;
}

SLMData::ErrorCode allocateImage(SLMDataBGFX& handle, const void* source, int32_t width, int32_t height,
                                 int32_t format, int32_t pitch, bool copy)
{
    const TextureFormatOf texture = textureFormatOf(format);
    // A copy needs a source. A format outside the four texture formats, or an empty side, is
    // reported as unsupported.
    if ((!source && copy) || texture.bytesPerPixel == 0 || width < 1 || height < 1)
        return SLMData::ErrorUnsupportedFormat;
    const size_t row = size_t(width) * texture.bytesPerPixel;
    const size_t size = row * size_t(height);
    // image.size is 32-bit: 40000 x 40000 RGBA8 needs 6.4e9 bytes and is refused here.
    if (size > std::numeric_limits<uint32_t>::max())
        return SLMData::ErrorOutOfSystemMemory;

    // Any earlier image of the handle is freed at this point, even when the allocation below then
    // fails.
    freeImage(handle.image);
    ImageContainer image;
    // A negative pitch counts as 0, and a pitch below the packed row is raised to it: pitch 0 with
    // a 100-pixel RGB8 row gives 300.
    uint32_t imagePitch = uint32_t(std::max(size_t(std::max(pitch, 0)), row));
    // There are three cases. No source gives an empty block to fill; a source with copy gives a
    // block filled row by row; a source without copy is used in place, with no allocator set.
    if (!source || copy) {
        auto* block = static_cast<uint8_t*>(imageAllocator().allocate(size));
        if (!block)
            return SLMData::ErrorOutOfSystemMemory;
        if (copy) {
            const auto* rows = static_cast<const uint8_t*>(source);
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(block + size_t(y) * row, rows + size_t(y) * imagePitch, row);
            // The copied rows are packed, so the pitch becomes the row length.
            imagePitch = uint32_t(row);
        }
        image.allocator = &imageAllocator();
        image.data = block;
    } else {
        image.data = const_cast<void*>(source);
    }
    image.format = texture.format;
    image.size = uint32_t(size);
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.depth = 1;
    image.numLayers = 1;
    image.numMips = 1;
    handle.image = image;
    handle.imagePitch = imagePitch;
    handle.imageBytesPerPixel = texture.bytesPerPixel;
    return SLMData::NoError;
}

bool takesDirectPath(const PixelSource& source, uint32_t showFlags, const TextureSupport& textures)
{
    // Mirrors needsPadding: an image that would need padding cannot be used in place and takes the
    // other path.
    const bool large = source.width >= 64 && source.height >= 64;
    const bool aligned = source.format != SLMData::Grayscale8 || (source.width % 4 == 0 && source.height % 4 == 0);
    // Colour-table creation also forces the other path, since it rewrites the pixels as indices.
    return takenAsItIs(source.format, textures) && !(showFlags & SLMData::CreateColorTable) && large && aligned;
}

bool prepareDirect(SLMDataBGFX& handle, const PixelSource& source)
{
    // The source's own pitch is kept, because the image reads the caller's rows in place.
    if (!imageOrError(handle, source.pixels, source, source.format, source.pitch))
        return false;
    handle.setState(SLMData::WaitingForTransfer);
    return true;
}

bool prepareMemoryDataHandle(SLMDataBGFX& handle, const PixelSource& source, const TextureSupport& textures)
{
    // The state moves from WaitingForProcessing through ProcessingData or ConvertingData to
    // WaitingForTransfer.
    handle.setState(SLMData::WaitingForProcessing);
    const int32_t format = source.format;
    const bool indexable = format == SLMData::Grayscale8 || format == SLMData::RGB24 || format == SLMData::RGBA32;
    bool prepared;
    // The table is built only when the handle has none yet; a handle that already has one goes on
    // to the other branches.
    if (indexable && (handle.showFlags.load() & SLMData::CreateColorTable) && !handle.colorTable()) {
        prepared = prepareColorTableImage(handle, source);
    } else if (takenAsItIs(format, textures)) {
        handle.setState(SLMData::ProcessingData);
        prepared = imageOrError(handle, source.pixels, source, format, source.pitch);
    } else if (format == SLMData::GrayscaleDouble && textures.floatTextures) {
        // With float textures, doubles are narrowed to float. Without them, the next branch turns
        // doubles and floats into 8-bit levels through the phase wrap.
        prepared = prepareFloatImage(handle, source);
    } else if (format == SLMData::GrayscaleDouble || format == SLMData::GrayscaleFloat) {
        prepared = prepareGray8Image(handle, source);
    } else {
        prepared = fail(handle, SLMData::ErrorUnsupportedFormat);
    }
    // finishImage runs only after a successful branch, so a failed branch keeps its own error code
    // in the handle.
    return prepared && finishImage(handle);
}

bool prepareFileDataHandle(SLMRenderer& loader, SLMDataBGFX& handle, const TextureSupport& textures)
{
    handle.setState(SLMData::WaitingForProcessing);
    handle.setState(SLMData::LoadingFile);
    // The handlers take the name up to its first NUL: another file.
    if (handle.fileName.find(L'\0') != std::wstring::npos)
        return fail(handle, SLMData::ErrorFileNotFound);
    ImageFileTarget target{handle, textures};
    // The callback fills the handle through target. A result other than Done becomes the handle's
    // error code unchanged.
    const int32_t result = loader.loadFile(handle.fileName.c_str(), onImageFileLoaded, &target);
    if (result != SLMFileHandler::Done)
        return fail(handle, SLMData::ErrorCode(result));
    // The image was refused, or a handler answered Done without delivering one.
    if (handle.state.load() == SLMData::Error)
        return false;
    // A handler that answers Done without calling back leaves no image, and so no Error state
    // either.
    if (!handle.image.data)
        return fail(handle, SLMData::ErrorUnsupportedFileFormat);
    // File images are only padded here, never converted: allocateImage has already refused formats
    // that a texture cannot take unchanged.
    return finishImage(handle);
}
