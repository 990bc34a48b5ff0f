#pragma once
// Preparing a data handle's pixels on the creating thread into the image that
// the render thread makes the texture from: used in place where the graphics
// layer takes them as they are, otherwise converted, turned into an index
// image with a colour table, and padded when small. The handle moves from
// Issued through WaitingForProcessing, LoadingFile or ConvertingData and
// ProcessingData to WaitingForTransfer, or into Error.

#include "data/slm_data_bgfx.h"
#include "slm_file_handler.h"

#include <cstdint>

class SLMRenderer;

// What the graphics layer takes.
struct TextureSupport {
    bool floatTextures = false;  // R32F textures
    uint32_t maximumSize = 0;    // widest and highest texture; 0 when not known
};

// Pixels as the caller hands them over: height rows `pitch` bytes apart.
struct PixelSource {
    const void* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = SLMData::Undefined;
    int32_t pitch = 0;
};

// The widest and highest image a handle may have: 65535, or less where the
// graphics layer's textures are smaller.
uint32_t largestSide(const TextureSupport& textures);

// 0 when the graphics layer can take such pixels: 8 for a format that is
// none, 5 without pixels, 6 and 7 for a width or height below 1, 22 for a
// side above 65535 or the maximum texture size, 5 for a pitch below one row.
SLMData::ErrorCode checkPixelSource(const PixelSource& source, const TextureSupport& textures);

// Fills the handle's image container for pixels of a texture format
// (Grayscale8, GrayscaleFloat, RGB24, RGBA32): with `copy`, or without
// source pixels, a block of the image allocator (copied rows follow each
// other without a gap); otherwise a view of the source rows, `pitch` bytes
// apart, which nothing frees. 8 for another format or a copy without source,
// 10 when the memory cannot be had.
SLMData::ErrorCode allocateImage(SLMDataBGFX& handle, const void* source, int32_t width, int32_t height,
                                 int32_t format, int32_t pitch, bool copy);

// Large pixels (64 or more each way, 8-bit ones also in multiples of 4) in a
// format the texture takes as it is, without a colour table to build, need
// no preparation: prepareDirect.
bool takesDirectPath(const PixelSource& source, uint32_t showFlags, const TextureSupport& textures);

// The image is a view of the pixels and the handle is WaitingForTransfer.
// False with the handle in Error.
bool prepareDirect(SLMDataBGFX& handle, const PixelSource& source);

// Prepares the source pixels of a memory handle; false with the handle in Error.
bool prepareMemoryDataHandle(SLMDataBGFX& handle, const PixelSource& source, const TextureSupport& textures);

// Reads the file handle's image through the loader's file handlers; false
// with the handle in Error (the handlers' code, or the image's own refusal).
bool prepareFileDataHandle(SLMRenderer& loader, SLMDataBGFX& handle, const TextureSupport& textures);

