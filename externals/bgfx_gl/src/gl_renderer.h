#pragma once
// The OpenGL objects behind the handles, and the execution of a recorded
// frame. Runs on the thread that owns the context.

#include "glx_context.h"
#include "handle_pool.h"
#include "idle_textures.h"
#include "recorder.h"

#include <bgfx/bgfx.h>

#include <epoxy/gl.h>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace bgfx::detail {

struct GlTexture {
    GLuint id = 0;
    uint16_t width = 0, height = 0;
    TextureFormat::Enum format = TextureFormat::Unknown;
    uint64_t flags = 0;
    // Render targets and blit destinations hold the image's top row last.
    bool bottomUp = false;
    // One level, made from pixels: kept for reuse once destroyed.
    bool reusable = false;
};

struct GlFrameBuffer {
    GLuint fbo = 0;
    TextureHandle color = BGFX_INVALID_HANDLE;
    XWindowId window = 0; // a swap chain's window
    uint16_t width = 0, height = 0;
};

struct GlVertexBuffer {
    GLuint id = 0;
    uint32_t size = 0;
    VertexLayout layout;
};

struct GlIndexBuffer {
    GLuint id = 0;
    uint32_t size = 0;
    uint32_t indexBytes = 2;
};

struct GlShader {
    GLuint id = 0;
    char stage = 0;
    std::string binary; // to find an equal binary again
    uint32_t references = 1;
};

struct GlUniform {
    std::string name;
    UniformType::Enum type;
    uint16_t num;
    uint32_t references = 1;
};

struct ProgramUniform {
    GLint location;
    GLenum type;
    GLint size;
};

struct ProgramAttribute {
    GLint location;
    Attrib::Enum attrib;
    bool integer;
};

struct GlProgram {
    GLuint id = 0;
    ShaderHandle vsh = BGFX_INVALID_HANDLE, fsh = BGFX_INVALID_HANDLE;
    bool ownsShaders = false;
    std::unordered_map<std::string, ProgramUniform> uniforms;
    std::vector<ProgramAttribute> attributes; // a_* inputs this layer feeds
    GLint projLocation = -1;
};

// Size of the main window's back buffer as the caller set it.
struct BackBuffer {
    uint32_t width = 0, height = 0;
};

// Where the views of a window draw while a frame draws into more than one
// window: the window's back buffer does not keep its content when the
// context moves to another window and back, so each window gets a frame
// buffer of its size, copied in just before its swap. The only window of a
// frame is drawn straight into its back buffer.
struct WindowSurface {
    GLuint fbo = 0, color = 0, depthStencil = 0;
    uint32_t width = 0, height = 0;
};

class GlRenderer {
public:
    bool init(GlxContext& glx);
    // Frees every object still alive.
    void shutdown();
    void fillCaps(Caps& caps);

    TextureHandle createTexture(uint16_t width, uint16_t height, bool hasMips, uint16_t numLayers,
                                TextureFormat::Enum format, uint64_t flags, const Memory* mem, uint32_t pitch);
    const GlTexture* texture(TextureHandle handle) { return textures_.get(handle.idx); }
    FrameBufferHandle createFrameBuffer(uint16_t width, uint16_t height, TextureFormat::Enum format,
                                        uint64_t textureFlags);
    FrameBufferHandle createSwapChain(XWindowId window, uint16_t width, uint16_t height);
    TextureHandle frameBufferTexture(FrameBufferHandle handle);
    VertexBufferHandle createVertexBuffer(const Memory* mem, const VertexLayout& layout);
    IndexBufferHandle createIndexBuffer(const Memory* mem, bool index32);
    ShaderHandle createShader(const Memory* mem, std::string* errorText);
    ProgramHandle createProgram(ShaderHandle vsh, ShaderHandle fsh, bool destroyShaders, std::string* errorText);
    UniformHandle createUniform(const char* name, UniformType::Enum type, uint16_t num);
    const GlUniform* uniform(UniformHandle handle) { return uniforms_.get(handle.idx); }

    void destroyTexture(uint16_t idx);
    void destroyFrameBuffer(uint16_t idx);
    void destroyVertexBuffer(uint16_t idx);
    void destroyIndexBuffer(uint16_t idx);
    void releaseShader(uint16_t idx);
    void destroyProgram(uint16_t idx);
    void releaseUniform(uint16_t idx);

    // Runs the views in id order and reads back.
    void executeFrame(Recorder& recorder, const BackBuffer& backBuffer);
    // Presents every window that the frame drew to, and waits until the
    // server has shown them.
    void presentFrame();

private:
    struct Target {
        uint32_t width = 0, height = 0; // the size views default to
        uint32_t glHeight = 0;          // rows of the GL surface, for flipping
        XWindowId window = 0;           // to present, 0 for offscreen targets
    };

    bool bindTarget(FrameBufferHandle handle, const BackBuffer& backBuffer, Target& target);
    static bool drawsIn(const ViewState& view, const ViewFrame& frame);
    // The one window the frame draws into; 0 for none or several.
    XWindowId soleWindow(const Recorder& recorder);
    bool bindSurface(XWindowId window, uint32_t& height);
    bool bindBackBuffer(XWindowId window, uint32_t& height);
    void present(XWindowId window);
    void dropSurface(XWindowId window);
    void runView(const ViewState& view, const ViewFrame& frame, const Target& target);
    void blit(const Blit& blit);
    void readBack(const ReadBack& readBack);
    void draw(const Draw& draw, const ViewState& view);
    void applyState(uint64_t state, uint32_t blendFactor);
    void uploadUniforms(const GlProgram& program, const Draw& draw);
    void bindTextures(const GlProgram& program, const Draw& draw);
    bool bindVertices(const GlProgram& program, const VertexSource& vertices, uint32_t& count);
    GLuint sampler(uint32_t flags);
    void uploadTransients(Recorder& recorder);
    // A kept texture of that shape, else a new one with its storage; bound.
    GLuint textureFor(const TextureShape& shape, int levels, bool reuse);
    // Deletes the kept textures when that was asked for.
    void giveIdleTexturesBackIfAsked();

    GlxContext* glx_ = nullptr;
    GLuint vertexArray_ = 0;
    GLuint transientVertices_ = 0, transientIndices_ = 0;
    uint32_t transientVertexBytes_ = 0, transientIndexCount_ = 0; // of this frame
    bool anisotropy_ = false;
    std::map<uint32_t, GLuint> samplers_;
    std::map<XWindowId, WindowSurface> surfaces_;
    std::set<XWindowId> measuredWindows_; // sizes checked this frame
    std::set<XWindowId> drawnWindows_;
    XWindowId directWindow_ = 0; // drawn without a surface this frame
    uint32_t directHeight_ = 0;

    HandlePool<GlTexture> textures_;
    IdleTextures idleTextures_{size_t(256) << 20, [](uint32_t id) {
                                   const GLuint texture = id;
                                   glDeleteTextures(1, &texture);
                               }};
    HandlePool<GlFrameBuffer> frameBuffers_;
    HandlePool<GlVertexBuffer> vertexBuffers_;
    HandlePool<GlIndexBuffer> indexBuffers_;
    HandlePool<GlShader> shaders_;
    HandlePool<GlProgram> programs_;
    HandlePool<GlUniform> uniforms_;
};

} // namespace bgfx::detail
