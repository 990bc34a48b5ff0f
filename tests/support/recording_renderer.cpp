/*
 * Implements the recording renderer. Most overridden calls format their arguments into one text
 * line and append it through record(). Only the call list and the current canvases sit behind the
 * mutex; the public answer fields the test sets are read without it. Data handles come from the
 * BGFX data factories, built from a private copy of the caller's pixels or from the named file.
 * setCanvases and getCanvases share the stored canvas list, and reset() returns every answer and
 * record to its starting value.
 */
#include "recording_renderer.h"

#include "SLMRendererBGFX/data/slm_data_bgfx.h"

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <sstream>

// Joins the values with single spaces in the stream's default float format, e.g. {0.5f, 1.f} gives
// "0.5 1"; a count of 0 gives the empty string.
std::string listed(const float* values, int32_t count)
{
    std::ostringstream text;
    for (int32_t i = 0; i < count; ++i)
        text << (i ? " " : "") << values[i];
    return text.str();
}

namespace {

// Names a handle in recorded lines by its id, or "none" for an empty reference.
std::string handleId(const SLMDataRef& handle)
{
    return handle ? std::to_string(handle->id()) : "none";
}

} // namespace

// Restores each answer to the default its declaration gives and forgets recorded calls and current
// canvases, so one renderer can start again from a clean state.
void RecordingRenderer::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    openResult = true;
    initializeResult = Initialized;
    showResult = SLMData::NoError;
    canvasesAccepted = true;
    gpu = {};
    deferredMode = 0;
    deferredFallBack.clear();
    canvasNames.clear();
    overlaysAnswered = true;
    overlays.clear();
    desktopPixels.clear();
    desktopWidth = 0;
    desktopHeight = 0;
    calls_.clear();
    canvases_.clear();
}

// Returns a copy taken under the lock, so the caller can go through it while other threads keep
// recording.
std::vector<std::string> RecordingRenderer::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void RecordingRenderer::setCurrentCanvases(std::vector<SLMCanvasInfo> canvases)
{
    std::lock_guard<std::mutex> lock(mutex_);
    canvases_ = std::move(canvases);
}

// The single place lines are appended; callers format their line first, so the lock is held only
// for the push.
void RecordingRenderer::record(std::string call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
}

// Logs the geometry, then adopts x, y, width and height as the screen rect only when openResult
// reports success; e.g. open(1920, 0, 1920, 1080, ...) logs "open 1920,0 1920x1080 render ..." and
// the visible flag as 1 or 0.
bool RecordingRenderer::open(int32_t x, int32_t y, int32_t width, int32_t height, int32_t renderWidth,
                             int32_t renderHeight, bool visible)
{
    std::ostringstream call;
    call << "open " << x << "," << y << " " << width << "x" << height << " render " << renderWidth << "x"
         << renderHeight << " visible " << visible;
    record(call.str());
    if (openResult)
        setScreenRect(ScreenRect{x, y, width, height});
    return openResult;
}

// The release callback and its user pointer go unused: the handle gets its own copy of the pixels,
// marked HandleOwnsPixels. canvas and memoryMode are only logged.
void RecordingRenderer::createDataHandle(SLMDataRef& out, void* pixels, int32_t width, int32_t height,
                                         int32_t format, int32_t pitch, uint32_t showFlags, float phaseWrap,
                                         int32_t canvas, uint32_t id, int32_t memoryMode, uint32_t time,
                                         SLMData::PixelReleaseCallback, void*)
{
    std::ostringstream call;
    call << "createDataHandle " << id << " " << width << "x" << height << " format " << format << " pitch " << pitch
         << " flags 0x" << std::hex << showFlags << std::dec << " wrap " << phaseWrap << " canvas " << canvas
         << " mode " << memoryMode << " time " << time;
    record(call.str());
    // An unsupported format is still logged but yields an error handle, and no pixels are copied.
    if (getFormatSupport(format) == NotSupported) {
        out = SLMDataBGFX::createError(SLMData::ErrorUnsupportedFormat);
        return;
    }
    // Copies height × pitch bytes, e.g. 1080 rows at pitch 5760 is 6,220,800 bytes; when that is
    // zero, malloc is still asked for one byte and no copy is made.
    const size_t bytes = size_t(height) * size_t(pitch);
    SLMDataBGFX::MemoryPixels source;
    source.pixels = std::malloc(bytes ? bytes : 1);
    if (bytes)
        std::memcpy(source.pixels, pixels, bytes);
    source.width = width;
    source.height = height;
    source.format = static_cast<SLMData::Format>(format);
    source.pitch = pitch;
    source.pixelOwner = SLMData::HandleOwnsPixels;
    out = SLMDataBGFX::createFromMemory(source, id, phaseWrap, showFlags, time);
}

void RecordingRenderer::createDataHandleFromFile(SLMDataRef& out, const std::wstring& fileName, uint32_t showFlags,
                                                 float phaseWrap, int32_t canvas, uint32_t id, uint32_t time)
{
    std::ostringstream call;
    // Each wide character is converted to char only for the log line; the handle itself is created
    // from the original wide name.
    call << "createDataHandleFromFile " << id << " " << std::string(fileName.begin(), fileName.end()) << " flags 0x"
         << std::hex << showFlags << std::dec << " wrap " << phaseWrap << " canvas " << canvas << " time " << time;
    record(call.str());
    out = SLMDataBGFX::createFromFile(fileName, id, phaseWrap, showFlags, time);
}

void RecordingRenderer::close()
{
    record("close");
}

// Not logged; it only wraps the code in an error handle.
void RecordingRenderer::createErrorHandle(SLMDataRef& out, SLMData::ErrorCode code)
{
    out = SLMDataBGFX::createError(code);
}

// Logs the kind and answers initializeResult; the adapter description is not read.
int32_t RecordingRenderer::initializeRenderer(int32_t kind, const RendererAdapterInfo&)
{
    record("initializeRenderer " + std::to_string(kind));
    return initializeResult;
}

// Not logged; the shader number is narrowed to uint8_t for the factory, so values above 255 wrap.
void RecordingRenderer::createShaderDataHandle(SLMDataRef& out, int32_t customShader, int32_t width, int32_t height,
                                               uint32_t showFlags, uint32_t id, uint32_t time)
{
    out = SLMDataBGFX::createForShader(static_cast<uint8_t>(customShader), width, height, showFlags, id, time);
}

// Both overloads log the id of the waiter's data and answer showResult; this one adds the flags in
// hex, so a line containing "flags" tells which overload ran.
SLMData::ErrorCode RecordingRenderer::showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, uint32_t showFlags,
                                                     bool force)
{
    std::ostringstream call;
    call << "showDataHandle " << handleId(waiter.data) << " canvas " << canvas << " flags 0x" << std::hex
         << showFlags << std::dec << " force " << force;
    record(call.str());
    return showResult;
}

SLMData::ErrorCode RecordingRenderer::showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, bool force)
{
    std::ostringstream call;
    call << "showDataHandle " << handleId(waiter.data) << " canvas " << canvas << " force " << force;
    record(call.str());
    return showResult;
}

bool RecordingRenderer::repaint(int32_t canvas)
{
    record("repaint " + std::to_string(canvas));
    return true;
}

// Each canvas is written as id:x,y,width,height,flags; e.g. canvas 0 at 0,0 sized 1920x1080 with
// flags 0 and replace true logs "setCanvases 0:0,0,1920,1080,0 replace 1".
bool RecordingRenderer::setCanvases(const SLMCanvasInfo* canvases, int32_t count, bool replace)
{
    std::ostringstream call;
    call << "setCanvases";
    for (int32_t i = 0; i < count; ++i) {
        const SLMCanvasInfo& c = canvases[i];
        call << " " << c.id << ":" << c.x << "," << c.y << "," << c.width << "," << c.height << "," << c.flags;
    }
    call << " replace " << replace;
    record(call.str());
    // When accepted, the stored list is replaced whatever the replace flag says; when refused,
    // getCanvases keeps reporting the earlier list.
    if (canvasesAccepted)
        setCurrentCanvases(std::vector<SLMCanvasInfo>(canvases, canvases + count));
    return canvasesAccepted;
}

// Always succeeds, copying what setCanvases or setCurrentCanvases stored last, or nothing after
// reset.
bool RecordingRenderer::getCanvases(std::vector<SLMCanvasInfo>& canvases)
{
    std::lock_guard<std::mutex> lock(mutex_);
    canvases = canvases_;
    return true;
}

// Fills each slot with its 1-based index, whatever the canvas: slot 0 holds 1, slot 1 holds 2, and
// so on.
bool RecordingRenderer::getZernikeValues(int32_t, ZernikeValues& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i + 1);
    return true;
}

bool RecordingRenderer::setZernikeValues(int32_t canvas, const float* values, int32_t count)
{
    record("setZernikeValues " + std::to_string(canvas) + " [" + listed(values, count) + "]");
    return true;
}

bool RecordingRenderer::setColorMatrix(int32_t canvas, int32_t target, const float* values, int32_t kind)
{
    // kind is used as the number of floats listed, so a kind of 9 logs nine values.
    record("setColorMatrix " + std::to_string(canvas) + " target " + std::to_string(target) + " [" +
           listed(values, kind) + "]");
    return true;
}

bool RecordingRenderer::setOverlayFunction(const OverlayFunctionDesc& overlay)
{
    std::ostringstream call;
    // An absent function is written as none and a present one in double quotes; exactly four
    // weights are listed, and the mask is cast to int so it prints as a number.
    call << "setOverlayFunction " << overlay.id << " " << (overlay.function ? "\"" + *overlay.function + "\"" : "none")
         << " " << overlay.x << "," << overlay.y << "," << overlay.width << "," << overlay.height << " ["
         << listed(overlay.weights.data(), 4) << "] mode " << overlay.mode << " mask " << int(overlay.targetMask);
    record(call.str());
    return true;
}

bool RecordingRenderer::removeOverlayFunction(int32_t id)
{
    record("removeOverlayFunction " + std::to_string(id));
    return true;
}

bool RecordingRenderer::setOverlayFunctionData(int32_t id, const SLMDataRef& handle, const float* matrix)
{
    record("setOverlayFunctionData " + std::to_string(id) + " handle " + handleId(handle) + " " +
           (matrix ? "[" + listed(matrix, 16) + "]" : "none"));
    return true;
}

std::string described(const PreviewSettings& settings)
{
    std::ostringstream text;
    // clearColor is written as eight zero-padded hex digits, scale, scroll and canvas in decimal,
    // then flags in hex again; canvas is cast to int so it prints as a number.
    text << "clear 0x" << std::hex << std::setw(8) << std::setfill('0') << settings.clearColor << std::dec
         << " scale " << settings.scale << " scroll " << settings.scrollX << "," << settings.scrollY << " canvas "
         << int(settings.canvas) << " flags 0x" << std::hex << settings.flags;
    return text.str();
}

// The request is logged whatever happens next.
bool RecordingRenderer::grabData(GrabDataRequest& request)
{
    record("grabData target " + std::to_string(request.target) + " format " + std::to_string(request.format) +
           " size " + std::to_string(request.bufferSize));
    // Succeeds only for a desktop capture in RGB24 into a buffer at least as large as
    // desktopPixels; e.g. 4x2 pixels need 24 bytes, so a 23-byte buffer fails. Width and height
    // are reported from the stored values.
    if (request.target != GrabDataRequest::DesktopCapture || request.format != SLMData::RGB24 || !request.buffer ||
        request.bufferSize < desktopPixels.size())
        return false;
    std::memcpy(request.buffer, desktopPixels.data(), desktopPixels.size());
    request.width = desktopWidth;
    request.height = desktopHeight;
    return true;
}

// Adds or overwrites entries in the caller's map without clearing it, so the caller's other names
// stay.
void RecordingRenderer::getCanvasNames(std::map<int32_t, std::string>& names)
{
    for (const auto& [id, name] : canvasNames)
        names[id] = name;
}

// With deferredFallBack {2: 1}, asking for 2 stores and answers 1, while asking for 3 stores and
// answers 3; getDeferredMode then reports the stored mode.
int32_t RecordingRenderer::setDeferredMode(int32_t mode)
{
    record("setDeferredMode " + std::to_string(mode));
    const auto fallBack = deferredFallBack.find(mode);
    deferredMode = fallBack == deferredFallBack.end() ? mode : fallBack->second;
    return deferredMode;
}

bool RecordingRenderer::setWireframe(bool on)
{
    record("setWireframe " + std::to_string(on));
    return true;
}

// When overlaysAnswered is false, the caller's vector is left untouched and false is returned.
bool RecordingRenderer::getOverlayFunctions(std::vector<OverlayFunctionDesc>& out)
{
    if (overlaysAnswered)
        out = overlays;
    return overlaysAnswered;
}

bool RecordingRenderer::createPreviewWindow(NativeWindowHandle parent, int32_t x, int32_t y, int32_t width,
                                            int32_t height)
{
    std::ostringstream call;
    call << "createPreviewWindow " << (parent ? "window" : "none") << " " << x << "," << y << " " << width << "x"
         << height;
    record(call.str());
    return true;
}

bool RecordingRenderer::destroyPreviewWindow()
{
    record("destroyPreviewWindow");
    return true;
}

bool RecordingRenderer::setPreviewRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    std::ostringstream call;
    call << "setPreviewRect " << x << "," << y << " " << width << "x" << height;
    record(call.str());
    return true;
}

bool RecordingRenderer::setPreviewSettings(const PreviewSettings* settings)
{
    record("setPreviewSettings " + described(*settings));
    return true;
}

bool RecordingRenderer::setPreviewVisible(bool visible)
{
    record("setPreviewVisible " + std::to_string(visible));
    return true;
}

// The time bound is ignored; the call is only logged and succeeds.
bool RecordingRenderer::presentSlmWindow(std::chrono::milliseconds)
{
    record("presentSlmWindow");
    return true;
}

void RecordingRenderer::endShows()
{
    record("endShows");
}
