#pragma once
// The OpenGL objects behind the handles, and the execution of a recorded
// frame. Runs on the thread that owns the context.

#include "glx_context.h"
#include "handle_pool.h"
#include "idle_textures.h"
#include "recorder.h"
#include "view_history.h"
#include "window_presenter.h"

#include <bgfx/bgfx.h>

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <memory>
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
    // Changes with every new content (made, drawn into, blitted into), never
    // to a value that another content of any texture had.
    uint64_t version = 0;
};

struct GlFrameBuffer {
    GLuint fbo = 0;
    TextureHandle color = BGFX_INVALID_HANDLE;
    XWindowId window = 0; // a swap chain's window
    uint16_t width = 0, height = 0;
    uint64_t serial = 0;
    // An offscreen target's: the views whose result it holds.
    TargetHistory held;
};

// Buffers keep their bytes, so that a draw can be compared with the last.
struct GlVertexBuffer {
    GLuint id = 0;
    std::vector<uint8_t> bytes;
    VertexLayout layout;
};

struct GlIndexBuffer {
    GLuint id = 0;
    std::vector<uint8_t> bytes;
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
    uint64_t serial = 0;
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
    uint64_t serial = 0;
};

// Size of the main window's back buffer as the caller set it.
struct BackBuffer {
    uint32_t width = 0, height = 0;
};

// Where the views of a window other than the main one draw: a frame buffer
// of the swap chain's size, read back and put into the window by the
// presenter. The main window is drawn straight into its back buffer.
struct WindowSurface {
    GLuint fbo = 0, color = 0, depthStencil = 0;
    uint32_t width = 0, height = 0;
};

// The vertices a draw reads: the buffer, its bytes and layout, and which of
// its vertices.
struct VertexRange {
    GLuint buffer = 0;
    const VertexLayout* layout = nullptr;
    const uint8_t* bytes = nullptr; // the whole buffer's
    uint32_t size = 0;              // bytes
    uint32_t first = 0, count = 0;
};

// The indices a draw reads.
struct IndexRange {
    GLuint buffer = 0;
    const uint8_t* bytes = nullptr; // the whole buffer's
    uint32_t available = 0;         // indices in the buffer
    uint32_t indexBytes = 2;
    uint32_t first = 0, count = 0;
};

class GlRenderer {
public:
    bool init(GlxContext& glx, const std::string& displayName);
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

    // Runs the views into offscreen targets and the main window in id order,
    // but not those that would leave an offscreen target as it is, then the
    // read-backs. The views into other windows wait for executeOtherWindows.
    void executeFrame(Recorder& recorder, const BackBuffer& backBuffer);
    // Whether the frame drew into an offscreen target or the main window.
    bool drewOwnTargets() const { return drewOffscreen_ || mainDrawn_; }
    // Whether the frame has views into other windows.
    bool hasOtherWindowViews() const { return otherWindowViews_; }
    // Runs the views into other windows and hands their pictures to the
    // presenter, which puts them on the screen without this thread.
    void executeOtherWindows(Recorder& recorder);
    // Presents the main window when the frame drew into it, and waits until
    // the server has shown it.
    void presentFrame();

private:
    // The colours of the main window's back buffer at the points asked for (bgfx_gl/presents.h).
    void sampleMainWindow();
    enum class TargetKind { None, Offscreen, MainWindow, OtherWindow };
    struct Target {
        uint32_t width = 0, height = 0; // the size views default to
        uint32_t glHeight = 0;          // rows of the GL surface, for flipping
    };

    TargetKind kindOf(const ViewState& view);
    bool bindTarget(TargetKind kind, FrameBufferHandle handle, const BackBuffer& backBuffer, Target& target);
    static bool drawsIn(const ViewState& view, const ViewFrame& frame);
    bool bindSurface(const GlFrameBuffer& swapChain, uint32_t& height);
    bool bindBackBuffer(uint32_t& height);
    void dropSurface(XWindowId window);
    bool hasSwapChain(XWindowId window);
    // The pixels a view covers in its target; empty for none.
    static Rect viewRect(const ViewState& view, const Target& target);
    void runView(const ViewState& view, const ViewFrame& frame, const Target& target);
    // Per view: whether its run would leave its offscreen target as it is.
    // Notes what each offscreen target holds once the frame has run.
    std::array<bool, kMaxViews> offscreenViewsToSkip(const Recorder& recorder);
    ViewExecution recordView(ViewId id, const Recorder& recorder, const GlFrameBuffer& target,
                             const std::set<uint16_t>& writtenTextures);
    void recordDraw(const Draw& draw, const std::set<uint16_t>& writtenTextures, ViewExecution& execution);
    // The texture got another content from a blit: an offscreen target whose
    // texture it is no longer holds what its views made.
    void blittedInto(uint16_t idx);
    void blit(const Blit& blit);
    void readBack(const ReadBack& readBack);
    void draw(const Draw& draw, const ViewState& view);
    bool vertexRange(const VertexSource& vertices, VertexRange& range);
    bool indexRange(const IndexSource& indices, IndexRange& range);
    void applyState(uint64_t state, uint32_t blendFactor);
    void uploadUniforms(const GlProgram& program, const Draw& draw);
    void bindTextures(const GlProgram& program, const Draw& draw);
    void bindVertices(const GlProgram& program, const VertexRange& vertices);
    GLuint sampler(uint32_t flags);
    void uploadTransients(Recorder& recorder);
    // A kept texture of that shape, else a new one with its storage; bound.
    GLuint textureFor(const TextureShape& shape, int levels, bool reuse);
    // Deletes the kept textures when that was asked for.
    void giveIdleTexturesBackIfAsked();
    uint64_t newSerial() { return ++serials_; }

    GlxContext* glx_ = nullptr;
    std::unique_ptr<WindowPresenter> presenter_;
    uint64_t serials_ = 0;
    GLuint vertexArray_ = 0;
    GLuint transientVertices_ = 0, transientIndices_ = 0;
    const uint8_t* transientVertexData_ = nullptr;
    const uint8_t* transientIndexData_ = nullptr;
    uint32_t transientVertexBytes_ = 0, transientIndexCount_ = 0; // of this frame
    bool anisotropy_ = false;
    std::map<uint32_t, GLuint> samplers_;
    std::map<XWindowId, WindowSurface> surfaces_;
    // This frame's:
    bool mainMeasured_ = false;
    uint32_t mainWidth_ = 0, mainHeight_ = 0;
    bool mainDrawn_ = false;
    bool drewOffscreen_ = false;
    bool otherWindowViews_ = false;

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
