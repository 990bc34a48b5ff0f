/*
 * A recording implementation of the bgfx entry points, kept in one process-wide State behind a
 * mutex. The render thread's calls update Records, and the recording_layer functions let any
 * thread read copies of them. Handles of every kind come from one shared counter. Views are marked
 * used by touch or submit. frame() closes a frame: it records the views that are enabled and used,
 * clears the marks, and marks dead the textures and frame buffers whose destroy was asked since
 * the previous frame().
 */
#include "recording_layer.h"

// The layer's own memory blocks, which its create calls take and release.
#include "bgfx_gl/src/memory_block.h"

#include <array>
#include <mutex>

namespace {

using bgfx::detail::release;

// settings hold what the setView* calls recorded; enabled starts true, so a touched view counts in
// a frame unless setViewEnabled(false) switched it off.
struct ViewState {
    recording_layer::View settings;
    bool enabled = true;
    bool used = false; // touched or drawn to in this frame
};

// What reset() forgets.
struct Records {
    bool running = false;
    bgfx::Caps caps;
    std::array<ViewState, bgfx::kMaxViews> views;
    std::vector<std::set<bgfx::ViewId>> frames;
    std::vector<recording_layer::Texture> textures;
    std::vector<recording_layer::FrameBuffer> frameBuffers;
    // Indices whose destroy was asked in the current frame; frame() applies and then clears them,
    // so textures() still shows the object alive until that frame ends.
    std::vector<uint16_t> doomedTextures;
    std::vector<uint16_t> doomedFrameBuffers;
    // One entry per bgfx::reset call, in call order, holding the width and height asked for.
    std::vector<std::pair<uint32_t, uint32_t>> resets;
    // Shared by textures, frame buffers, buffers, shaders, programs and uniforms, so two handles
    // of different kinds never share an idx until reset() starts it again at 0.
    uint16_t nextHandle = 0;
};

// initSucceeds and type sit outside Records, so recording_layer::reset() keeps what setInitResult
// chose.
struct State {
    std::mutex mutex;
    bool initSucceeds = true;
    bgfx::RendererType::Enum type = bgfx::RendererType::Noop;
    Records r;
    // Every transient vertex or index allocation points at the start of this one block, so
    // successive allocations share the same bytes.
    std::vector<uint8_t> transient = std::vector<uint8_t>(1 << 20);
};

State& state()
{
    // A function-local static, built on first use and initialised once even when several threads
    // call state() at the same time.
    static State instance;
    return instance;
}

template <typename Handle>
Handle nextHandle(State& s)
{
    // Post-increment: after reset() the first handle made is idx 0 and the next, of any kind, is
    // idx 1.
    return Handle{s.r.nextHandle++};
}

} // namespace

namespace recording_layer {

void reset()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    // Assigning fresh Records leaves the mutex, initSucceeds and type untouched and sets running
    // to false.
    state().r = Records();
}

void setInitResult(bool succeeds, bgfx::RendererType::Enum type)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().initSucceeds = succeeds;
    state().type = type;
}

bool running()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().r.running;
}

std::vector<std::set<bgfx::ViewId>> frames()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().r.frames;
}

size_t frameCount()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().r.frames.size();
}

std::vector<Texture> textures()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().r.textures;
}

std::vector<FrameBuffer> frameBuffers()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().r.frameBuffers;
}

View view(bgfx::ViewId id)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    // at() throws std::out_of_range for an id of kMaxViews or more, unlike the setters, which
    // ignore such ids.
    return state().r.views.at(id).settings;
}

std::vector<std::pair<uint32_t, uint32_t>> resets()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().r.resets;
}

} // namespace recording_layer

namespace bgfx {

bool init(const Init&)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // init is refused while already running, so a second init without shutdown in between returns
    // false.
    if (!s.initSucceeds || s.r.running)
        return false;
    s.r.running = true;
    s.r.caps.rendererType = s.type;
    s.r.caps.supported = BGFX_CAPS_SWAP_CHAIN | BGFX_CAPS_TEXTURE_BLIT | BGFX_CAPS_TEXTURE_READ_BACK;
    s.r.caps.homogeneousDepth = true;
    return true;
}

void shutdown()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().r.running = false;
}

void reset(uint32_t width, uint32_t height, uint32_t, TextureFormat::Enum)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().r.resets.emplace_back(width, height);
}

uint32_t frame()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::set<ViewId> drawn;
    // Example: view 2 touched and enabled, view 3 touched but disabled: the frame records {2}, and
    // both used marks are cleared for the next frame.
    for (ViewId id = 0; id < kMaxViews; ++id) {
        if (s.r.views[id].enabled && s.r.views[id].used)
            drawn.insert(id);
        s.r.views[id].used = false;
    }
    s.r.frames.push_back(drawn);
    // A texture whose destroy came during this frame is marked dead now; one already dead stays
    // dead.
    for (uint16_t idx : s.r.doomedTextures)
        for (auto& texture : s.r.textures)
            texture.alive = texture.alive && texture.idx != idx;
    for (uint16_t idx : s.r.doomedFrameBuffers)
        for (auto& frameBuffer : s.r.frameBuffers)
            frameBuffer.alive = frameBuffer.alive && frameBuffer.idx != idx;
    s.r.doomedTextures.clear();
    s.r.doomedFrameBuffers.clear();
    // The count of frames so far, so the first frame() after reset() answers 1.
    return uint32_t(s.r.frames.size());
}

RendererType::Enum getRendererType()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().r.running ? state().type : RendererType::Noop;
}

const Caps* getCaps()
{
    return &state().r.caps;
}

void setViewName(ViewId id, const char* name)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (id < kMaxViews)
        state().r.views[id].settings.name = name ? name : "";
}

void setViewRect(ViewId id, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (id < kMaxViews) {
        recording_layer::View& view = state().r.views[id].settings;
        view.x = x;
        view.y = y;
        view.width = width;
        view.height = height;
    }
}

void setViewClear(ViewId, uint16_t, uint32_t, float, uint8_t) {}
void setViewMode(ViewId, ViewMode::Enum) {}
void setViewTransform(ViewId, const void*, const void*) {}

void setViewFrameBuffer(ViewId id, FrameBufferHandle handle)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (id < kMaxViews)
        state().r.views[id].settings.frameBuffer = handle;
}

void touch(ViewId id)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (id < kMaxViews)
        state().r.views[id].used = true;
}

void setViewEnabled(ViewId id, bool enabled)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (id < kMaxViews)
        state().r.views[id].enabled = enabled;
}

TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, uint16_t numLayers,
                              TextureFormat::Enum format, uint64_t flags, const Memory* mem, uint32_t pitch)
{
    State& s = state();
    recording_layer::Texture texture;
    texture.width = width;
    texture.height = height;
    texture.hasMips = hasMips;
    texture.layers = numLayers;
    texture.format = format;
    texture.flags = flags;
    texture.pitch = pitch;
    if (mem)
        texture.data.assign(mem->data, mem->data + mem->size);
    // The data are copied before release, so texture.data keeps them; release happens even when
    // the texture is then refused.
    release(mem);
    std::lock_guard<std::mutex> lock(s.mutex);
    // A refused texture takes no handle, so the counter only advances for textures that were
    // recorded.
    if (!s.r.running || width == 0 || height == 0 || format == TextureFormat::Unknown)
        return BGFX_INVALID_HANDLE;
    texture.idx = nextHandle<TextureHandle>(s).idx;
    s.r.textures.push_back(texture);
    return {texture.idx};
}

void blit(ViewId, TextureHandle, uint16_t, uint16_t, TextureHandle, uint16_t, uint16_t, uint16_t, uint16_t) {}

// Nothing is written to the destination, and 0 is answered as the frame number.
uint32_t readTexture(TextureHandle, void*, uint8_t)
{
    return 0;
}

namespace {

FrameBufferHandle addFrameBuffer(void* window, uint16_t width, uint16_t height)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.r.running)
        return BGFX_INVALID_HANDLE;
    const FrameBufferHandle handle = nextHandle<FrameBufferHandle>(s);
    // window is null for offscreen targets made through the first createFrameBuffer overload.
    s.r.frameBuffers.push_back({handle.idx, window, width, height, true});
    return handle;
}

} // namespace

FrameBufferHandle createFrameBuffer(uint16_t width, uint16_t height, TextureFormat::Enum, uint64_t)
{
    return addFrameBuffer(nullptr, width, height);
}

FrameBufferHandle createFrameBuffer(void* nwh, uint16_t width, uint16_t height, TextureFormat::Enum,
                                    TextureFormat::Enum)
{
    return addFrameBuffer(nwh, width, height);
}

TextureHandle getTexture(FrameBufferHandle, uint8_t)
{
    return BGFX_INVALID_HANDLE;
}

// Vertex and index buffers, shaders and programs get a handle even when the layer is not running;
// uniforms and textures do not.
VertexBufferHandle createVertexBuffer(const Memory* mem, const VertexLayout&, uint16_t)
{
    release(mem);
    std::lock_guard<std::mutex> lock(state().mutex);
    return nextHandle<VertexBufferHandle>(state());
}

IndexBufferHandle createIndexBuffer(const Memory* mem, uint16_t)
{
    release(mem);
    std::lock_guard<std::mutex> lock(state().mutex);
    return nextHandle<IndexBufferHandle>(state());
}

uint32_t getAvailTransientVertexBuffer(uint32_t num, const VertexLayout&)
{
    return num;
}

uint32_t getAvailTransientIndexBuffer(uint32_t num)
{
    return num;
}

void allocTransientVertexBuffer(TransientVertexBuffer* tvb, uint32_t num, const VertexLayout& layout)
{
    *tvb = TransientVertexBuffer();
    tvb->data = state().transient.data();
    tvb->size = num * layout.getStride();
    tvb->stride = layout.getStride();
    tvb->layout = layout;
}

void allocTransientIndexBuffer(TransientIndexBuffer* tib, uint32_t num)
{
    *tib = TransientIndexBuffer();
    tib->data = state().transient.data();
    tib->size = num * 2;
}

ShaderHandle createShader(const Memory* mem, std::string*)
{
    release(mem);
    std::lock_guard<std::mutex> lock(state().mutex);
    return nextHandle<ShaderHandle>(state());
}

ProgramHandle createProgram(ShaderHandle, ShaderHandle, bool, std::string*)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return nextHandle<ProgramHandle>(state());
}

UniformHandle createUniform(const char*, UniformType::Enum, uint16_t)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().r.running ? nextHandle<UniformHandle>(state()) : UniformHandle BGFX_INVALID_HANDLE;
}

void setState(uint64_t, uint32_t) {}
void setVertexBuffer(uint8_t, VertexBufferHandle, uint32_t, uint32_t) {}
void setVertexBuffer(uint8_t, const TransientVertexBuffer*) {}
void setIndexBuffer(IndexBufferHandle, uint32_t, uint32_t) {}
void setIndexBuffer(const TransientIndexBuffer*) {}
void setTexture(uint8_t, UniformHandle, TextureHandle, uint32_t) {}
void setUniform(UniformHandle, const void*, uint16_t) {}

// Submitting counts as touching the view, so views drawn to appear in frames() just as touched
// ones do.
void submit(ViewId id, ProgramHandle, uint32_t, uint8_t)
{
    touch(id);
}

void destroy(TextureHandle handle)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    // Only queued here; frame() marks the texture dead at the end of the current frame.
    state().r.doomedTextures.push_back(handle.idx);
}

void destroy(FrameBufferHandle handle)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().r.doomedFrameBuffers.push_back(handle.idx);
}

// These destroys record nothing, since these kinds of objects are not kept in Records.
void destroy(VertexBufferHandle) {}
void destroy(IndexBufferHandle) {}
void destroy(ShaderHandle) {}
void destroy(ProgramHandle) {}
void destroy(UniformHandle) {}

} // namespace bgfx
