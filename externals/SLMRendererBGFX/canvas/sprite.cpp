/*
 * Rectangle tests and the view and overlay bookkeeping of SpriteSLMBase. rectanglesCover cuts the
 * area at every part edge into a grid of cells, marks each clipped part in a table of differences
 * and sums that table into coverage counts. A SpriteSLMBase keeps its view rectangle so that
 * moveToView can set it again on a new bgfx view. selectOverlays fills the overlay slots, and
 * updateOverlays refreshes them by id.
 */
#include "sprite.h"

#include "overlay_function.h"

#include <algorithm>

namespace {

// Positive overlap of two spans; in 64 bits, since a client's rectangle may
// reach past the 32-bit range.
bool overlapsAlong(int64_t start, int64_t length, int64_t otherStart, int64_t otherLength)
{
    // Spans are half-open: [0, 10) and [10, 20) give 0 < 20 but not 10 < 10, so spans whose edges
    // only touch do not overlap.
    return start < otherStart + otherLength && otherStart < start + length;
}

// The edges of the parts that fall inside [start, end], with both ends.
std::vector<int64_t> edgesWithin(const std::vector<SpriteRect>& parts, int64_t start, int64_t end, bool across)
{
    // Both ends are always in the list; sort and unique give each edge one index for the
    // lower_bound lookups in rectanglesCover.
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
    // An area of no size counts as covered.
    if (right <= left || bottom <= top)
        return true;
    // Every cell between neighbouring edges lies wholly inside or outside each
    // part; a table of differences marks the cells of each part in constant
    // time, so that a grid of many tiles costs its cells, not cells x parts.
    const std::vector<int64_t> xs = edgesWithin(parts, left, right, true);
    const std::vector<int64_t> ys = edgesWithin(parts, top, bottom, false);
    const size_t columns = xs.size(), rows = ys.size();
    std::vector<int32_t> marks(columns * rows, 0);
    const auto index = [](const std::vector<int64_t>& edges, int64_t edge) {
        return size_t(std::lower_bound(edges.begin(), edges.end(), edge) - edges.begin());
    };
    // Example: area 0,0 10x10 with parts 0,0 5x10 and 5,0 5x10 gives xs {0, 5, 10} and ys {0, 10};
    // row 0 of marks ends as 1, 0, -1 and sums to 1, 1, 0, with the 0 in the last column, which is
    // never checked.
    for (const SpriteRect& part : parts) {
        const int64_t x0 = std::max<int64_t>(part.x, left);
        const int64_t x1 = std::min<int64_t>(int64_t(part.x) + part.width, right);
        const int64_t y0 = std::max<int64_t>(part.y, top);
        const int64_t y1 = std::min<int64_t>(int64_t(part.y) + part.height, bottom);
        if (x1 <= x0 || y1 <= y0)
            continue;
        // Each clipped edge is either an end of the area or a part edge inside it, so lower_bound
        // finds it exactly in the edge list.
        const size_t i0 = index(xs, x0), i1 = index(xs, x1), j0 = index(ys, y0), j1 = index(ys, y1);
        // Plus at the top-left cell, minus past the right edge and below the bottom edge, and plus
        // at the far corner to undo the double minus.
        ++marks[j0 * columns + i0];
        --marks[j0 * columns + i1];
        --marks[j1 * columns + i0];
        ++marks[j1 * columns + i1];
    }
    // Summed up, each cell holds how many parts cover it.
    for (size_t j = 0; j < rows; ++j)
        for (size_t i = 0; i < columns; ++i) {
            // The sum is built in place: the cells to the left, above and on the diagonal already
            // hold sums, so left plus above minus diagonal gives this cell's count.
            int32_t& cell = marks[j * columns + i];
            if (i > 0)
                cell += marks[j * columns + i - 1];
            if (j > 0)
                cell += marks[(j - 1) * columns + i];
            if (i > 0 && j > 0)
                cell -= marks[(j - 1) * columns + i - 1];
            // The last column and the last row lie on the closing edges and are not cells; a real
            // cell at 0 is a gap.
            if (i + 1 < columns && j + 1 < rows && cell <= 0)
                return false;
        }
    return true;
}

bool rectanglesOverlap(const SpriteRect& a, const SpriteRect& b)
{
    return overlapsAlong(a.x, a.width, b.x, b.width) && overlapsAlong(a.y, a.height, b.y, b.height);
}

SpriteSLMBase::SpriteSLMBase(bgfx::ViewId view, const std::string& name, const SpriteRect& rect)
    : view(view), viewRect_(rect)
{
    content = rect;
    moveToView(view, name);
}

void SpriteSLMBase::moveToView(bgfx::ViewId to, const std::string& name)
{
    // Only the sprite's own settings move here; nothing in this method resets the view it leaves.
    view = to;
    bgfx::setViewName(view, name.c_str());
    bgfx::setViewMode(view, bgfx::ViewMode::Sequential);
    setViewRect(viewRect_);
}

void SpriteSLMBase::setViewRect(const SpriteRect& rect)
{
    viewRect_ = rect;
    bgfx::setViewRect(view, uint16_t(rect.x), uint16_t(rect.y), uint16_t(rect.width), uint16_t(rect.height));
}

void SpriteSLMBase::selectOverlays(const std::vector<std::shared_ptr<const OverlayFunction>>& list, uint8_t mask)
{
    // The slots themselves are reset, not just the count, so the old overlays are let go.
    overlays = {};
    overlayCount = 0;
    for (const std::shared_ptr<const OverlayFunction>& overlay : list) {
        if (overlayCount == OverlaySlots)
            break;
        const bool targeted = (overlay->targetMask & mask) != 0;
        const bool overlaps = overlapsAlong(content.x, content.width, overlay->x, overlay->width) &&
                              overlapsAlong(content.y, content.height, overlay->y, overlay->height);
        if (targeted && overlaps)
            overlays[overlayCount++] = overlay;
    }
}

void SpriteSLMBase::updateOverlays(const std::vector<std::shared_ptr<const OverlayFunction>>& list)
{
    for (auto slot = overlays.begin(); slot != overlays.begin() + overlayCount; ++slot) {
        const int32_t id = (*slot)->id;
        const auto now = std::find_if(list.begin(), list.end(), [id](const auto& overlay) { return overlay->id == id; });
        if (now != list.end())
            *slot = *now;
    }
}

bool SpriteSLMBase::holdsOverlay(int32_t id) const
{
    return std::any_of(overlays.begin(), overlays.begin() + overlayCount,
                       [id](const std::shared_ptr<const OverlayFunction>& overlay) { return overlay->id == id; });
}
