/*
 * Holds the GL ids of textures kept for reuse, oldest first, at most one per shape, with their
 * total bytes within a bound. take hands one back, keep adds one and evicts the oldest until the
 * new one fits, and clear deletes them all. releaseIdleTextures sets an atomic flag that
 * idleTexturesAskedBack reads and resets.
 */
#include "idle_textures.h"

#include <bgfx_gl/idle_textures.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<bool> s_askedBack{false};

} // namespace

namespace bgfx_gl {

void releaseIdleTextures()
{
    s_askedBack.store(true);
}

} // namespace bgfx_gl

namespace bgfx::detail {

uint32_t IdleTextures::take(const TextureShape& shape)
{
    // Returns 0 when no texture of this shape is kept; GL never names a texture 0.
    for (auto each = kept_.begin(); each != kept_.end(); ++each)
        if (each->shape == shape) {
            const uint32_t id = each->id;
            bytes_ -= each->bytes;
            kept_.erase(each);
            return id;
        }
    return 0;
}

void IdleTextures::keep(uint32_t id, const TextureShape& shape, size_t bytes)
{
    const bool kept = std::any_of(kept_.begin(), kept_.end(), [&](const Kept& each) { return each.shape == shape; });
    // A second texture of an already kept shape, or one larger than the whole bound, is deleted at
    // once.
    if (kept || bytes > bound_) {
        delete_(id);
        return;
    }
    // Evicts from the front, the oldest kept texture, until the new one fits.
    while (bytes_ + bytes > bound_) {
        delete_(kept_.front().id);
        bytes_ -= kept_.front().bytes;
        kept_.pop_front();
    }
    kept_.push_back({id, shape, bytes});
    bytes_ += bytes;
}

void IdleTextures::clear()
{
    for (const Kept& each : kept_)
        delete_(each.id);
    kept_.clear();
    bytes_ = 0;
}

bool idleTexturesAskedBack()
{
    // exchange reads and clears the flag in one step, so each request is reported once even across
    // threads.
    return s_askedBack.exchange(false);
}

} // namespace bgfx::detail
