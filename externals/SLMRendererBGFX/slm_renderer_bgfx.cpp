/*
 * SLMRendererBGFX forwards almost every operation to Impl, which owns the native SLM window and
 * the render thread (SLMThreadRender). Requests that need the render thread go as RenderCommands
 * carrying a promise, and the caller blocks on its future. initializeRenderer has to run first: it
 * creates the window and starts the thread once. Until the thread's start-up has succeeded, shows
 * answer ErrorDisplayFailed and queries answer false. A separate repaint thread asks for a repaint
 * of every canvas each kRepaintInterval. The GPU facts arrive from FramePasses through a callback
 * and are read under their own mutex.
 */
#include "slm_renderer_bgfx.h"

#include "data/canvas_binding.h"
#include "data/released_data_handles.h"
#include "data/render_command_queue.h"
#include "data/show_data_handles_payload.h"
#include "data/slm_data_bgfx.h"
#include "loading/data_handle_creation.h"
#include "materials/sprite_frame_materials.h"
#include "process/support/log.h"
#include "thread/desktop_grab.h"
#include "thread/frame_passes.h"
#include "thread/slm_thread_render.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How long a show waits for its handle to be ready, and showDataHandles for
// each handle to become visible.
constexpr auto kHandleWait = 10000ms;
// How long initialisation waits for the render thread to start the
// graphics layer; a layer that takes longer counts as not started.
constexpr auto kStartUpWait = 60s;

// The size the hidden window is made with and the graphics layer is first initialised at, before
// open places and sizes the window.
constexpr NativeRect kStartWindow{0, 0, 640, 480};
// Frames wait for vertical sync, and the layer flushes and flips right after each render.
constexpr uint32_t kResetFlags = BGFX_RESET_VSYNC | BGFX_RESET_FLUSH_AFTER_RENDER | BGFX_RESET_FLIP_AFTER_RENDER;

bgfx::RendererType::Enum rendererType(int32_t kind)
{
    switch (kind) {
    case SLMRenderer3D::Direct3D11: return bgfx::RendererType::Direct3D11;
    case SLMRenderer3D::Direct3D12: return bgfx::RendererType::Direct3D12;
    case SLMRenderer3D::OpenGLES: return bgfx::RendererType::OpenGLES;
    case SLMRenderer3D::Vulkan: return bgfx::RendererType::Vulkan;
    case SLMRenderer3D::Metal: return bgfx::RendererType::Metal;
    // Any other kind, NoKind included, maps to OpenGL.
    default: return bgfx::RendererType::OpenGL;
    }
}

// The adapter as the layer takes it: a vendor keyword as its PCI id, any
// other text as the description (UTF-16, cut to fit).
void setAdapter(bgfx::Init& init, const RendererAdapterInfo& adapter)
{
    // The LUID is always passed on. A null description leaves only the LUID to pick the adapter.
    init.adapterLuidLow = adapter.luidLowPart;
    init.adapterLuidHigh = adapter.luidHighPart;
    if (!adapter.description)
        return;
    const std::wstring text = adapter.description;
    // The keywords match only exactly and in lower case; "NVIDIA" would go on as a description
    // instead.
    if (text == L"nvidia")
        init.vendorId = BGFX_PCI_ID_NVIDIA;
    else if (text == L"amd")
        init.vendorId = BGFX_PCI_ID_AMD;
    else if (text == L"intel")
        init.vendorId = BGFX_PCI_ID_INTEL;
    // A matched keyword returns here, leaving the description empty. Only unmatched text is
    // copied.
    if (init.vendorId != BGFX_PCI_ID_NONE)
        return;
    // One unit of the array is kept back for the terminator.
    const size_t room = sizeof init.adapterDescription / sizeof init.adapterDescription[0] - 1;
    size_t used = 0;
    for (const wchar_t each : text) {
        const auto code = uint32_t(each);
        // A wide character above 0xFFFF becomes a surrogate pair. For example, U+1F600 gives
        // 0x1F600 - 0x10000 = 0xF600, so the high unit is 0xD800 + 0x3D = 0xD83D and the low unit
        // is 0xDC00 + 0x200 = 0xDE00.
        const size_t units = code > 0xFFFF ? 2 : 1;
        // A pair that would only half fit is left out whole, so the cut never leaves a lone high
        // surrogate.
        if (used + units > room)
            break;
        if (units == 2) {
            init.adapterDescription[used++] = char16_t(0xD800 + ((code - 0x10000) >> 10));
            init.adapterDescription[used++] = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            init.adapterDescription[used++] = char16_t(code);
        }
    }
}

// Unbinds a handle from the canvas a show bound it to.
void unbind(SLMData& handle, int32_t canvas)
{
    // The exchange resets the handle only when it is still bound to this canvas. A handle that has
    // since been bound elsewhere is left alone.
    auto bound = uint8_t(canvas);
    handle.canvas.compare_exchange_strong(bound, SLMData::NoCanvas);
}

} // namespace

// Owns the SLM window and the render thread; every operation of the
// renderer that needs either runs here.
class SLMRendererBGFX::Impl {
public:
    Impl(SLMRendererBGFX& renderer, const FrameMaterials& materials)
        : renderer(renderer), thread(materials.factory, [this, materials](SLMThreadRender& owner) {
              auto made = std::make_unique<FramePasses>(owner, materials,
                                                        [this](const GpuFacts& facts) { setGpuFacts(facts); });
              passes = made.get();
              return made;
          })
    {
    }

    ~Impl()
    {
        // This is read before the join because whether the loop ever ran decides who deletes the
        // released handles.
        const bool rendered = renderThreadStarted();
        thread.stopAndJoin();
        // Handles released while no render thread ran have no textures, and
        // nobody else deletes them.
        if (!rendered)
            deleteReleasedDataHandles();
        // The window is destroyed last, after the render thread that draws into it has stopped.
        std::lock_guard<std::mutex> lock(windowMutex);
        destroyNativeWindow(slmWindow);
    }

    // The render thread's loop runs, or ran: commands queued now are taken
    // or answered. Before it has started they would wait for nobody.
    bool renderThreadStarted() const { return thread.initResult() == SLMThreadRender::InitDone; }

    int32_t initializeRenderer(int32_t kind, const RendererAdapterInfo& adapter);
    bool open(const NativeRect& screen, int32_t renderWidth, int32_t renderHeight, bool visible);
    void close();
    SLMData::ErrorCode bindDataHandle(int32_t canvas, const SLMDataRef& handle, bool force);
    // Binds the handle once it is ready and queues its show.
    SLMData::ErrorCode show(int32_t canvas, SLMDataStateWaiter& waiter);
    SLMData::ErrorCode showDataHandles(const SLMCanvasBinding* bindings, int32_t count, bool force);
    bool getShownDataHandle(int32_t canvas, SLMDataRef& out);
    bool readBack(GrabDataRequest& request);
    SLMData::ErrorCode getCustomShaderError(const SLMDataRef& handle, CustomShaderError& out);
    void setGpuFacts(const GpuFacts& facts);
    GpuFacts facts() const;

    SLMRendererBGFX& renderer;
    std::mutex windowMutex;
    NativeWindow slmWindow; // hold windowMutex
    mutable std::mutex factsMutex;
    GpuFacts gpuFacts; // hold factsMutex
    // Made by the render thread's constructor, so declared before it.
    FramePasses* passes = nullptr;
    SLMThreadRender thread;
};

void SLMRendererBGFX::Impl::setGpuFacts(const GpuFacts& facts)
{
    {
        std::lock_guard<std::mutex> lock(factsMutex);
        gpuFacts = facts;
    }
    if (!debug_logging)
        return;
    log_entry(log_level::information).append(L"GPU Vendor: ").append(facts.gpuVendor);
    log_entry(log_level::information).append(L"GPU Name: ").append(facts.gpuName);
    log_entry(log_level::information).append(L"Graphics API: ").append(facts.apiName);
    log_entry(log_level::information).append(L"API Version: ").append(facts.apiVersionText);
    log_entry(log_level::information).append(L"Driver: ").append(facts.driverVersion);
}

GpuFacts SLMRendererBGFX::Impl::facts() const
{
    std::lock_guard<std::mutex> lock(factsMutex);
    return gpuFacts;
}

int32_t SLMRendererBGFX::Impl::initializeRenderer(int32_t kind, const RendererAdapterInfo& adapter)
{
    // A joinable thread means an earlier call started it. A later call never restarts it and
    // answers by whether that start succeeded.
    if (thread.joinable())
        // Initialised once: the render thread keeps what it started with.
        return renderThreadStarted() ? Initialized : NoContext;
    {
        std::lock_guard<std::mutex> lock(windowMutex);
        // The window is made, or reused, before the kind test, so a direct call with NoKind still
        // leaves a hidden window behind.
        if (!slmWindow.handle && !createNativeWindow(slmWindow, kStartWindow, false, nullptr))
            return NoWindow;
    }
    if (kind == NoKind)
        return KindNotSupported;

    bgfx::Init init;
    init.type = rendererType(kind);
    setAdapter(init, adapter);
    // The native display and window handles the layer draws into. The window handle stays null
    // when none was made, but that case has already returned NoWindow.
    init.platformData.ndt = nativeWindowDisplay();
    init.platformData.nwh = slmWindow.handle;
    init.resolution.format = bgfx::TextureFormat::RGBA8;
    init.resolution.width = uint32_t(kStartWindow.width);
    init.resolution.height = uint32_t(kStartWindow.height);
    init.resolution.reset = kResetFlags;
    // A single back buffer, together with the flush and flip after render in kResetFlags.
    init.resolution.numBackBuffers = 1;
    init.log = log_line;
    {
        std::lock_guard<std::mutex> lock(windowMutex);
        // The window is shown before the thread starts, so the layer initialises against a visible
        // window.
        showNativeWindow(slmWindow);
    }

    // The initialisation has to be handed over before start, since the thread reads it when it
    // begins.
    thread.setInitialization(init, kind);
    thread.start(quorvel::threadex::normal, "render");
    // A failure, or no answer within 60 s, answers NoContext. The thread is still joinable
    // afterwards, so every later call answers through the first test.
    if (thread.waitForInitResult(kStartUpWait) != SLMThreadRender::InitDone)
        return NoContext;
    // The first frame is queued right away, so the window is drawn without waiting for a show.
    thread.queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
    return Initialized;
}

bool SLMRendererBGFX::Impl::open(const NativeRect& screen, int32_t renderWidth, int32_t renderHeight, bool visible)
{
    // The focused window is saved and given focus again, so placing the SLM window does not take
    // focus from where it was.
    const NativeWindowHandle focus = nativeFocusWindow();
    {
        std::lock_guard<std::mutex> lock(windowMutex);
        // Before initializeRenderer there is no window. open still answers true and records the
        // size and the shown flag for the render thread.
        if (slmWindow.handle)
            placeNativeWindow(slmWindow, screen, visible);
    }
    // This tells the render thread whether the SLM window is to be drawn; close clears it.
    thread.slmWindowShown.store(visible ? 1 : 0);
    thread.setSlmWindowSize(renderWidth, renderHeight);
    setNativeFocusWindow(focus);
    return true;
}

void SLMRendererBGFX::Impl::close()
{
    std::lock_guard<std::mutex> lock(windowMutex);
    // Closing a window that is not shown does nothing.
    if (!slmWindow.shown)
        return;
    thread.slmWindowShown.store(0);
    hideNativeWindow(slmWindow);
}

SLMData::ErrorCode SLMRendererBGFX::Impl::bindDataHandle(int32_t canvas, const SLMDataRef& handle, bool)
{
    // The unsigned cast turns a negative canvas into a huge value, so -1 is refused along with
    // every canvas from CanvasLimit up.
    if (uint32_t(canvas) >= SLMData::CanvasLimit)
        return SLMData::ErrorCanvasNotFound;
    if (!handle)
        return SLMData::ErrorInvalidHandle;
    // With force the holding canvas would be asked to let the handle go;
    // canvases never do, so force changes nothing.
    return bindDataHandleToCanvas(*handle, canvas);
}

SLMData::ErrorCode SLMRendererBGFX::Impl::show(int32_t canvas, SLMDataStateWaiter& waiter)
{
    // Both callers have already checked `waiter.data` for null.
    SLMData& handle = *waiter.data;
    if (handle.state.load() < SLMData::ReadyToRender) {
        // A time-out does not stop the show: the handle is queued as it is.
        handle.waitForState(SLMData::ReadyToRender, kHandleWait);
        // Only the Error state ends the show here. A handle still short of ReadyToRender after 10
        // s is bound and queued anyway.
        if (handle.state.load() == SLMData::Error)
            return SLMData::ErrorCode(handle.errorCode.load());
    }
    // A reference is held here so that the handle stays alive while it is bound.
    const SLMDataRef held = waiter.data;
    const SLMData::ErrorCode bound = bindDataHandle(canvas, held, false);
    if (bound != SLMData::NoError)
        return bound;
    // The future is taken before queueing, so the render thread's answer cannot arrive before
    // anyone listens for it.
    std::future<SLMData::ErrorCode> answer = waiter.promise.get_future();
    // Without a running loop, or when the queue refuses the command, nobody would answer. The
    // binding made above is undone so the canvas does not keep a show that never ran.
    if (!renderThreadStarted() || !thread.queueCommand(RenderCommand{&waiter, RenderCommand::ShowDataHandle})) {
        unbind(handle, canvas);
        return SLMData::ErrorDisplayFailed;
    }
    // Every queued show is answered: by its canvas, by the canvas's removal,
    // or by the render thread's end.
    return answer.get();
}

SLMData::ErrorCode SLMRendererBGFX::Impl::showDataHandles(const SLMCanvasBinding* bindings, int32_t count, bool force)
{
    // A count of zero or less shows nothing and succeeds.
    if (count <= 0)
        return SLMData::NoError;
    if (!bindings)
        return SLMData::ErrorInvalidHandle;
    const SLMCanvasBinding* const end = bindings + count;
    // Every handle is checked before any is bound, so a null entry anywhere refuses the whole list
    // without binding the others.
    if (std::any_of(bindings, end, [](const SLMCanvasBinding& each) { return !each.handle; }))
        return SLMData::ErrorInvalidHandle;
    int32_t highest = SLMData::NoError;
    // Every binding is attempted even after one fails, and the highest code wins. For example,
    // NoError, then ErrorCanvasNotFound, then NoError returns ErrorCanvasNotFound.
    for (const SLMCanvasBinding* each = bindings; each != end; ++each)
        highest = std::max<int32_t>(highest, bindDataHandle(each->canvas, each->handle, force));
    if (highest != SLMData::NoError)
        return SLMData::ErrorCode(highest);

    // One command carries all the handles, so they are queued together as a single show.
    RenderCommand command = makeShowDataHandlesCommand(count);
    if (!command.payload)
        return SLMData::ErrorOutOfSystemMemory;
    for (int32_t i = 0; i < count; ++i)
        setShowDataHandlesEntry(command, i, bindings[i].handle);
    if (!renderThreadStarted() || !thread.queueCommand(command)) {
        std::vector<SLMDataRef> handles;
        // The handles are taken back out of the payload into `handles`, which releases them at the
        // end of this block instead of on the render thread.
        takeShowDataHandles(command.payload, handles);
        for (const SLMCanvasBinding* each = bindings; each != end; ++each)
            unbind(*each->handle, each->canvas);
        return SLMData::ErrorDisplayFailed;
    }
    // The worst of all waits: a handle that failed is not hidden by one
    // after it that made it.
    for (const SLMCanvasBinding* each = bindings; each != end; ++each) {
        // Each handle may wait up to 10 s, so a list of n handles can block for up to n times
        // that.
        each->handle->waitForState(SLMData::Visible, kHandleWait);
        // The highest error code is kept, so one failed handle decides the answer even when later
        // ones succeed.
        highest = std::max<int32_t>(highest, each->handle->errorCode.load());
    }
    return SLMData::ErrorCode(highest);
}

bool SLMRendererBGFX::Impl::getShownDataHandle(int32_t canvas, SLMDataRef& out)
{
    SLMThreadRender::ShownDataHandleQuery query;
    query.canvas = canvas;
    // As in show, the future is taken before the query is queued.
    std::future<SLMData*> answer = query.promise.get_future();
    if (!renderThreadStarted() || !thread.queueCommand(RenderCommand{&query, RenderCommand::GetShownDataHandle}))
        return false;
    SLMData* shown = answer.get();
    if (!shown)
        return false;
    // adopt wraps the pointer the render thread answered with into the caller's reference.
    out = SLMDataRef::adopt(shown);
    return true;
}

bool SLMRendererBGFX::Impl::readBack(GrabDataRequest& request)
{
    SLMThreadRender::GrabDataCommand grab;
    // The request is copied into the command. Only its width and height are written back, and a
    // result under 1 x 1 counts as failure.
    grab.request = request;
    std::future<SLMThreadRender::GrabDataResponse> answer = grab.promise.get_future();
    if (!renderThreadStarted() || !thread.queueCommand(RenderCommand{&grab, RenderCommand::GrabData}))
        return false;
    const SLMThreadRender::GrabDataResponse response = answer.get();
    request.width = response.width;
    request.height = response.height;
    return response.width >= 1 && response.height >= 1;
}

SLMData::ErrorCode SLMRendererBGFX::Impl::getCustomShaderError(const SLMDataRef& handle, CustomShaderError& out)
{
    if (!handle)
        return SLMData::ErrorInvalidHandle;
    // Custom shader 0 means the handle was not made from a custom shader. A handle whose index has
    // no shader set gets the same answer.
    if (handle->customShader == 0 || !thread.customShader(handle->customShader))
        return SLMData::ErrorCustomShaderNotFound;
    MaterialMap::BuildState state;
    {
        // The key reads the canvas and its overlays, which the render thread
        // changes only under these mutexes.
        std::lock_guard<std::mutex> canvasLock(thread.canvases.mutex());
        SLMCanvas* canvas = thread.canvases.find(handle->canvas.load());
        // With no canvas for the handle, or no frame passes yet, there is nothing to report, and
        // the answer is NoError with `out` left untouched.
        if (!canvas || !passes)
            return SLMData::NoError;
        // Taken after the canvas mutex; both are held while the material key is computed and its
        // state is read.
        std::lock_guard<std::mutex> overlayLock(thread.overlays.mutex());
        const MaterialKey key = passes->slmMaterialKey(*canvas, static_cast<SLMDataBGFX&>(*handle));
        // A key whose material state is unknown also answers NoError without touching `out`.
        if (!thread.materials.buildState(key, state))
            return SLMData::NoError;
    }
    // NotBuilt counts as no error. Only a fragment that failed to compile carries a message; every
    // other result is a plain failure.
    switch (state.result) {
    case Material::NotBuilt:
    case Material::Built:
        out.kind = CustomShaderError::NoError;
        break;
    case Material::FragmentNotCompiled:
        out.kind = CustomShaderError::FailedWithMessage;
        break;
    default:
        out.kind = CustomShaderError::Failed;
        break;
    }
    out.message = out.kind == CustomShaderError::FailedWithMessage ? state.errorText : std::string();
    return out.kind == CustomShaderError::NoError ? SLMData::NoError : SLMData::ErrorCustomShaderCompileFailed;
}

SLMRendererBGFX::repaint_thread::~repaint_thread()
{
    // run checks the flag once per interval, so the join can wait up to one interval plus a
    // repaint.
    stop.store(1);
    join();
}

void SLMRendererBGFX::repaint_thread::run()
{
    // An interval of zero or less ends the thread at once, and no periodic repaints run.
    if (interval_ <= 0)
        return;
    const auto step = std::chrono::milliseconds(interval_);
    while (!stop.load()) {
        // -1 asks the render thread to repaint every canvas.
        impl_.thread.repaint(-1);
        std::this_thread::sleep_for(step);
    }
}

SLMRendererBGFX::SLMRendererBGFX() : SLMRendererBGFX(spriteFrameMaterials())
{
}

// impl_ is made before repaint_, which holds a reference to it and starts only once both exist.
SLMRendererBGFX::SLMRendererBGFX(FrameMaterials materials)
    : impl_(std::make_unique<Impl>(*this, materials)),
      repaint_(std::make_unique<repaint_thread>(*impl_, kRepaintInterval))
{
    addProcessRenderer();
    repaint_->start(quorvel::threadex::normal, "repaint");
}

SLMRendererBGFX::~SLMRendererBGFX()
{
    // The repaint thread is stopped first because it calls into impl_'s render thread. impl_ then
    // stops the render thread and destroys the window.
    repaint_.reset();
    impl_.reset();
    removeProcessRenderer();
}

bool SLMRendererBGFX::open(int32_t x, int32_t y, int32_t width, int32_t height, int32_t renderWidth,
                           int32_t renderHeight, bool visible)
{
    // The rectangle is stored before the window is placed, even when there is no window yet. The
    // desktop capture in grabData reads it.
    setScreenRect(ScreenRect{x, y, width, height});
    return impl_->open(NativeRect{x, y, width, height}, renderWidth, renderHeight, visible);
}

void SLMRendererBGFX::createDataHandle(SLMDataRef& out, void* pixels, int32_t width, int32_t height, int32_t format,
                                       int32_t pitch, uint32_t showFlags, float phaseWrap, int32_t canvas,
                                       uint32_t id, int32_t memoryMode, uint32_t time,
                                       SLMData::PixelReleaseCallback ownerCallback, void* ownerUser)
{
    // textureSupport(*this) gives the handle creation what this renderer can take as textures.
    createMemoryDataHandle(textureSupport(*this), out, pixels, width, height, format, pitch, showFlags, phaseWrap,
                           canvas, id, memoryMode, time, ownerCallback, ownerUser);
}

void SLMRendererBGFX::createDataHandleFromFile(SLMDataRef& out, const std::wstring& fileName, uint32_t showFlags,
                                               float phaseWrap, int32_t canvas, uint32_t id, uint32_t time)
{
    createFileDataHandle(*this, textureSupport(*this), out, fileName, showFlags, phaseWrap, canvas, id, time);
}

void SLMRendererBGFX::createShaderDataHandle(SLMDataRef& out, int32_t customShader, int32_t width, int32_t height,
                                             uint32_t showFlags, uint32_t id, uint32_t time)
{
    // This lets handle creation look up a shader's text by its index, with nullopt for an index
    // that has no shader.
    createCustomShaderDataHandle(out, customShader, width, height, showFlags, id, time,
                                 [this](uint8_t index) -> std::optional<std::string> {
                                     const auto shader = impl_->thread.customShader(index);
                                     if (!shader)
                                         return std::nullopt;
                                     return shader->text;
                                 });
}

void SLMRendererBGFX::close()
{
    impl_->close();
}

NativeWindowHandle SLMRendererBGFX::getWindowHandle()
{
    // The handle is read under the window mutex and stays null before initializeRenderer.
    std::lock_guard<std::mutex> lock(impl_->windowMutex);
    return impl_->slmWindow.handle;
}

bool SLMRendererBGFX::getShownDataHandle(int32_t canvas, SLMDataRef& out)
{
    return impl_->getShownDataHandle(canvas, out);
}

bool SLMRendererBGFX::grabData(GrabDataRequest& request)
{
    // A desktop capture reads the stored screen rectangle from the desktop without the render
    // thread. Every other target is read back through it.
    if (request.target == GrabDataRequest::DesktopCapture)
        return grabFromDesktop(screenRect(), request);
    return impl_->readBack(request);
}

void SLMRendererBGFX::createErrorHandle(SLMDataRef& out, SLMData::ErrorCode code)
{
    out = SLMDataBGFX::createError(code);
}

int32_t SLMRendererBGFX::initializeRenderer(int32_t kind, const RendererAdapterInfo& adapter)
{
    return impl_->initializeRenderer(kind, adapter);
}

std::string SLMRendererBGFX::getGpuName()
{
    return impl_->facts().gpuName;
}

std::string SLMRendererBGFX::getGpuVendor()
{
    return impl_->facts().gpuVendor;
}

std::string SLMRendererBGFX::getGraphicsApiName()
{
    return impl_->facts().apiName;
}

std::string SLMRendererBGFX::getGraphicsApiVersionText()
{
    return impl_->facts().apiVersionText;
}

float SLMRendererBGFX::getGraphicsApiVersion()
{
    return impl_->facts().apiVersion;
}

std::string SLMRendererBGFX::getDriverVersion()
{
    return impl_->facts().driverVersion;
}

int32_t SLMRendererBGFX::setCustomShader(int32_t index, const SLMCustomShader& shader)
{
    return impl_->thread.setCustomShader(index, shader);
}

SLMData::ErrorCode SLMRendererBGFX::getCustomShaderError(const SLMDataRef& handle, CustomShaderError& out)
{
    return impl_->getCustomShaderError(handle, out);
}

void SLMRendererBGFX::getCanvasNames(std::map<int32_t, std::string>& names)
{
    impl_->thread.getCanvasNames(names);
}

SLMData::ErrorCode SLMRendererBGFX::showDataHandles(const SLMCanvasBinding* bindings, int32_t count, bool force)
{
    return impl_->showDataHandles(bindings, count, force);
}

SLMData::ErrorCode SLMRendererBGFX::showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, uint32_t showFlags,
                                                   bool force)
{
    (void)force; // canvases never give a handle up (bindDataHandle)
    // A null handle is refused before anything else is touched.
    if (!waiter.data)
        return SLMData::ErrorInvalidHandle;
    SLMData& handle = *waiter.data;
    // A handle already in error answers with its own code, and its show flags are left unchanged.
    if (handle.state.load() == SLMData::Error)
        return SLMData::ErrorCode(handle.errorCode.load());
    // The flags are set before the show is queued, so the render thread draws with them.
    handle.setShowFlagsForShow(showFlags, canvas);
    return impl_->show(canvas, waiter);
}

SLMData::ErrorCode SLMRendererBGFX::showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, bool)
{
    if (!waiter.data)
        return SLMData::ErrorInvalidHandle;
    return impl_->show(canvas, waiter);
}

SLMData::ErrorCode SLMRendererBGFX::bindDataHandles(const SLMCanvasBinding* bindings, int32_t count, bool force)
{
    int32_t highest = SLMData::NoError;
    // A null list, or a count of zero or less, binds nothing and answers NoError. Unlike
    // showDataHandles, this only binds and never queues a show.
    for (int32_t i = 0; bindings && i < count; ++i)
        highest = std::max<int32_t>(highest, impl_->bindDataHandle(bindings[i].canvas, bindings[i].handle, force));
    return SLMData::ErrorCode(highest);
}

bool SLMRendererBGFX::repaint(int32_t canvas)
{
    return impl_->thread.repaint(canvas);
}

int32_t SLMRendererBGFX::getDeferredMode()
{
    return impl_->thread.deferredMode.load();
}

int32_t SLMRendererBGFX::setDeferredMode(int32_t mode)
{
    // The answer is the mode the thread selected, which need not be the one asked for.
    return impl_->thread.setDeferredMode(mode);
}

bool SLMRendererBGFX::setWireframe(bool on)
{
    impl_->thread.setWireframe(on);
    // The answer is always true.
    return true;
}

bool SLMRendererBGFX::setCanvases(const SLMCanvasInfo* canvases, int32_t count, bool replace)
{
    return impl_->thread.setCanvases(canvases, count, replace);
}

bool SLMRendererBGFX::getCanvases(std::vector<SLMCanvasInfo>& canvases)
{
    return impl_->thread.getCanvases(canvases);
}

bool SLMRendererBGFX::getCanvas(int32_t canvas, SLMCanvasInfo& out)
{
    return impl_->thread.getCanvas(canvas, out);
}

bool SLMRendererBGFX::clearCanvas(int32_t canvas, bool wait)
{
    return impl_->thread.clearCanvas(canvas, wait);
}

bool SLMRendererBGFX::getZernikeValues(int32_t canvas, ZernikeValues& values)
{
    return impl_->thread.getZernikeValues(canvas, values);
}

bool SLMRendererBGFX::setZernikeValues(int32_t canvas, const float* values, int32_t count)
{
    return impl_->thread.setZernikeValues(canvas, values, count);
}

bool SLMRendererBGFX::getColorMatrix(int32_t canvas, int32_t target, float* values, int32_t kind)
{
    return impl_->thread.getColorMatrix(canvas, target, values, kind);
}

bool SLMRendererBGFX::setColorMatrix(int32_t canvas, int32_t target, const float* values, int32_t kind)
{
    return impl_->thread.setColorMatrix(canvas, target, values, kind);
}

bool SLMRendererBGFX::setOverlayFunction(const OverlayFunctionDesc& overlay)
{
    return impl_->thread.setOverlayFunction(overlay);
}

bool SLMRendererBGFX::removeOverlayFunction(int32_t id)
{
    return impl_->thread.removeOverlayFunction(id);
}

bool SLMRendererBGFX::setOverlayFunctionData(int32_t id, const SLMDataRef& handle, const float* matrix)
{
    return impl_->thread.setOverlayFunctionData(id, handle, matrix);
}

bool SLMRendererBGFX::getOverlayFunctions(std::vector<OverlayFunctionDesc>& overlays)
{
    return impl_->thread.getOverlayFunctions(overlays);
}

bool SLMRendererBGFX::createPreviewWindow(NativeWindowHandle parent, int32_t x, int32_t y, int32_t width,
                                          int32_t height)
{
    return impl_->thread.createPreviewWindow(parent, x, y, width, height);
}

bool SLMRendererBGFX::destroyPreviewWindow()
{
    return impl_->thread.destroyPreviewWindow();
}

bool SLMRendererBGFX::setPreviewRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return impl_->thread.setPreviewRect(x, y, width, height);
}

bool SLMRendererBGFX::updatePreview()
{
    return impl_->thread.updatePreview();
}

bool SLMRendererBGFX::setPreviewSettings(const PreviewSettings* settings)
{
    return impl_->thread.setPreviewSettings(settings);
}

bool SLMRendererBGFX::setPreviewVisible(bool visible)
{
    return impl_->thread.setPreviewVisible(visible);
}

bool SLMRendererBGFX::presentSlmWindow(std::chrono::milliseconds bound)
{
    return impl_->thread.presentSlmWindow(bound);
}

void SLMRendererBGFX::endShows()
{
    impl_->thread.endShows();
}
