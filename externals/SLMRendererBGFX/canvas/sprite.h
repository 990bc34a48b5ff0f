#pragma once
// Drawable objects of the render thread: an area of the SLM image (the
// content rectangle) shown through a view of its own, with up to four
// overlay functions. Render thread only, unless a member says otherwise.

#include <bgfx/bgfx.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SpriteMaterial;
struct OverlayFunction;

struct SpriteRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const SpriteRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// Whether the rectangles together cover every pixel of `area`.
bool rectanglesCover(const std::vector<SpriteRect>& parts, const SpriteRect& area);
// Whether two rectangles share a pixel.
bool rectanglesOverlap(const SpriteRect& a, const SpriteRect& b);

class Sprite {
public:
    Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    virtual ~Sprite() = default;

    // Pixels of the SLM image that the view shows.
    SpriteRect content;
    // A material of the render thread's cache; not owned.
    SpriteMaterial* material = nullptr;
    // For sprites that draw a texture of their own.
    bgfx::TextureHandle texture BGFX_INVALID_HANDLE;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
};

class SpriteSLMBase : public Sprite {
public:
    static constexpr int OverlaySlots = 4;

    // Names the view, draws it in submission order and gives it `rect` as
    // content and view rectangle.
    SpriteSLMBase(bgfx::ViewId view, const std::string& name, const SpriteRect& rect);

    // Draws through `to` from now on, named and set up as at construction.
    void moveToView(bgfx::ViewId to, const std::string& name);

    // Where the view lies in its frame buffer.
    const SpriteRect& viewRect() const { return viewRect_; }
    void setViewRect(const SpriteRect& rect);

    // Takes, in list order and at most four, the overlays whose target mask
    // shares a bit with `mask` and whose rectangle overlaps the content with
    // a positive area.
    void selectOverlays(const std::vector<std::shared_ptr<const OverlayFunction>>& overlays, uint8_t mask);
    // Each slot in use takes the overlay of its id as `overlays` holds it now;
    // one that left the list stays until the next selection.
    void updateOverlays(const std::vector<std::shared_ptr<const OverlayFunction>>& overlays);
    // Whether a slot in use holds the overlay of that id (hold the overlay list's mutex).
    bool holdsOverlay(int32_t id) const;

    // Changed only through moveToView.
    bgfx::ViewId view;
    std::array<std::shared_ptr<const OverlayFunction>, OverlaySlots> overlays;
    int32_t overlayCount = 0;

private:
    SpriteRect viewRect_;
};

// The full-image sprite of a deferred pass.
class SpriteSLMDeferred : public SpriteSLMBase {
public:
    using SpriteSLMBase::SpriteSLMBase;
};
