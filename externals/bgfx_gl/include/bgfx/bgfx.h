#pragma once
// The rendering interface the renderer draws through, implemented on OpenGL
// 4.5 (compatibility profile) with GLX.
//
// Threads: every call but destroy() belongs to the thread that called init().
// destroy() may come from any thread; like every destruction it takes effect
// at the end of the next frame(), after the draws that still use the object.
//
// Creation is immediate: textures, buffers, shaders, programs and uniforms
// exist when their create call returns, and shader and program creation hand
// back the compiler's or linker's log when (and only when) they fail.
//
// Frames: views, draws, blits and read-backs are recorded and run at frame(),
// views in id order, the draws of a view in submission order. The view
// settings in force at frame() (rectangle, clear, transform, frame buffer,
// on/off switch) apply to the whole frame. Views into an offscreen target
// that would leave it as it is are not run: those that ran into it last,
// in the same order and recorded alike (program, uniforms, textures and
// their contents, state, vertices, rectangle, clear), when nothing else ran
// into it since. Views into windows other than the main one (swap chains)
// never hold the main window back: see frame().
//
// Rows: data handed to createTexture2D is sampled with its first row at
// v = 0. Render targets and blit destinations keep the image with its top
// row at the highest v (Caps::originBottomLeft). Blit rectangles and
// read-backs count rows from the top of the image, so a read-back always
// delivers the top row first.

#include <bgfx/defines.h>
#include <bgfx_gl/log_function.h>

#include <cstdint>
#include <string>

namespace bgfx {

using ViewId = uint16_t;

struct TextureHandle { uint16_t idx; };
struct FrameBufferHandle { uint16_t idx; };
struct VertexBufferHandle { uint16_t idx; };
struct IndexBufferHandle { uint16_t idx; };
struct ShaderHandle { uint16_t idx; };
struct ProgramHandle { uint16_t idx; };
struct UniformHandle { uint16_t idx; };

template <typename Handle>
constexpr bool isValid(Handle handle)
{
    return handle.idx != UINT16_MAX;
}

struct RendererType {
    enum Enum { Noop, Direct3D11, Direct3D12, Metal, OpenGLES, OpenGL, Vulkan, Count };
};

struct TextureFormat {
    enum Enum { Unknown, R8, R32F, RGB8, RGBA8, RGBA16F, RGBA32F, D24S8, Count };
};

// Numbered as in the shader binary's uniform table; 1 is no uniform type.
struct UniformType {
    enum Enum { Sampler = 0, Vec4 = 2, Mat3 = 3, Mat4 = 4, Count };
};

// One uniform of a shader binary's uniform table.
struct UniformInfo {
    char name[256]; // zero-terminated
    UniformType::Enum type;
    uint16_t num;
};

// The shader attributes a_position, a_color0, a_texcoord0 ... a_texcoord2.
struct Attrib {
    enum Enum { Position, Color0, TexCoord0, TexCoord1, TexCoord2, Count };
};

struct AttribType {
    enum Enum { Uint8, Int16, Float, Count };
};

// Draws always run in submission order, so both modes draw alike.
struct ViewMode {
    enum Enum { Default, Sequential, Count };
};

struct Memory {
    uint8_t* data;
    uint32_t size;
};

using ReleaseFn = void (*)(void* ptr, void* userData);

// A block handed to a create call belongs to that call, which frees it (or
// calls the release function of a reference) before it returns. A block
// that is never handed over is never freed.
const Memory* alloc(uint32_t size);
const Memory* copy(const void* data, uint32_t size);
const Memory* makeRef(const void* data, uint32_t size, ReleaseFn releaseFn = nullptr, void* userData = nullptr);

struct PlatformData {
    void* ndt = nullptr; // X display (Display*); null: $DISPLAY
    void* nwh = nullptr; // X window id of the main window
};

struct Resolution {
    TextureFormat::Enum format = TextureFormat::RGBA8;
    uint32_t width = 1280;
    uint32_t height = 720;
    uint32_t reset = BGFX_RESET_NONE;
    uint8_t numBackBuffers = 2;
    // Rate at which BGFX_RESET_VSYNC paces frame() (the X server does not
    // pace software-rendered swaps). 0: the refresh rate of the monitor the
    // main window is on, 60 Hz when the X server reports none.
    uint32_t refreshRate = 0;
};

struct Init {
    // Direct3D 11/12, Vulkan, Metal and Count run the OpenGL renderer;
    // OpenGL ES and Noop are refused.
    RendererType::Enum type = RendererType::Count;
    uint16_t vendorId = BGFX_PCI_ID_NONE;
    uint16_t deviceId = 0;
    // The adapter chosen by the caller (zero-terminated UTF-16) and its LUID.
    // GLX renders on the X screen's own adapter; these are kept for the log.
    char16_t adapterDescription[128] = {};
    uint32_t adapterLuidLow = 0;
    uint32_t adapterLuidHigh = 0;
    PlatformData platformData;
    Resolution resolution;
    // Where the layer's log lines go from now on; none keeps the function
    // handed over before (lines are not written without one).
    bgfx_gl::LogFunction log = nullptr;
};

struct Caps {
    RendererType::Enum rendererType = RendererType::Noop;
    uint64_t supported = 0;
    uint16_t vendorId = BGFX_PCI_ID_NONE;
    uint16_t deviceId = 0;
    bool homogeneousDepth = false;
    bool originBottomLeft = false;
    uint16_t formats[TextureFormat::Count] = {};
    char16_t adapterDescription[128] = {}; // GL_RENDERER, zero-terminated
    struct Limits {
        uint32_t maxTextureSize = 0; // widest and highest 2-D texture; 0 without a context
    } limits;
};

class VertexLayout {
public:
    VertexLayout& begin();
    // asInt: the attribute is read as integers; a shader input declared as
    // an integer type (ivec2 ...) is fed integers whatever this says.
    VertexLayout& add(Attrib::Enum attrib, uint8_t num, AttribType::Enum type, bool normalized = false,
                      bool asInt = false);
    void end();

    bool has(Attrib::Enum attrib) const { return elements_[attrib].num != 0; }
    uint16_t getOffset(Attrib::Enum attrib) const { return elements_[attrib].offset; }
    uint16_t getStride() const { return stride_; }

    struct Element {
        uint8_t num = 0;
        AttribType::Enum type = AttribType::Float;
        bool normalized = false;
        bool asInt = false;
        uint16_t offset = 0;
    };
    const Element& element(Attrib::Enum attrib) const { return elements_[attrib]; }

private:
    Element elements_[Attrib::Count];
    uint16_t stride_ = 0;
};

struct TransientVertexBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t startVertex = 0;
    uint16_t stride = 0;
    VertexLayout layout;
};

struct TransientIndexBuffer {
    uint8_t* data = nullptr; // 16-bit indices
    uint32_t size = 0;
    uint32_t startIndex = 0;
};

bool init(const Init& init = {});
void shutdown();
// Size of the back buffer (the main window); format is kept as given.
void reset(uint32_t width, uint32_t height, uint32_t flags = BGFX_RESET_NONE,
           TextureFormat::Enum format = TextureFormat::Count);
// Runs the recorded frame, presents it and returns its number (1 for the
// first frame). With BGFX_RESET_VSYNC the present waits for the next refresh
// boundary, as a display shows a frame; it returns right after the present.
// The views into other windows then run in the time left before that
// boundary when they fit (by how long they took the last time), or right
// after the present when they have waited 200 ms, else not in this frame; a
// frame of such views alone takes no boundary. Their pictures are put on the
// screen by a thread of the layer's own shortly after.
uint32_t frame();
RendererType::Enum getRendererType();
const Caps* getCaps();

// Views 0 to kMaxViews - 1; calls with other ids are ignored.
constexpr ViewId kMaxViews = 32;
void setViewName(ViewId id, const char* name);
// Without a rectangle a view covers its whole target; an empty one draws nothing.
void setViewRect(ViewId id, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void setViewClear(ViewId id, uint16_t flags, uint32_t rgba = 0x000000ff, float depth = 1.0f, uint8_t stencil = 0);
void setViewMode(ViewId id, ViewMode::Enum mode);
// The projection becomes u_proj (16 floats, column-major); the view matrix
// has no predefined uniform here and is not used.
void setViewTransform(ViewId id, const void* view, const void* proj);
// An invalid handle is the back buffer.
void setViewFrameBuffer(ViewId id, FrameBufferHandle handle);
// A view without draws is cleared only when touched.
void touch(ViewId id);
// A switched-off view neither clears nor draws; its draws and blits of the
// frame are dropped. Views start switched on.
void setViewEnabled(ViewId id, bool enabled);

// pitch: bytes from one row of mem to the next; 0 for rows without gaps.
TextureHandle createTexture2D(uint16_t width, uint16_t height, bool hasMips, uint16_t numLayers,
                              TextureFormat::Enum format, uint64_t flags = BGFX_TEXTURE_NONE,
                              const Memory* mem = nullptr, uint32_t pitch = 0);
// Copies a rectangle between textures of the same format when `id` runs,
// before the view's draws. UINT16_MAX sizes reach to the source's edge.
void blit(ViewId id, TextureHandle dst, uint16_t dstX, uint16_t dstY, TextureHandle src, uint16_t srcX = 0,
          uint16_t srcY = 0, uint16_t width = UINT16_MAX, uint16_t height = UINT16_MAX);
// Fills data (rows without gaps, top row first, in the texture's own
// format; RGBA16F as half floats) after the views of the next frame have
// run. Returns the number frame() returns for that frame; 0 when nothing
// will be read.
uint32_t readTexture(TextureHandle handle, void* data, uint8_t mip = 0);

// An offscreen target with one colour texture (flags: its sampler flags).
FrameBufferHandle createFrameBuffer(uint16_t width, uint16_t height, TextureFormat::Enum format,
                                    uint64_t textureFlags = BGFX_SAMPLER_U_CLAMP | BGFX_SAMPLER_V_CLAMP);
// A swap chain: draws to it appear in the native window `nwh`.
FrameBufferHandle createFrameBuffer(void* nwh, uint16_t width, uint16_t height,
                                    TextureFormat::Enum format = TextureFormat::Count,
                                    TextureFormat::Enum depthFormat = TextureFormat::Count);
TextureHandle getTexture(FrameBufferHandle handle, uint8_t attachment = 0);

VertexBufferHandle createVertexBuffer(const Memory* mem, const VertexLayout& layout,
                                      uint16_t flags = BGFX_BUFFER_NONE);
// 16-bit indices.
IndexBufferHandle createIndexBuffer(const Memory* mem, uint16_t flags = BGFX_BUFFER_NONE);

// Transient buffers live until the end of the frame they were taken in.
uint32_t getAvailTransientVertexBuffer(uint32_t num, const VertexLayout& layout);
uint32_t getAvailTransientIndexBuffer(uint32_t num);
void allocTransientVertexBuffer(TransientVertexBuffer* tvb, uint32_t num, const VertexLayout& layout);
void allocTransientIndexBuffer(TransientIndexBuffer* tib, uint32_t num);

// mem holds a shader binary (header, uniform table, code); the GLSL code is
// compiled as written. An equal binary gives the same shader again.
ShaderHandle createShader(const Memory* mem, std::string* errorText = nullptr);
// On failure the shaders stay with the caller, whatever destroyShaders says.
ProgramHandle createProgram(ShaderHandle vsh, ShaderHandle fsh, bool destroyShaders = false,
                            std::string* errorText = nullptr);
// A name created again gives the same uniform; each create needs a destroy.
UniformHandle createUniform(const char* name, UniformType::Enum type, uint16_t num = 1);

void setState(uint64_t state, uint32_t rgba = 0);
void setVertexBuffer(uint8_t stream, VertexBufferHandle handle, uint32_t startVertex = 0,
                     uint32_t numVertices = UINT32_MAX);
void setVertexBuffer(uint8_t stream, const TransientVertexBuffer* tvb);
void setIndexBuffer(IndexBufferHandle handle, uint32_t firstIndex = 0, uint32_t numIndices = UINT32_MAX);
void setIndexBuffer(const TransientIndexBuffer* tib);
// flags: sampler flags; UINT32_MAX takes the texture's own.
void setTexture(uint8_t stage, UniformHandle sampler, TextureHandle handle, uint32_t flags = UINT32_MAX);
// Mat4 values are uploaded as stored: column-major, translation at 12-14.
void setUniform(UniformHandle handle, const void* value, uint16_t num = 1);
void submit(ViewId id, ProgramHandle program, uint32_t depth = 0, uint8_t flags = BGFX_DISCARD_ALL);

void destroy(TextureHandle handle);
void destroy(FrameBufferHandle handle); // also its colour texture
void destroy(VertexBufferHandle handle);
void destroy(IndexBufferHandle handle);
void destroy(ShaderHandle handle);
void destroy(ProgramHandle handle);
void destroy(UniformHandle handle);

} // namespace bgfx
