#pragma once
// Textures whose handles were destroyed, one kept per size and format for a
// later texture of that shape: the software rasteriser maps fresh memory for
// every new texture and faults it in on the first upload, which costs a new
// pattern about as much as drawing it. One per shape serves a client that
// shows pattern after pattern, and a burst of destroyed textures leaves no
// more than that behind. What is kept idle is bounded; the oldest textures
// go first.

#include <bgfx/bgfx.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>

namespace bgfx::detail {

struct TextureShape {
    uint16_t width = 0, height = 0;
    TextureFormat::Enum format = TextureFormat::Unknown;
    bool operator==(const TextureShape& other) const
    {
        return width == other.width && height == other.height && format == other.format;
    }
};

class IdleTextures {
public:
    using Delete = std::function<void(uint32_t id)>;

    IdleTextures(size_t bound, Delete remove) : bound_(bound), delete_(std::move(remove)) {}
    IdleTextures(const IdleTextures&) = delete;
    IdleTextures& operator=(const IdleTextures&) = delete;

    // The id of a kept texture of that shape, which is no longer kept; 0 when
    // none is.
    uint32_t take(const TextureShape& shape);
    // Keeps the texture of `bytes` within the bound, deleting the oldest kept
    // ones to make room; deletes it itself when one of its shape is kept or
    // it alone exceeds the bound.
    void keep(uint32_t id, const TextureShape& shape, size_t bytes);
    // Deletes every kept texture.
    void clear();
    size_t bytes() const { return bytes_; }

private:
    struct Kept {
        uint32_t id;
        TextureShape shape;
        size_t bytes;
    };

    const size_t bound_;
    Delete delete_;
    std::list<Kept> kept_; // oldest first
    size_t bytes_ = 0;
};

// Whether a request to give the kept textures back came since the last call
// (see bgfx_gl/idle_textures.h).
bool idleTexturesAskedBack();

} // namespace bgfx::detail
