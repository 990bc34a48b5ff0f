#pragma once
// A stand-in for the rendering layer, linked into a test instead of the
// OpenGL one: it draws nothing and records exactly what the caller asked for.
// Per frame it keeps the views that took part (switched on, and touched or
// drawn to); it keeps every texture and frame buffer made, with its
// arguments, and when destroy() took effect (at the end of the frame after
// the request, as in the real layer). Any thread may read the records.

#include <bgfx/bgfx.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace recording_layer {

struct Texture {
    uint16_t idx = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    bool hasMips = false;
    uint16_t layers = 0;
    bgfx::TextureFormat::Enum format = bgfx::TextureFormat::Unknown;
    uint64_t flags = 0;
    uint32_t pitch = 0;
    std::vector<uint8_t> data; // as handed over
    bool alive = true;
};

struct FrameBuffer {
    uint16_t idx = 0;
    void* window = nullptr; // null for an offscreen target
    uint16_t width = 0;
    uint16_t height = 0;
    bool alive = true;
};

struct View {
    std::string name;
    uint16_t x = 0, y = 0, width = 0, height = 0;
    bgfx::FrameBufferHandle frameBuffer BGFX_INVALID_HANDLE;
};

// Forgets everything; the layer is then not running.
void reset();
// What the next init answers, and the renderer type it reports.
void setInitResult(bool succeeds, bgfx::RendererType::Enum type = bgfx::RendererType::Noop);
bool running();
// Views drawn in each frame so far.
std::vector<std::set<bgfx::ViewId>> frames();
size_t frameCount();
std::vector<Texture> textures();
std::vector<FrameBuffer> frameBuffers();
View view(bgfx::ViewId id);
// The back buffer sizes asked for by reset().
std::vector<std::pair<uint32_t, uint32_t>> resets();

} // namespace recording_layer
