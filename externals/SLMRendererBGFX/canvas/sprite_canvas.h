#pragma once
// The display parameters a canvas carries for the SLM material: a grey and a
// colour matrix, the Zernike values, the gamma of the handle drawn; and what
// tells whether the canvas must be drawn again: the change count of the
// handle it was drawn with, and requests to draw it again.
//
// Threads: callers on other threads write the matrices (each under its own
// spin lock) and the Zernike values (under the Zernike mutex) and then ask
// for the canvas to be drawn again; the render thread reads them while
// drawing. Any thread may ask for a redraw; the render thread alone keeps
// the change count it drew with.

#include "data/bit_spin_lock.h"
#include "data/slm_data.h"
#include "slm_renderer.h"
#include "sprite.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class SpriteSLMCanvasBase : public SpriteSLMBase {
public:
    // Row-major 4 x 4.
    using Matrix = std::array<float, 16>;

    // Targets of the matrix operations: 0 the grey matrix, any other value
    // the colour matrix.
    static constexpr int32_t GreyMatrix = 0;
    // Value counts of the matrix operations: 3 x 3, 3 x 4 and 4 x 4.
    static bool isMatrixKind(int32_t kind) { return kind == 9 || kind == 12 || kind == 16; }

    // The state of one draw, taken from the handle drawn.
    class RenderState {
    public:
        virtual ~RenderState() = default;
        virtual void takeHandle(const SLMData& handle) = 0;
    };

    SpriteSLMCanvasBase(bgfx::ViewId view, const std::string& name, const SpriteRect& rect,
                        std::unique_ptr<RenderState> state);

    // `kind` values into rows 0-2 (columns 0-2 for kind 9); what the kind
    // leaves out becomes 0. Kind 16 takes all.
    void setMatrix(int32_t target, const float* values, int32_t kind);
    // The kind's values, row by row.
    void getMatrix(int32_t target, float* values, int32_t kind) const;
    Matrix matrix(int32_t target) const;

    // Any thread: the next canvas pass draws the canvas again. The render
    // thread takes the request before it draws, so one made while the canvas
    // is being drawn stays for the pass after.
    void requestRedraw() { redrawRequested_.store(true); }
    // Render thread: whether a redraw was asked for since the last call.
    bool takeRedrawRequest() { return redrawRequested_.exchange(false); }
    // Whether a redraw is asked for and not taken yet.
    bool redrawRequested() const { return redrawRequested_.load(); }

    std::unique_ptr<RenderState> renderState;
    // Render thread: the change count of the handle the canvas was last drawn
    // with; -1 drawn empty.
    int32_t lastDrawnChangeCount = 0;

private:
    std::atomic<bool> redrawRequested_{false};
    mutable BitSpinLock greyLock_;
    Matrix grey_{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    mutable BitSpinLock colorLock_;
    Matrix color_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class SpriteSLMCanvas : public SpriteSLMCanvasBase {
public:
    using ZernikeValues = SLMRenderer3D::ZernikeValues;

    class RenderStateCanvas : public RenderState {
    public:
        void takeHandle(const SLMData& handle) override { gamma = handle.gamma.load(); }
        float gamma = 1.0f;
    };

    SpriteSLMCanvas(bgfx::ViewId view, const std::string& name, const SpriteRect& rect);

    // Content and view rectangle; value 0 (the radius) becomes the rounded-up
    // half diagonal.
    void setRect(const SpriteRect& rect);

    // `count` (0 to 15) values; with 2 or more they are copied and enabled,
    // with fewer nothing is copied and they are disabled. The values from
    // index `count` on become 0.
    void setZernikeValues(const float* values, int32_t count);
    // Clears the changed flag.
    ZernikeValues zernikeValues();
    bool zernikeEnabled() const;

private:
    mutable std::mutex zernikeMutex_;
    ZernikeValues zernike_{};
    bool zernikeEnabled_ = false;
    bool zernikeChanged_ = false;
};
