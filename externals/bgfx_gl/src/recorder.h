#pragma once
// What the caller records for the next frame: the lasting view settings, the
// draw being built, and per view the submitted draws and blits.

#include <bgfx/bgfx.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bgfx::detail {

constexpr uint8_t kMaxTextureStages = 16;
// A draw without setState writes colour and alpha, nothing else.
constexpr uint64_t kDefaultDrawState = BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A;

struct Rect {
    uint16_t x = 0, y = 0, width = 0, height = 0;
};

struct ViewState {
    std::string name;
    bool hasRect = false;
    Rect rect;
    uint16_t clearFlags = BGFX_CLEAR_NONE;
    uint32_t clearRgba = 0x000000ff;
    float clearDepth = 1.0f;
    uint8_t clearStencil = 0;
    ViewMode::Enum mode = ViewMode::Default;
    float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    FrameBufferHandle frameBuffer = BGFX_INVALID_HANDLE;
    bool enabled = true;
};

struct TextureBinding {
    bool bound = false;
    UniformHandle sampler = BGFX_INVALID_HANDLE;
    TextureHandle texture = BGFX_INVALID_HANDLE;
    uint32_t flags = UINT32_MAX;
};

struct UniformValue {
    UniformHandle handle;
    uint16_t num;
    std::vector<float> values;
};

enum class Source { None, Buffer, Transient };

struct VertexSource {
    Source source = Source::None;
    VertexBufferHandle buffer = BGFX_INVALID_HANDLE;
    uint32_t startVertex = 0;
    uint32_t numVertices = UINT32_MAX;
    VertexLayout layout; // of transient vertices
};

struct IndexSource {
    Source source = Source::None;
    IndexBufferHandle buffer = BGFX_INVALID_HANDLE;
    uint32_t firstIndex = 0;
    uint32_t numIndices = UINT32_MAX;
};

struct Draw {
    ProgramHandle program = BGFX_INVALID_HANDLE;
    uint64_t state = kDefaultDrawState;
    uint32_t blendFactor = 0;
    VertexSource vertices;
    IndexSource indices;
    std::array<TextureBinding, kMaxTextureStages> textures;
    std::vector<UniformValue> uniforms;
};

struct Blit {
    TextureHandle dst;
    uint16_t dstX, dstY;
    TextureHandle src;
    uint16_t srcX, srcY, width, height;
};

struct ReadBack {
    TextureHandle texture;
    void* data;
    uint8_t mip;
};

struct ViewFrame {
    std::vector<Draw> draws;
    std::vector<Blit> blits;
    bool touched = false;
};

// Bump allocation of one frame's transient vertices or indices.
class TransientArena {
public:
    explicit TransientArena(uint32_t capacity) : data_(new uint8_t[capacity]), capacity_(capacity) {}

    // Bytes left once the next block is aligned to `align`.
    uint32_t available(uint32_t align) const;
    // Offset of a new block, UINT32_MAX when it does not fit.
    uint32_t take(uint32_t bytes, uint32_t align);
    uint8_t* at(uint32_t offset) { return data_.get() + offset; }
    uint32_t used() const { return used_; }
    void reset() { used_ = 0; }

private:
    uint32_t alignedUsed(uint32_t align) const;

    std::unique_ptr<uint8_t[]> data_;
    uint32_t capacity_;
    uint32_t used_ = 0;
};

struct Recorder {
    static constexpr uint32_t kTransientVertexBytes = 4 << 20;
    static constexpr uint32_t kTransientIndexBytes = 1 << 20;

    std::array<ViewState, kMaxViews> views;
    std::array<ViewFrame, kMaxViews> frames;
    std::vector<ReadBack> readBacks;
    Draw pending;
    TransientArena transientVertices{kTransientVertexBytes};
    TransientArena transientIndices{kTransientIndexBytes};

    // Adds the pending draw to the view; BGFX_DISCARD_NONE keeps its settings
    // for the next draw.
    void submit(ViewId id, ProgramHandle program, uint8_t discard);
    // Forgets the frame's draws, blits, read-backs and transient buffers.
    void endFrame();
};

} // namespace bgfx::detail
