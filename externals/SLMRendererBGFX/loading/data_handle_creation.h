#pragma once
// The renderer's three ways of creating data handles: from the client's
// memory, from an image file, and for a custom shader. Creation runs on the
// calling thread (the process loop thread); the handle reaches the render
// thread through the process-wide render command queue, which uploads it, or
// uploads and shows it when the show flags carry ShowAfterLoading.
//
// Every function leaves the new handle in `out` with one reference: an error
// handle (in no registry) when the arguments cannot make one, else a
// registered handle, which is in Error when its pixels could not be prepared
// or bound. Handles in Error are never queued.
//
// The pixels of queued uploads are bounded by the process's upload budget
// (data/upload_budget.h): creating waits for room; pixels larger than the
// whole budget wait until nothing else holds it. Pixels copied by the
// renderer come from the process's pixel block pool (data/pixel_block_pool.h).

#include "data/slm_data_ref.h"
#include "pixel_preparation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class SLMRenderer;

// What the renderer's graphics layer takes now: float textures as the
// renderer reports them, the maximum texture size from the graphics layer.
TextureSupport textureSupport(SLMRenderer& renderer);

// Memory mode 0 uses the pixels in place and returns only once they are no
// longer needed; 1 copies them; 2 uses them in place and hands them back
// once through `ownerCallback` (also when they are refused). Any other mode
// is kept as the pixel owner and nothing is handed back.
void createMemoryDataHandle(const TextureSupport& textures, SLMDataRef& out, void* pixels, int32_t width,
                            int32_t height, int32_t format, int32_t pitch, uint32_t showFlags, float phaseWrap,
                            int32_t canvas, uint32_t id, int32_t memoryMode, uint32_t time,
                            SLMData::PixelReleaseCallback ownerCallback, void* ownerUser);

// The file is read through the renderer's file handlers.
void createFileDataHandle(SLMRenderer& renderer, const TextureSupport& textures, SLMDataRef& out,
                          const std::wstring& fileName, uint32_t showFlags, float phaseWrap, int32_t canvas,
                          uint32_t id, uint32_t time);

// The data-function text of the custom shader stored at an index of 1-255;
// nullopt when none is stored there.
using CustomShaderText = std::function<std::optional<std::string>(uint8_t index)>;

// 25 for an index outside 1-255 or without a stored shader, 26 for a shader
// without data function, 22 for a width or height outside 1-65535. The
// handle is ReadyToRender at once; nothing is queued.
void createCustomShaderDataHandle(SLMDataRef& out, int32_t customShader, int32_t width, int32_t height,
                                  uint32_t showFlags, uint32_t id, uint32_t time, const CustomShaderText& shaderText);
