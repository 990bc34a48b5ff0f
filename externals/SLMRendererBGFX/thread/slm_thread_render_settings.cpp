/*
 * Stores settings that other threads change (custom shaders by index, deferred mode, wireframe)
 * and turns each change into a queued command; presentSlmWindow waits a bounded time for the
 * render thread to present.
 */
#include "slm_thread_render.h"

#include "process/support/log.h"

namespace {

// A deferred mode keeps its depth in the low seven bits, and 0x80 asks for single-draw passes.
constexpr int32_t kDepthBits = 0x7F;
constexpr int32_t kSingleDrawCall = 0x80;
// Single-draw deferred passes need integer vertex attributes.
constexpr int32_t kSingleDrawOpenGLVersion = 300;

void logMode(const wchar_t* label, int32_t mode)
{
    log_entry(log_level::information)
        .append(label)
        .append(mode & kDepthBits)
        .append(L" single: ")
        .append((mode & kSingleDrawCall) ? L"true" : L"false");
}

bool runsOpenGL(int32_t kind)
{
    return kind == SLMRenderer3D::OpenGL || kind == SLMRenderer3D::OpenGLES;
}

} // namespace

int32_t SLMThreadRender::setCustomShader(int32_t index, const SLMCustomShader& shader)
{
    // Indices 1 to 255 only; any other returns 1, success returns 0.
    if (index < 1 || index > 255)
        return 1;
    // Copied before the lock; readers get a shared pointer, so replacing a shader does not free
    // one a reader still holds.
    auto copy = std::make_shared<const SLMCustomShader>(shader);
    std::lock_guard<std::mutex> lock(customShadersMutex_);
    customShaders_[size_t(index)] = std::move(copy);
    return 0;
}

std::shared_ptr<const SLMCustomShader> SLMThreadRender::customShader(int32_t index) const
{
    if (index < 1 || index > 255)
        return nullptr;
    std::lock_guard<std::mutex> lock(customShadersMutex_);
    return customShaders_[size_t(index)];
}

int32_t SLMThreadRender::setDeferredMode(int32_t mode)
{
    // An unchanged mode returns at once, without logging or a queued command.
    if (mode == deferredMode.load())
        return mode;
    const int32_t version = openGLVersion.load();
    log_entry(log_level::information)
        .append(L"Selecting deferred rendering mode for OpenGL ")
        .append(version)
        .append(L" ...");
    logMode(L"Desired mode:   depth: ", mode);
    if (runsOpenGL(rendererKind.load())) {
        // An OpenGL renderer with no known version selects nothing: 0 is returned and the stored
        // mode stays.
        if (version <= 0) {
            log_entry(log_level::error).append(L"No mode selected.");
            return 0;
        }
        // Below version 300 the single-draw bit is cleared: 0x83 at version 210 becomes 0x03.
        if (version < kSingleDrawOpenGLVersion)
            mode &= ~kSingleDrawCall;
    }
    logMode(L"Selected mode:  depth: ", mode);
    deferredMode.store(mode);
    queueCommand(RenderCommand{nullptr, RenderCommand::RenderTargetsChanged});
    return mode;
}

void SLMThreadRender::setWireframe(bool on)
{
    wireframe.store(on);
    queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
}

bool SLMThreadRender::repaint(int32_t canvas)
{
    {
        std::lock_guard<std::mutex> lock(canvases.mutex());
        for (const auto& [id, each] : canvases.canvases())
            if (canvas <= 0 || id == canvas)
                each->requestRedraw();
    }
    return queueCommand(RenderCommand{nullptr, RenderCommand::Redraw});
}

bool SLMThreadRender::presentSlmWindow(std::chrono::milliseconds bound)
{
    // The command owns the promise: a caller that stops waiting leaves it to the render thread.
    auto* present = new std::promise<bool>;
    std::future<bool> presented = present->get_future();
    if (!queueCommand(RenderCommand{present, RenderCommand::PresentSlmWindow})) {
        delete present;
        return false;
    }
    // False when the bound runs out before the render thread answers, or when it answers false.
    return presented.wait_for(bound) == std::future_status::ready && presented.get();
}
