/*
 * Keeps canvases by id, with a pool of free bgfx views and a list of queued operations, under one
 * mutex. queueOperations turns a client's canvas list into remove, update and add operations.
 * applyOperations, run later, carries them out in order, reassigns views to follow the map's order
 * and asks every canvas to redraw. Canvas 0 always uses Canvas0View and never takes from or
 * returns to the pool.
 */
#include "slm_canvas_map.h"

#include <algorithm>

SLMCanvasMap::SLMCanvasMap()
{
    // Views are pushed from the last down to Canvas0View + 1, so pop_back hands out the lowest
    // free view first.
    for (int view = LastCanvasView; view > Canvas0View; --view)
        freeViews_.push_back(bgfx::ViewId(view));
}

SLMCanvas* SLMCanvasMap::find(int32_t id) const
{
    const auto found = canvases_.find(id);
    return found == canvases_.end() ? nullptr : found->second.get();
}

bool SLMCanvasMap::queueOperations(const SLMCanvasInfo* entries, int32_t count, bool replace,
                                   std::vector<int32_t>& added)
{
    const SLMCanvasInfo* const end = entries + count;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, canvas] : canvases_) {
        const SLMCanvasInfo* entry = std::find_if(entries, end, [id = id](const auto& each) { return each.id == id; });
        // A canvas missing from the entries stays unless the list replaces; a listed one stays
        // unless its RemoveCanvas flag is set.
        const bool stays = entry == end ? !replace : (entry->flags & SLMCanvasInfo::RemoveCanvas) == 0;
        if (!stays)
            operations_.push_back({CanvasOperation::Remove, id, 0, 0, 0, 0});
    }
    bool accepted = true;
    for (const SLMCanvasInfo* entry = entries; entry != end; ++entry) {
        // Ids outside 0 to CanvasLimit - 1 are rejected, and canvas 0 can be updated here but not
        // added, since added ids start at 1.
        const bool exists = entry->id >= 0 && entry->id < SLMData::CanvasLimit && canvases_.count(entry->id);
        if (exists) {
            operations_.push_back({CanvasOperation::Update, entry->id, entry->x, entry->y, entry->width, entry->height});
        } else if (entry->id >= 1 && entry->id < SLMData::CanvasLimit) {
            operations_.push_back({CanvasOperation::Add, entry->id, entry->x, entry->y, entry->width, entry->height});
            added.push_back(entry->id);
        } else {
            // A rejected entry makes the result false, but the other entries are still queued.
            accepted = false;
        }
    }
    return accepted;
}

bool SLMCanvasMap::operationsPending() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !operations_.empty();
}

void SLMCanvasMap::discardOperations()
{
    std::lock_guard<std::mutex> lock(mutex_);
    operations_.clear();
}

void SLMCanvasMap::applyOperations()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const CanvasOperation& operation : operations_) {
        const SpriteRect rect{operation.x, operation.y, operation.width, operation.height};
        SLMCanvas* canvas = find(operation.canvas);
        switch (operation.op) {
        case CanvasOperation::Add:
            // An id listed twice: its first entry added it, the next updates it.
            if (!canvas) {
                add(operation);
                break;
            }
            [[fallthrough]];
        case CanvasOperation::Update:
            if (canvas)
                canvas->setRect(rect);
            break;
        case CanvasOperation::Remove:
            // Removal answers every show the canvas holds with ErrorCanvasNotFound.
            remove(operation.canvas, SLMData::ErrorCanvasNotFound);
            break;
        }
    }
    // Without operations there is no view reordering and no redraw.
    if (operations_.empty())
        return;
    operations_.clear();
    orderViews();
    // The next pass draws the new layout whole: what a canvas left where it
    // no longer lies, or where another now lies over it, goes.
    for (const auto& [id, canvas] : canvases_)
        canvas->requestRedraw();
}

void SLMCanvasMap::orderViews()
{
    // Each non-zero canvas, in the map's iteration order, takes the next of the sorted views in
    // use, and only canvases whose view differs are moved.
    std::vector<bgfx::ViewId> views;
    for (const auto& [id, canvas] : canvases_)
        if (id != 0)
            views.push_back(canvas->view);
    std::sort(views.begin(), views.end());
    auto next = views.begin();
    for (const auto& [id, canvas] : canvases_) {
        if (id == 0)
            continue;
        if (canvas->view != *next)
            canvas->moveToView(*next, canvas->name);
        ++next;
    }
}

void SLMCanvasMap::add(const CanvasOperation& operation)
{
    // With no free view left, the add does nothing.
    if (freeViews_.empty())
        return;
    const bgfx::ViewId view = operation.canvas == 0 ? Canvas0View : freeViews_.back();
    if (operation.canvas != 0)
        freeViews_.pop_back();
    const SpriteRect rect{operation.x, operation.y, operation.width, operation.height};
    canvases_.emplace(operation.canvas, std::make_unique<SLMCanvas>(operation.canvas, view, rect));
}

void SLMCanvasMap::remove(int32_t id, SLMData::ErrorCode code)
{
    const auto found = canvases_.find(id);
    if (found == canvases_.end())
        return;
    // Shows are answered before the view returns to the pool and the canvas is destroyed.
    found->second->dropAll(code);
    if (id != 0)
        freeViews_.push_back(found->second->view);
    canvases_.erase(found);
}

void SLMCanvasMap::createCanvas0(const SpriteRect& rect)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Canvas 0 is created once; later calls do nothing.
    if (!find(0))
        add({CanvasOperation::Add, 0, rect.x, rect.y, rect.width, rect.height});
}

void SLMCanvasMap::removeAll(SLMData::ErrorCode code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // begin() is read again after each removal, because remove erases the entry.
    while (!canvases_.empty())
        remove(canvases_.begin()->first, code);
}
