/*
 * Implements what every back end shares: format support, the ordered list of owned file handlers,
 * and the SLM screen rectangle guarded by its own mutex. It also provides the SLMRenderer3D forms
 * that fill in canvas 0, every canvas or a vector, each passing on to the pure virtual overload a
 * back end supplies.
 */
#include "slm_renderer.h"

#include <bgfx/bgfx.h>

#include <algorithm>

int32_t SLMRenderer::getFormatSupport(int32_t format)
{
    switch (format) {
    case SLMData::Grayscale8:
    case SLMData::RGB24:
    case SLMData::RGBA32:
        return Native;
    case SLMData::GrayscaleFloat:
        // R32F counts as native only when the graphics layer reports it can sample it as a 2D
        // texture.
        return (bgfx::getCaps()->formats[bgfx::TextureFormat::R32F] & BGFX_CAPS_FORMAT_TEXTURE_2D) != 0
                   ? Native
                   : ByConversion;
    case SLMData::GrayscaleDouble:
        return ByConversion;
    default:
        return NotSupported;
    }
}

SLMRenderer::~SLMRenderer() = default;

void SLMRenderer::addFileHandler(SLMFileHandler* handler, int32_t index)
{
    if (!handler)
        return;
    const auto count = static_cast<int64_t>(fileHandlers_.size());
    // An index of -1, or one equal to or past the size, appends. For example, with 2 handlers,
    // index 0 inserts first and index 2 appends.
    const auto at = index < 0 || index >= count ? fileHandlers_.end() : fileHandlers_.begin() + index;
    fileHandlers_.emplace(at, handler);
}

int32_t SLMRenderer::loadFile(const wchar_t* fileName, SLMFileHandler::LoadCallback callback, void* user)
{
    for (const auto& handler : fileHandlers_) {
        const int32_t result = handler->load(fileName, callback, user);
        // Any answer other than NotAnImage, Done or an error alike, ends the search. This is how a
        // handler that recognises the file but fails on it keeps later handlers from trying.
        if (result != SLMFileHandler::NotAnImage)
            return result;
    }
    return SLMFileHandler::NotAnImage;
}

SLMRenderer::ScreenRect SLMRenderer::screenRect() const
{
    std::lock_guard<std::mutex> lock(screenRectMutex_);
    return screenRect_;
}

void SLMRenderer::setScreenRect(const ScreenRect& rect)
{
    std::lock_guard<std::mutex> lock(screenRectMutex_);
    screenRect_ = rect;
}

int32_t SLMRenderer3D::initialize(int32_t kind, const RendererAdapterInfo& adapter)
{
    rendererKind_ = kind;
    // The kind is stored before the check, so rendererKind reports even a refused kind.
    if (!isRendererSupported(kind))
        return KindNotSupported;
    return initializeRenderer(kind, adapter);
}

SLMData::ErrorCode SLMRenderer3D::showDataHandle(SLMDataStateWaiter& waiter, uint32_t showFlags)
{
    return showDataHandle(0, waiter, showFlags, false);
}

SLMData::ErrorCode SLMRenderer3D::showDataHandle(SLMDataStateWaiter& waiter)
{
    return showDataHandle(0, waiter, false);
}

bool SLMRenderer3D::repaint()
{
    return repaint(0);
}

bool SLMRenderer3D::isRendererSupported(int32_t kind)
{
    return kind == Direct3D11 || kind == Direct3D12 || kind == OpenGL || kind == Vulkan;
}

bool SLMRenderer3D::getZernikeValues(int32_t canvas, std::vector<float>& values)
{
    values.resize(ZernikeValueCount);
    // The array is value-initialised to zeros. A failed get therefore still fills the vector with
    // 15 zeros while returning false.
    ZernikeValues array{};
    const bool got = getZernikeValues(canvas, array);
    std::copy(array.begin(), array.end(), values.begin());
    return got;
}

bool SLMRenderer3D::setZernikeValues(int32_t canvas, const std::vector<float>& values)
{
    // The count is the vector's size, so the overload that takes a pointer decides what to do with
    // a size other than 15.
    return setZernikeValues(canvas, values.data(), static_cast<int32_t>(values.size()));
}

bool SLMRenderer3D::captureWithRenderDoc()
{
    return false;
}
