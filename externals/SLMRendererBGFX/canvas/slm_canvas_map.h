#pragma once
// The render thread's canvases by id, the layout changes waiting for it, and
// the pool of bgfx views for canvases other than canvas 0 (which uses view 1;
// view 0, which the graphics layer runs before them, is the render thread's).
//
// Threads: only the render thread changes the map, holding the mutex; it
// reads the map without it. Every other thread holds the mutex for each
// lookup and for as long as it uses a canvas it found.

#include "slm_canvas.h"
#include "slm_renderer_records.h"

#include <bgfx/bgfx.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct CanvasOperation {
    enum Op : int32_t { Add = 0, Update = 1, Remove = 2 };

    int32_t op = Add;
    int32_t canvas = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class SLMCanvasMap {
public:
    using Map = std::map<int32_t, std::unique_ptr<SLMCanvas>>;

    static constexpr bgfx::ViewId Canvas0View = 1;
    static constexpr int FreeViewCount = 16;
    static constexpr bgfx::ViewId LastCanvasView = Canvas0View + FreeViewCount;

    // The pool holds the views after canvas 0's and hands out the lowest first.
    SLMCanvasMap();

    std::mutex& mutex() const { return mutex_; }
    const Map& canvases() const { return canvases_; }
    // Null for none.
    SLMCanvas* find(int32_t id) const;

    // Any thread. Queues the operations of a layout: removes for the canvases
    // that go (those without an entry when `replace`, and those whose entry
    // asks for removal), then for each entry an add (ids 1-127 without
    // canvas) or an update (existing ids). False when an entry is refused;
    // `added` gets the ids to be added.
    bool queueOperations(const SLMCanvasInfo* entries, int32_t count, bool replace, std::vector<int32_t>& added);
    bool operationsPending() const;
    void discardOperations();

    // Render thread, each holding the mutex itself.
    // Adds without a free view are skipped.
    void applyOperations();
    // Canvas 0 over `rect`, when a view remains in the pool.
    void createCanvas0(const SpriteRect& rect);
    // Removes every canvas, answering its shows with `code`.
    void removeAll(SLMData::ErrorCode code);

private:
    // Hold mutex_.
    void add(const CanvasOperation& operation);
    // The views go to the canvases in id order, which the graphics layer runs
    // them in: overlapping canvases stack by id, whatever order they came in.
    void orderViews();
    void remove(int32_t id, SLMData::ErrorCode code);

    mutable std::mutex mutex_;
    Map canvases_;
    std::vector<CanvasOperation> operations_;
    std::vector<bgfx::ViewId> freeViews_;
};
