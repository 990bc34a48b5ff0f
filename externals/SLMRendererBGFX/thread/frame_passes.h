#pragma once
// The drawing of the render thread's passes on the real materials: the
// canvas pass, which draws each canvas's handle through its SLM material into
// the offscreen target (or the back buffer without one) and moves the handle
// through its states; the deferred pass, which copies the offscreen image
// into the SLM window and the preview; the offscreen target for the deferred
// mode; and the read-back of grabs.
//
// The preview is drawn only through the preview's own view, so nothing it
// shows or how (zoom, scroll, background) can reach the SLM image.

#include "gpu_facts.h"
#include "materials/frame_materials.h"
#include "render_passes.h"
#include "slm_thread_render.h"

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class SLMDataBGFX;

class FramePasses : public RenderPasses {
public:
    using FactsSink = std::function<void(const GpuFacts&)>;

    static constexpr uint32_t kBlack = 0x000000FF;
    static constexpr int32_t kSmallestOffscreenWidth = 320;
    static constexpr int32_t kSmallestOffscreenHeight = 240;

    FramePasses(SLMThreadRender& thread, FrameMaterials materials, FactsSink facts);

    void started() override;
    bool updateDeferredTarget(int32_t width, int32_t height) override;
    void updatePreviewSprite() override;
    void renderDataHandles(bool offscreen, bool& continuous) override;
    bool canvasesOutdated() const override;
    bool drawSlmWindow() override;
    void drawPreview(bool offscreen) override;
    bool readBack(GrabDataRequest& request) override;

    // Any thread: whether the canvases draw into the offscreen target.
    bool offscreenInUse() const { return offscreenInUse_.load(); }
    // The SLM material's key (type included) of a handle on a canvas, as the
    // canvas pass computes it. The render thread calls it as it is; another
    // thread holds the canvas mutex and the overlay list's mutex, under which
    // alone the render thread changes the canvas map and a sprite's overlays.
    MaterialKey slmMaterialKey(SLMCanvas& canvas, SLMDataBGFX& handle) const;

private:
    // The part of the SLM image (`frame`, in the sprite's coordinates) that
    // `view` shows over `viewRect` in a target of `targetWidth` x
    // `targetHeight`, scaled or fitted and moved by the offset (in view
    // pixels), then the sprite's material drawn there (the view only cleared
    // without one).
    struct Placement {
        bgfx::ViewId view;
        SpriteRect viewRect;
        int32_t targetWidth = 0;
        int32_t targetHeight = 0;
        SpriteRect frame;
        uint32_t clearColor = kBlack;
        float scale = 1.0f;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        bool fit = false;
    };
    struct DeferredLook {
        bool wavefront = false;
        bool zernikeRadius = false;
        bool scaled = false;
    };

    bool draw(const Placement& placement, SpriteSLMBase& sprite, SLMDataBGFX* handle);
    // In the sprite's own view, its whole content, unscaled.
    bool drawSprite(SpriteSLMBase& sprite, SLMDataBGFX* handle, int32_t targetWidth, int32_t targetHeight);
    // A preview placement: the preview's view over the whole preview window.
    static Placement previewPlacement(const SpriteRect& window, const SpriteRect& frame,
                                      const PreviewSettings& settings, bool fit);
    // Which image the canvases drew into in a canvas pass, and where they lay.
    struct CanvasLayout {
        bool offscreen = false;
        std::vector<SpriteRect> rects;
    };

    // The canvases' rectangles, in id order.
    std::vector<SpriteRect> canvasRects() const;
    // Clears the image the canvases draw into, before they draw, when it
    // may hold pixels where no canvas lies: the back buffer in every pass,
    // the offscreen image when it is new or the layout changed. Whether it
    // cleared.
    bool clearBesideCanvases(bool offscreen);
    // `drawAll`: drawn whatever changed.
    void drawCanvas(SLMCanvas& canvas, bool offscreen, bool drawAll, bool& continuous);
    // Whether `rect` overlaps a canvas drawn before in this canvas pass.
    bool underDrawnCanvas(const SpriteRect& rect) const;
    bool drawDeferred(SpriteSLMDeferred* sprite, Placement placement, const DeferredLook& look);
    void drawCanvasToPreview(SLMCanvas& canvas, bool offscreen, const PreviewSettings& settings);
    SpriteMaterial* lookup(uint32_t type, MaterialKey key, const SLMCustomShader* customShader);
    void removeTarget();

    SLMThreadRender& thread_;
    const FrameMaterials materials_;
    const FactsSink facts_;
    std::atomic<bool> offscreenInUse_{false};
    // The canvases drawn so far in the canvas pass.
    std::vector<SpriteRect> drawnThisPass_;
    // What the canvases' image was last drawn for: the image (offscreen or
    // the back buffer) and the rectangles of the last canvas pass. From it
    // clearBesideCanvases knows whether to clear, and canvasesOutdated
    // whether the offscreen image lacks a layout. None until the first
    // canvas pass, and for a new offscreen image.
    std::optional<CanvasLayout> lastDrawnLayout_;
};
