#include "slm_thread_render.h"

#include "data/released_data_handles.h"
#include "data/show_data_handles_payload.h"
#include "data/slm_data_bgfx.h"
#include "materials/sprite_material.h"
#include "materials/uniform_table.h"
#include "process/support/log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// A loop with nothing to do sleeps on the queue; it looks at the stop flag
// this often in case nobody wakes it for the stop.
constexpr auto kIdleWake = 250ms;
// How long a pass that took only changes, redraws and preview changes right
// after a frame that answered shows waits for a show to share its frame
// with: about one frame at 60 Hz.
constexpr auto kShowJoinWait = 16ms;

// Commands that bring the picture up to date, or a preview change, as a
// pass draws it anyway: any pass can carry them.
bool joinsAnyPass(int32_t type)
{
    return RenderCommand::bringsUpToDate(type) || type == RenderCommand::PreviewRectChanged ||
           type == RenderCommand::PreviewChanged;
}

bool isShow(int32_t type)
{
    return type == RenderCommand::ShowDataHandle || type == RenderCommand::ShowDataHandles;
}

bool isWholeImageGrab(const RenderCommand& command)
{
    return command.type == RenderCommand::GrabData &&
           static_cast<const SLMThreadRender::GrabDataCommand*>(command.payload)->request.target ==
               GrabDataRequest::WholeImage;
}

// Deferred modes the loop starts with.
constexpr int32_t kOpenGLDeferredMode = 32;
constexpr int32_t kOtherDeferredMode = 160;

bool isOpenGL(bgfx::RendererType::Enum type)
{
    return type == bgfx::RendererType::OpenGL || type == bgfx::RendererType::OpenGLES;
}

int32_t currentOpenGLVersion()
{
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major * 100 + (minor < 10 ? minor * 10 : minor);
}

void destroyTexture(bgfx::TextureHandle texture)
{
    // Any thread: the layer destroys it at the end of the render thread's next frame.
    bgfx::destroy(texture);
}

} // namespace

SLMThreadRender::SLMThreadRender(MaterialMap::Factory materialFactory, const PassesFactory& makePasses)
    : materials(std::move(materialFactory)), showJoinWait_(kShowJoinWait)
{
    passes_ = makePasses(*this);
}

SLMThreadRender::~SLMThreadRender()
{
    stopAndJoin();
    // Commands of a thread that never ran.
    closeCommands();
    // No frame uses the preview window any more.
    std::lock_guard<std::mutex> lock(preview.windowMutex);
    destroyNativeWindow(preview.window);
}

void SLMThreadRender::setInitialization(const bgfx::Init& init, int32_t kind)
{
    init_ = init;
    rendererKind = kind;
}

void SLMThreadRender::stopAndJoin()
{
    stop.store(1);
    queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
    join();
}

bool SLMThreadRender::queueCommand(const RenderCommand& command)
{
    std::lock_guard<std::mutex> lock(acceptMutex_);
    return accepting_ && queue_.queueCommand(command);
}

bool SLMThreadRender::popCommand(RenderCommand& out)
{
    return queue_.popCommand(out);
}

void SLMThreadRender::run()
{
    if (!startUp()) {
        initResult_.store(InitFailed);
        closeCommands();
        announceProgress();
        return;
    }
    looping_.store(true);
    // From now until the loop ends, commands queued from anywhere are taken.
    setProcessRenderCommandQueue(&queue_);
    initResult_.store(InitDone);
    announceProgress();
    bool continuous = false;
    std::vector<RenderCommand> commands;
    while (!stop.load()) {
        commands.clear();
        takeCommands(commands, continuous);
        if (stop.load()) {
            for (const RenderCommand& command : commands)
                answerUnexecuted(command);
            break;
        }
        runPass(commands, continuous);
        // Also after passes without upload: handles released meanwhile go now.
        deleteReleasedDataHandles();
        announceProgress();
    }
    tearDown();
    announceProgress();
}

bool SLMThreadRender::startUp()
{
    if (!bgfx::init(init_))
        return false;
    SLMDataBGFX::TextureReference::setDestroyer(&destroyTexture);
    resolution = init_.resolution;
    const bgfx::RendererType::Enum type = bgfx::getRendererType();
    if (isOpenGL(type))
        openGLVersion = currentOpenGLVersion();
    passes_->started();
    deferredMode.store(isOpenGL(type) ? kOpenGLDeferredMode : kOtherDeferredMode);
    passes_->updateDeferredTarget(int32_t(resolution.width), int32_t(resolution.height));
    canvases.createCanvas0(SpriteRect{0, 0, int32_t(resolution.width), int32_t(resolution.height)});
    bgfx::setViewName(CanvasTargetView, "Canvas Target");
    bgfx::setViewName(SlmWindowView, "SLM Window");
    bgfx::setViewName(PreviewView, "Shared Context");
    bgfx::frame();
    return true;
}

void SLMThreadRender::tearDown()
{
    closeCommands();
    canvases.removeAll(SLMData::ErrorDisplayFailed);
    deferredMode.store(0);
    passes_->updateDeferredTarget(0, 0);
    preview.releaseFrameBuffer();
    slmWindowSprite.reset();
    previewSprite.reset();
    materials.clear();
    destroyUniforms();
    deleteReleasedDataHandles();
    // No frame runs any more: the preview window is free.
    looping_.store(false);
    bgfx::shutdown();
}

bool SLMThreadRender::takeCommand(RenderCommand& command, bool continuous)
{
    if (continuous)
        return queue_.popCommand(command);
    while (!stop.load())
        if (queue_.waitForCommand(command, kIdleWake))
            return true;
    return false;
}

void SLMThreadRender::takeCommands(std::vector<RenderCommand>& commands, bool continuous)
{
    RenderCommand command;
    if (!takeCommand(command, continuous))
        return;
    commands.push_back(command);
    // The changes, redraws and preview changes queued behind it join the
    // pass, with one command of another kind (a present, a layout, a new
    // target, an upload...) at most, up to and including the first show: each
    // alone would take an SLM frame that shows the sequence no further (or the
    // render thread's time before it), and a client's slider or a preview
    // resized by dragging queues them faster than frames come. A show queued
    // behind a present or a new target would otherwise wait for a frame that
    // shows the handle before it longer than its duration. A pass answers one
    // present, after its frame, and does the work of one such command (an
    // upload, say) rather than delay its frame by several: a second waits for
    // the next pass, and so does a second show, whose frame comes after this
    // one's. A grab of the whole image ends the pass, so that it returns the
    // picture that the commands before it made. The threads whose shows were
    // just answered may be about to queue the next ones: a pass of changes
    // alone waits a little for them, and once that time is over still takes
    // what has come.
    bool otherKind = !joinsAnyPass(command.type);
    const auto joins = [&otherKind](const RenderCommand& next) {
        return joinsAnyPass(next.type) || isShow(next.type) || !otherKind;
    };
    const bool waiting = !continuous && showsAnswered_;
    const auto deadline = std::chrono::steady_clock::now() + showJoinWait_;
    while (!isShow(command.type) && !isWholeImageGrab(command)) {
        const auto left = waiting && !otherKind ? deadline - std::chrono::steady_clock::now()
                                                : std::chrono::steady_clock::duration::zero();
        if (!queue_.takeFirstIf(command, joins, std::max(left, left.zero())))
            return;
        commands.push_back(command);
        otherKind = otherKind || !joinsAnyPass(command.type);
    }
}

void SLMThreadRender::runPass(std::vector<RenderCommand>& commands, bool& continuous)
{
    const uint64_t releaseAsked = previewReleaseAsked_.load();
    releaseDestroyedPreview();
    if (showsEnded_.load())
        endShowsInPass(commands);

    bool offscreenInUse = bgfx::isValid(offscreen.frameBuffer);
    const bool slmWindowOn = slmWindowShown.load() != 0;
    // Overlays changed in one pass: the canvases that hold each of them draw
    // again, before a re-selection for any of them takes it away.
    for (const RenderCommand& command : commands)
        if (command.type == RenderCommand::OverlaysChanged)
            redrawCanvasesWithOverlay(OverlayFunctionList::idOf(command));
    // The pass draws what any of its commands asked for.
    bool drawing = false, canvasPass = false, slmWindowDrawn = false;
    for (const RenderCommand& command : commands) {
        bool commandCanvasPass = true, commandSlmWindow = slmWindowOn;
        if (dispatchCommand(command, offscreenInUse, commandCanvasPass, commandSlmWindow)) {
            drawing = true;
            canvasPass = canvasPass || commandCanvasPass;
            slmWindowDrawn = slmWindowDrawn || commandSlmWindow;
        }
    }
    if (continuous) {
        // Every frame while a canvas still needs frames draws everything,
        // whatever command came: a frame on the SLM without the canvas pass
        // would show its handle a frame longer, and a canvas pass without the
        // SLM window a frame less.
        canvasPass = true;
        slmWindowDrawn = slmWindowOn;
    }
    if (!drawing && !continuous)
        return;
    // A pass for the preview alone shows the offscreen image too, in the
    // canvases' rectangles as they are now: a change made to them since the
    // last canvas pass (a layout, above all) is drawn first, or the SLM
    // window would show the new layout over the old picture.
    if (!canvasPass && offscreenInUse && passes_->canvasesOutdated()) {
        canvasPass = true;
        slmWindowDrawn = slmWindowOn;
    }

    const bool previewLive = previewDrawable();
    bgfx::setViewEnabled(SlmWindowView, slmWindowDrawn);
    bgfx::setViewEnabled(PreviewView, drawing && previewLive);
    if (canvasPass || !offscreenInUse) {
        continuous = false;
        passes_->renderDataHandles(offscreenInUse, continuous);
    }
    if (offscreenInUse && slmWindowDrawn && passes_->drawSlmWindow())
        for (const auto& entry : canvases.canvases())
            entry.second->confirmVisible();
    if (previewLive && preview.visible.load() != 0)
        passes_->drawPreview(offscreenInUse);
    bgfx::frame();
    frameTrace_.record(canvases);
    trimMaterials();
    // The frame is on the screen: handles whose time is up are answered now,
    // before the next pass, which a show waiting for them can then reach.
    showsAnswered_ = false;
    for (const auto& entry : canvases.canvases())
        showsAnswered_ = entry.second->answerCompletedShow() || showsAnswered_;

    if (frameGrab_)
        answerGrab(*std::exchange(frameGrab_, nullptr));
    if (framePresent_) {
        std::unique_ptr<std::promise<bool>> present(std::exchange(framePresent_, nullptr));
        present->set_value(slmWindowDrawn);
    }
    bool previewWithoutFrameBuffer;
    {
        std::lock_guard<std::mutex> lock(preview.windowMutex);
        previewWithoutFrameBuffer = preview.windowLive() && !preview.hasFrameBuffer();
    }
    if (previewWithoutFrameBuffer) {
        if (bgfx::getCaps()->supported & BGFX_CAPS_SWAP_CHAIN)
            passes_->updatePreviewSprite();
        else if (debug_logging)
            log_entry(log_level::error).append(L"Failed to creates shared context.");
    }
    confirmPreviewReleased(releaseAsked);
}

void SLMThreadRender::trimMaterials()
{
    std::vector<const Material*> inUse;
    for (const auto& entry : canvases.canvases())
        inUse.push_back(entry.second->material);
    for (const SpriteSLMDeferred* sprite : {slmWindowSprite.get(), previewSprite.get()})
        if (sprite)
            inUse.push_back(sprite->material);
    materials.trim(inUse);
}

void SLMThreadRender::endShows()
{
    showsEnded_.store(true);
    // Wakes a loop that waits for a command.
    queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
}

void SLMThreadRender::endShowsInPass(std::vector<RenderCommand>& commands)
{
    for (const auto& entry : canvases.canvases())
        entry.second->dropAll(SLMData::ErrorDisplayFailed);
    const auto shows = std::remove_if(commands.begin(), commands.end(), [this](const RenderCommand& command) {
        const bool show = isShow(command.type);
        if (show)
            answerUnexecuted(command);
        return show;
    });
    commands.erase(shows, commands.end());
}

void SLMThreadRender::closeCommands()
{
    withdrawProcessRenderCommandQueue(&queue_);
    {
        std::lock_guard<std::mutex> lock(acceptMutex_);
        accepting_ = false;
    }
    RenderCommand command;
    while (queue_.popCommand(command))
        answerUnexecuted(command);
}

void SLMThreadRender::answerUnexecuted(const RenderCommand& command)
{
    void* payload = command.payload;
    switch (command.type) {
    case RenderCommand::ShowDataHandle: {
        auto& waiter = *static_cast<SLMDataStateWaiter*>(payload);
        if (waiter.data)
            waiter.data->canvas.store(SLMData::NoCanvas);
        waiter.promise.set_value(SLMData::ErrorDisplayFailed);
        break;
    }
    case RenderCommand::ShowDataHandles: {
        std::vector<SLMDataRef> handles;
        takeShowDataHandles(payload, handles);
        for (const SLMDataRef& handle : handles)
            if (handle)
                handle->canvas.store(SLMData::NoCanvas);
        break;
    }
    case RenderCommand::UploadDataHandle: {
        SLMDataRef handle;
        takeDataHandlePayload(payload, handle);
        if (handle)
            static_cast<SLMDataBGFX&>(*handle).giveBackUploadReservation();
        break;
    }
    case RenderCommand::GrabData:
        static_cast<GrabDataCommand*>(payload)->promise.set_value(GrabDataResponse{});
        break;
    case RenderCommand::GetShownDataHandle:
        static_cast<ShownDataHandleQuery*>(payload)->promise.set_value(nullptr);
        break;
    case RenderCommand::PresentSlmWindow:
        std::unique_ptr<std::promise<bool>>(static_cast<std::promise<bool>*>(payload))->set_value(false);
        break;
    default:
        break;
    }
}

int32_t SLMThreadRender::waitForInitResult(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> lock(progressMutex_);
    progressed_.wait_for(lock, bound, [this] { return initResult_.load() != InitPending; });
    return initResult_.load();
}

bool SLMThreadRender::waitUntil(const std::function<bool()>& done) const
{
    std::unique_lock<std::mutex> lock(progressMutex_);
    progressed_.wait(lock, [&] { return done() || !looping_.load(); });
    return done();
}

void SLMThreadRender::announceProgress() const
{
    // Taking the lock orders the wake-up after a waiter's last look at its condition.
    { std::lock_guard<std::mutex> lock(progressMutex_); }
    progressed_.notify_all();
}
