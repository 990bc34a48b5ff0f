#include "sprite.h"

#include "overlay_function.h"

#include <algorithm>

namespace {

// Positive overlap of two spans; in 64 bits, since a client's rectangle may
// reach past the 32-bit range.
bool overlapsAlong(int64_t start, int64_t length, int64_t otherStart, int64_t otherLength)
{
    return start < otherStart + otherLength && otherStart < start + length;
}

// The edges of the parts that fall inside [start, end], with both ends.
std::vector<int64_t> edgesWithin(const std::vector<SpriteRect>& parts, int64_t start, int64_t end, bool across)
{
    std::vector<int64_t> edges{start, end};
    for (const SpriteRect& part : parts) {
        const int64_t from = across ? part.x : part.y;
        const int64_t to = from + (across ? part.width : part.height);
        for (int64_t edge : {from, to})
            if (edge > start && edge < end)
                edges.push_back(edge);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

} // namespace

bool rectanglesCover(const std::vector<SpriteRect>& parts, const SpriteRect& area)
{
    const int64_t left = area.x, top = area.y, right = left + area.width, bottom = top + area.height;
    if (right <= left || bottom <= top)
        return true;
    // Every cell between neighbouring edges lies wholly inside or outside each part.
    const std::vector<int64_t> xs = edgesWithin(parts, left, right, true);
    const std::vector<int64_t> ys = edgesWithin(parts, top, bottom, false);
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const bool covered = std::any_of(parts.begin(), parts.end(), [&](const SpriteRect& part) {
                return part.width > 0 && part.height > 0 && part.x <= xs[i] && xs[i + 1] <= int64_t(part.x) + part.width &&
                       part.y <= ys[j] && ys[j + 1] <= int64_t(part.y) + part.height;
            });
            if (!covered)
                return false;
        }
    return true;
}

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
