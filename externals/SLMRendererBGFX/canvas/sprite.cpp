#include "sprite.h"

#include "overlay_function.h"

namespace {

// Positive overlap of two spans; in 64 bits, since a client's rectangle may
// reach past the 32-bit range.
bool overlapsAlong(int64_t start, int64_t length, int64_t otherStart, int64_t otherLength)
{
    return start < otherStart + otherLength && otherStart < start + length;
}

} // namespace

SpriteSLMBase::SpriteSLMBase(bgfx::ViewId view, const std::string& name, const SpriteRect& rect) : view(view)
{
    content = rect;
    bgfx::setViewName(view, name.c_str());
    bgfx::setViewMode(view, bgfx::ViewMode::Sequential);
    setViewRect(rect);
}

void SpriteSLMBase::setViewRect(const SpriteRect& rect)
{
    viewRect_ = rect;
    bgfx::setViewRect(view, uint16_t(rect.x), uint16_t(rect.y), uint16_t(rect.width), uint16_t(rect.height));
}

void SpriteSLMBase::selectOverlays(const std::vector<std::shared_ptr<OverlayFunction>>& list, uint8_t mask)
{
    overlays = {};
    overlayCount = 0;
    for (const std::shared_ptr<OverlayFunction>& overlay : list) {
        if (overlayCount == OverlaySlots)
            break;
        const bool targeted = (overlay->targetMask & mask) != 0;
        const bool overlaps = overlapsAlong(content.x, content.width, overlay->x, overlay->width) &&
                              overlapsAlong(content.y, content.height, overlay->y, overlay->height);
        if (targeted && overlaps)
            overlays[overlayCount++] = overlay;
    }
}
