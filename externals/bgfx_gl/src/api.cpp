/*
 * Implements the bgfx entry points over one global Context that init creates and shutdown frees.
 * Before init or after shutdown, each call does nothing or returns an invalid handle, zero or the
 * empty caps. View and draw setters record into the Recorder, while creation calls go straight to
 * the GlRenderer. Destroy calls from any thread are queued under a mutex and carried out at the
 * end of frame(). frame() renders the main window and uses vsync and the pacer's boundary to
 * decide whether the other windows' views run before or after the present. It then presents, ends
 * the recorder's frame and destroys the queued objects.
 */
#include "frame_pacer.h"
#include "gl_renderer.h"
#include "glx_context.h"
#include "log_line.h"
#include "memory_block.h"
#include "other_window_schedule.h"
#include "recorder.h"

#include <bgfx/bgfx.h>

#include <X11/Xlib.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bgfx {

namespace {

using detail::Source;

// One instance exists per successful init; frameNumber counts the frames that frame() has
// finished.
struct Context {
    detail::GlxContext glx;
    detail::GlRenderer renderer;
    detail::Recorder recorder;
    detail::FramePacer pacer;
    detail::OtherWindowSchedule otherWindows;
    Caps caps;
    Resolution resolution;
    uint32_t frameNumber = 0;
};

// Non-null only between a successful init and shutdown, and nearly every entry point checks it
// first; s_noCaps is what getCaps hands out when there is no context.
std::unique_ptr<Context> s_context;
const Caps s_noCaps;

// Destruction requests from any thread, carried out at the end of a frame.
enum class Kind { Texture, FrameBuffer, VertexBuffer, IndexBuffer, Shader, Program, Uniform };
struct Doomed {
    Kind kind;
    uint16_t idx;
};
std::mutex s_doomedMutex;
std::vector<Doomed> s_doomed;
// True only between init and shutdown; while it is false, doom drops requests, so nothing queued
// before init or after shutdown reaches a context.
bool s_accepting = false;

void doom(Kind kind, uint16_t idx)
{
    std::lock_guard<std::mutex> lock(s_doomedMutex);
    // An index of UINT16_MAX is an invalid handle, so there is nothing to destroy.
    if (s_accepting && idx != UINT16_MAX)
        s_doomed.push_back({kind, idx});
}

void destroyDoomed(detail::GlRenderer& renderer)
{
    // The queue is swapped out under the lock and destroyed outside it, so GL work never blocks
    // other threads calling destroy; a request that arrives during the loop waits for the next
    // frame.
    std::vector<Doomed> doomed;
    {
        std::lock_guard<std::mutex> lock(s_doomedMutex);
        doomed.swap(s_doomed);
    }
    for (const Doomed& each : doomed) {
        switch (each.kind) {
        case Kind::Texture:
            renderer.destroyTexture(each.idx);
            break;
        case Kind::FrameBuffer:
            renderer.destroyFrameBuffer(each.idx);
            break;
        case Kind::VertexBuffer:
            renderer.destroyVertexBuffer(each.idx);
            break;
        case Kind::IndexBuffer:
            renderer.destroyIndexBuffer(each.idx);
            break;
        case Kind::Shader:
            renderer.releaseShader(each.idx);
            break;
        case Kind::Program:
            renderer.destroyProgram(each.idx);
            break;
        case Kind::Uniform:
            renderer.releaseUniform(each.idx);
            break;
        }
    }
}

detail::ViewState* view(ViewId id)
{
    // An id at or beyond kMaxViews, or no context, gives null, and the view setters then silently
    // ignore the call.
    return s_context && id < kMaxViews ? &s_context->recorder.views[id] : nullptr;
}

detail::Draw* pendingDraw()
{
    return s_context ? &s_context->recorder.pending : nullptr;
}

// Direct3D and Vulkan do not exist here; they fall back to OpenGL as an
// unavailable backend does. OpenGL ES would need another context: refused.
bool acceptRendererType(RendererType::Enum type)
{
    // Only these two types are refused; any other type except OpenGL and Count is accepted with a
    // warning that is logged once per process.
    if (type == RendererType::OpenGLES || type == RendererType::Noop) {
        bgfx_gl::detail::logLine(bgfx_gl::detail::logError, false,
                                 "Renderer type " + std::to_string(int(type)) + " is not available.");
        return false;
    }
    static std::once_flag logged;
    if (type != RendererType::OpenGL && type != RendererType::Count)
        std::call_once(logged, [type] {
            bgfx_gl::detail::logLine(bgfx_gl::detail::logWarning, false,
                                     "Renderer type " + std::to_string(int(type)) +
                                         " is not available; OpenGL renders instead.");
        });
    return true;
}

// GL's text of `name`; empty without one.
std::string glText(GLenum name)
{
    // glGetString can return null, for example when no context is current; the null becomes an
    // empty string.
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

void startPacing(Context& context)
{
    // A refresh rate given in the resolution takes precedence; with 0, the main window's rate is
    // asked of glx, and if that is also 0 the pacer uses 60 Hz.
    uint32_t rate = context.resolution.refreshRate;
    if (rate == 0)
        rate = context.glx.refreshRate(context.glx.mainWindow());
    context.pacer.start(rate, detail::FramePacer::Clock::now());
}

} // namespace

bool init(const Init& init)
{
    bgfx_gl::detail::setLogFunction(init.log);
    // A second init while a context exists fails and leaves the first context in place.
    if (s_context || !acceptRendererType(init.type))
        return false;
    auto context = std::make_unique<Context>();
    auto* display = static_cast<_XDisplay*>(init.platformData.ndt);
    std::string error;
    // renderer.init runs only after glx.create has succeeded; a null display gives the renderer an
    // empty display name.
    if (!init.platformData.nwh)
        error = "no window was given";
    else if (context->glx.create(display, reinterpret_cast<uintptr_t>(init.platformData.nwh), error) &&
             !context->renderer.init(context->glx, display ? DisplayString(display) : ""))
        error = "the OpenGL objects of the renderer could not be made";
    if (!error.empty()) {
        bgfx_gl::detail::logLine(bgfx_gl::detail::logError, false, "OpenGL could not start: " + error);
        return false;
    }
    context->renderer.fillCaps(context->caps);
    context->resolution = init.resolution;
    startPacing(*context);
    bgfx_gl::detail::logLine(bgfx_gl::detail::logInformation, true,
                             "OpenGL renders on " + glText(GL_RENDERER) + ", " + glText(GL_VERSION));
    // The context is published first, and only then does the queue start accepting destroy
    // requests, under its mutex.
    s_context = std::move(context);
    std::lock_guard<std::mutex> lock(s_doomedMutex);
    s_accepting = true;
    return true;
}

void shutdown()
{
    if (!s_context)
        return;
    {
        // Queued destructions are discarded before the renderer shuts down, and further ones are
        // refused from this point.
        std::lock_guard<std::mutex> lock(s_doomedMutex);
        s_accepting = false;
        s_doomed.clear();
    }
    s_context->renderer.shutdown();
    s_context.reset();
}

void reset(uint32_t width, uint32_t height, uint32_t flags, TextureFormat::Enum format)
{
    if (!s_context)
        return;
    Resolution& resolution = s_context->resolution;
    resolution.width = width;
    resolution.height = height;
    resolution.reset = flags;
    // TextureFormat::Count keeps the current format.
    if (format != TextureFormat::Count)
        resolution.format = format;
    // The window may now be on another monitor.
    startPacing(*s_context);
}

namespace {

// Runs the views into other windows and notes how long they took.
void runOtherWindows(Context& context)
{
    // The time spent is reported to the schedule, which fitsBefore and overdue use in later
    // frames.
    const auto start = detail::FramePacer::Clock::now();
    context.renderer.executeOtherWindows(context.recorder);
    context.otherWindows.ran(start, detail::FramePacer::Clock::now());
}

} // namespace

uint32_t frame()
{
    if (!s_context)
        return 0;
    using Clock = detail::FramePacer::Clock;
    Context& context = *s_context;
    detail::GlRenderer& renderer = context.renderer;
    renderer.executeFrame(context.recorder, {context.resolution.width, context.resolution.height});
    // The rasteriser works through the frame while the pacer waits.
    if (context.resolution.reset & BGFX_RESET_FLUSH_AFTER_RENDER)
        glFlush();
    // Without vsync, the other windows always run after the present and nothing waits. With vsync,
    // when the main window drew nothing of its own, the boundary is only peeked at, not taken, and
    // there is no sleep. They run after the present if they fit before that boundary or are
    // overdue.
    const bool others = renderer.hasOtherWindowViews();
    bool othersAfterPresent = false;
    if (!(context.resolution.reset & BGFX_RESET_VSYNC)) {
        othersAfterPresent = others;
    } else if (others && !renderer.drewOwnTargets()) {
        // Only other windows: they take no boundary of the main window's cadence.
        const Clock::time_point now = Clock::now();
        othersAfterPresent = context.otherWindows.fitsBefore(now, context.pacer.peekPresent(now)) ||
                             context.otherWindows.overdue(now);
    } else {
        // Here the boundary is taken. The other windows run before the present if they fit in the
        // time left, for example 10 ms before a boundary of a 60 Hz cadence. If they do not fit,
        // they run after the present only when overdue; otherwise they are skipped this frame.
        const Clock::time_point boundary = context.pacer.nextPresent(Clock::now());
        if (others) {
            // The main window's frame is done before the other windows take the rasteriser.
            glFinish();
            const Clock::time_point now = Clock::now();
            if (context.otherWindows.fitsBefore(now, boundary))
                runOtherWindows(context);
            else
                othersAfterPresent = context.otherWindows.overdue(now);
        }
        // Sleeping to the boundary is the software vertical sync; presentFrame then lands on it.
        std::this_thread::sleep_until(boundary);
    }
    // The caller hears of the frame as soon as it is on the screen.
    renderer.presentFrame();
    if (othersAfterPresent)
        runOtherWindows(context);
    // endFrame comes after the other windows have run, because they draw from the recorder. Doomed
    // objects are destroyed only after all of this frame's drawing. The first frame returns 1.
    context.recorder.endFrame();
    destroyDoomed(renderer);
    return ++context.frameNumber;
}

RendererType::Enum getRendererType()
{
    return s_context ? s_context->caps.rendererType : RendererType::Noop;
}

const Caps* getCaps()
{
    return s_context ? &s_context->caps : &s_noCaps;
}

void setViewName(ViewId id, const char* name)
{
    // A null name is stored as an empty string.
    if (detail::ViewState* state = view(id))
        state->name = name ? name : "";
}

void setViewRect(ViewId id, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    if (detail::ViewState* state = view(id)) {
        state->hasRect = true;
        state->rect = {x, y, width, height};
    }
}

void setViewClear(ViewId id, uint16_t flags, uint32_t rgba, float depth, uint8_t stencil)
{
    if (detail::ViewState* state = view(id)) {
        state->clearFlags = flags;
        state->clearRgba = rgba;
        state->clearDepth = depth;
        state->clearStencil = stencil;
    }
}

void setViewMode(ViewId id, ViewMode::Enum mode)
{
    if (detail::ViewState* state = view(id))
        state->mode = mode;
}

void setViewTransform(ViewId id, const void*, const void* proj)
{
    detail::ViewState* state = view(id);
    // The view matrix is ignored; only the projection is copied, and only when one is given.
    if (state && proj)
        std::memcpy(state->proj, proj, sizeof state->proj);
}

void setViewFrameBuffer(ViewId id, FrameBufferHandle handle)
{
    if (detail::ViewState* state = view(id))
        state->frameBuffer = handle;
}

void touch(ViewId id)
{
    if (view(id))
        s_context->recorder.frames[id].touched = true;
}

void setViewEnabled(ViewId id, bool enabled)
{
    if (detail::ViewState* state = view(id))
        state->enabled = enabled;
}

TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, uint16_t numLayers,
                              TextureFormat::Enum format, uint64_t flags, const Memory* mem, uint32_t pitch)
{
    if (!s_context) {
        detail::release(mem);
        return BGFX_INVALID_HANDLE;
    }
    // With no context, the memory is released here, so every early return still gives mem up.
    return s_context->renderer.createTexture(width, height, hasMips, numLayers, format, flags, mem, pitch);
}

void blit(ViewId id, TextureHandle dst, uint16_t dstX, uint16_t dstY, TextureHandle src, uint16_t srcX,
          uint16_t srcY, uint16_t width, uint16_t height)
{
    if (view(id))
        s_context->recorder.frames[id].blits.push_back({dst, dstX, dstY, src, srcX, srcY, width, height});
}

uint32_t readTexture(TextureHandle handle, void* data, uint8_t mip)
{
    if (!s_context || !data || !s_context->renderer.texture(handle))
        return 0;
    // The read-back is queued for the next frame. The returned number is the one the next frame()
    // will return, for example 42 when 41 frames have finished.
    s_context->recorder.readBacks.push_back({handle, data, mip});
    return s_context->frameNumber + 1;
}

FrameBufferHandle createFrameBuffer(uint16_t width, uint16_t height, TextureFormat::Enum format,
                                    uint64_t textureFlags)
{
    if (!s_context)
        return BGFX_INVALID_HANDLE;
    return s_context->renderer.createFrameBuffer(width, height, format, textureFlags);
}

FrameBufferHandle createFrameBuffer(void* nwh, uint16_t width, uint16_t height, TextureFormat::Enum,
                                    TextureFormat::Enum)
{
    if (!s_context)
        return BGFX_INVALID_HANDLE;
    // A framebuffer made for a native window is a swap chain of the renderer; both formats are
    // ignored.
    return s_context->renderer.createSwapChain(reinterpret_cast<uintptr_t>(nwh), width, height);
}

TextureHandle getTexture(FrameBufferHandle handle, uint8_t attachment)
{
    // Only attachment 0 exists.
    if (!s_context || attachment != 0)
        return BGFX_INVALID_HANDLE;
    return s_context->renderer.frameBufferTexture(handle);
}

VertexBufferHandle createVertexBuffer(const Memory* mem, const VertexLayout& layout, uint16_t)
{
    if (!s_context) {
        detail::release(mem);
        return BGFX_INVALID_HANDLE;
    }
    return s_context->renderer.createVertexBuffer(mem, layout);
}

IndexBufferHandle createIndexBuffer(const Memory* mem, uint16_t flags)
{
    if (!s_context) {
        detail::release(mem);
        return BGFX_INVALID_HANDLE;
    }
    return s_context->renderer.createIndexBuffer(mem, (flags & BGFX_BUFFER_INDEX32) != 0);
}

uint32_t getAvailTransientVertexBuffer(uint32_t num, const VertexLayout& layout)
{
    const uint32_t stride = layout.getStride();
    if (!s_context || stride == 0)
        return 0;
    // Free bytes are divided by the stride and capped at num; for example, 1000 free bytes at a
    // stride of 24 give 41 vertices.
    return std::min(num, s_context->recorder.transientVertices.available(stride) / stride);
}

uint32_t getAvailTransientIndexBuffer(uint32_t num)
{
    // Transient indices are always 2 bytes each.
    return s_context ? std::min(num, s_context->recorder.transientIndices.available(2) / 2) : 0;
}

void allocTransientVertexBuffer(TransientVertexBuffer* tvb, uint32_t num, const VertexLayout& layout)
{
    if (!tvb)
        return;
    *tvb = TransientVertexBuffer();
    const uint32_t stride = layout.getStride();
    if (!s_context || stride == 0 || getAvailTransientVertexBuffer(num, layout) < num)
        return;
    const uint32_t offset = s_context->recorder.transientVertices.take(num * stride, stride);
    tvb->data = s_context->recorder.transientVertices.at(offset);
    tvb->size = num * stride;
    // The byte offset becomes a vertex index; for example, offset 480 at a stride of 24 gives
    // startVertex 20.
    tvb->startVertex = offset / stride;
    tvb->stride = static_cast<uint16_t>(stride);
    tvb->layout = layout;
}

void allocTransientIndexBuffer(TransientIndexBuffer* tib, uint32_t num)
{
    if (!tib)
        return;
    *tib = TransientIndexBuffer();
    if (!s_context || getAvailTransientIndexBuffer(num) < num)
        return;
    const uint32_t offset = s_context->recorder.transientIndices.take(num * 2, 2);
    tib->data = s_context->recorder.transientIndices.at(offset);
    tib->size = num * 2;
    tib->startIndex = offset / 2;
}

ShaderHandle createShader(const Memory* mem, std::string* errorText)
{
    if (!s_context) {
        detail::release(mem);
        return BGFX_INVALID_HANDLE;
    }
    return s_context->renderer.createShader(mem, errorText);
}

ProgramHandle createProgram(ShaderHandle vsh, ShaderHandle fsh, bool destroyShaders, std::string* errorText)
{
    if (!s_context)
        return BGFX_INVALID_HANDLE;
    return s_context->renderer.createProgram(vsh, fsh, destroyShaders, errorText);
}

UniformHandle createUniform(const char* name, UniformType::Enum type, uint16_t num)
{
    if (!s_context)
        return BGFX_INVALID_HANDLE;
    return s_context->renderer.createUniform(name, type, num);
}

void setState(uint64_t state, uint32_t rgba)
{
    if (detail::Draw* draw = pendingDraw()) {
        draw->state = state;
        draw->blendFactor = rgba;
    }
}

void setVertexBuffer(uint8_t stream, VertexBufferHandle handle, uint32_t startVertex, uint32_t numVertices)
{
    detail::Draw* draw = pendingDraw();
    // Only stream 0 is supported; other streams are ignored.
    if (draw && stream == 0)
        draw->vertices = {Source::Buffer, handle, startVertex, numVertices, {}};
}

void setVertexBuffer(uint8_t stream, const TransientVertexBuffer* tvb)
{
    detail::Draw* draw = pendingDraw();
    if (draw && stream == 0 && tvb && tvb->data)
        draw->vertices = {Source::Transient, BGFX_INVALID_HANDLE, tvb->startVertex, tvb->size / tvb->stride,
                          tvb->layout};
}

void setIndexBuffer(IndexBufferHandle handle, uint32_t firstIndex, uint32_t numIndices)
{
    if (detail::Draw* draw = pendingDraw())
        draw->indices = {Source::Buffer, handle, firstIndex, numIndices};
}

void setIndexBuffer(const TransientIndexBuffer* tib)
{
    detail::Draw* draw = pendingDraw();
    if (draw && tib && tib->data)
        draw->indices = {Source::Transient, BGFX_INVALID_HANDLE, tib->startIndex, tib->size / 2};
}

void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle handle, uint32_t flags)
{
    detail::Draw* draw = pendingDraw();
    if (draw && stage < detail::kMaxTextureStages)
        draw->textures[stage] = {true, sampler, handle, flags};
}

void setUniform(UniformHandle handle, const void* value, uint16_t num)
{
    detail::Draw* draw = pendingDraw();
    // The uniform is looked up only when a draw exists, that is, when there is a context. Samplers
    // are refused here, because they are set through setTexture.
    const detail::GlUniform* uniform = draw ? s_context->renderer.uniform(handle) : nullptr;
    if (!uniform || !value || uniform->type == UniformType::Sampler)
        return;
    // The number of floats per element is 16 for Mat4, 9 for Mat3 and 4 otherwise. For example,
    // num 3 of a Mat4 uniform holding 2 copies 2 × 16 = 32 floats.
    const size_t floats = uniform->type == UniformType::Mat4 ? 16 : uniform->type == UniformType::Mat3 ? 9 : 4;
    // UINT16_MAX: as many as the uniform holds; never more than that.
    const uint16_t count = std::min(num, uniform->num);
    const auto* first = static_cast<const float*>(value);
    draw->uniforms.push_back({handle, count, std::vector<float>(first, first + floats * count)});
}

void submit(ViewId id, ProgramHandle program, uint32_t, uint8_t flags)
{
    if (view(id))
        s_context->recorder.submit(id, program, flags);
}

void destroy(TextureHandle handle)
{
    // Every destroy only queues the request; the object stays usable until the end of the current
    // frame().
    doom(Kind::Texture, handle.idx);
}

void destroy(FrameBufferHandle handle)
{
    doom(Kind::FrameBuffer, handle.idx);
}

void destroy(VertexBufferHandle handle)
{
    doom(Kind::VertexBuffer, handle.idx);
}

void destroy(IndexBufferHandle handle)
{
    doom(Kind::IndexBuffer, handle.idx);
}

void destroy(ShaderHandle handle)
{
    doom(Kind::Shader, handle.idx);
}

void destroy(ProgramHandle handle)
{
    doom(Kind::Program, handle.idx);
}

void destroy(UniformHandle handle)
{
    doom(Kind::Uniform, handle.idx);
}

} // namespace bgfx
