#pragma once
// The render thread: the only thread that calls bgfx. It starts bgfx on the
// SLM window, owns the canvases, the overlay list, the materials, the
// offscreen target, the deferred sprites and the preview target, and runs a
// loop that takes one command at a time from its queue (with the changes
// queued beside it and a show queued behind them), executes it and, when the
// command or a canvas asks for it, draws a frame.
//
// Every other thread reaches it through its command queue and the operations
// below, which lock what they touch; answers come back through promises.
// Every promise that reaches the thread is answered: by the command, or with
// 9 (nothing) when the thread stops before the command runs.

#include "canvas/overlay_function.h"
#include "canvas/slm_canvas_map.h"
#include "canvas/sprite.h"
#include "data/render_command_queue.h"
#include "data/slm_data_state_waiter.h"
#include "frame_trace.h"
#include "materials/material_map.h"
#include "network/threadex.h"
#include "preview_settings.h"
#include "render_passes.h"
#include "slm_renderer.h"
#include "slm_renderer_records.h"
#include "window_render_target.h"

#include <bgfx/bgfx.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SLMThreadRender : public quorvel::threadex {
public:
    struct GrabDataResponse {
        int32_t width = 0;
        int32_t height = 0;
    };
    // The payload of GrabData.
    struct GrabDataCommand {
        std::promise<GrabDataResponse> promise;
        GrabDataRequest request;
    };
    // The payload of GetShownDataHandle; the answer holds one reference.
    struct ShownDataHandleQuery {
        std::promise<SLMData*> promise;
        int32_t canvas = 0;
    };

    enum InitResult : int32_t { InitPending = -1, InitDone = 0, InitFailed = 3 };

    struct OffscreenTarget {
        int32_t width = 0;
        int32_t height = 0;
        bgfx::FrameBufferHandle frameBuffer BGFX_INVALID_HANDLE;
        int32_t format = bgfx::TextureFormat::Unknown;
    };

    // Runs before every canvas view: it clears the image the canvases draw
    // into where no canvas lies.
    static constexpr bgfx::ViewId CanvasTargetView = 0;
    static constexpr bgfx::ViewId SlmWindowView = SLMCanvasMap::LastCanvasView + 1;
    static constexpr bgfx::ViewId PreviewView = SlmWindowView + 1;
    static_assert(CanvasTargetView < SLMCanvasMap::Canvas0View, "the graphics layer runs views in id order");

    using PassesFactory = std::function<std::unique_ptr<RenderPasses>(SLMThreadRender&)>;

    // The queue is the process's render command queue while the loop runs:
    // before and after, commands queued through the process's pointer are
    // refused (and their callers answer themselves) instead of waiting for a
    // loop that does not run.
    SLMThreadRender(MaterialMap::Factory materialFactory, const PassesFactory& makePasses);
    ~SLMThreadRender() override;

    // Before start: the record bgfx starts with (its window is the SLM
    // window) and the renderer kind the materials are built for.
    void setInitialization(const bgfx::Init& init, int32_t kind);
    // InitPending until start-up has ended.
    int32_t initResult() const { return initResult_.load(); }
    // Waits until start-up has ended, at most `bound`; InitPending when it had not.
    int32_t waitForInitResult(std::chrono::milliseconds bound) const;
    // Test seam, before start: how long a pass of changes alone right after a
    // frame that answered shows waits for a show to share its frame with.
    void setShowJoinWait(std::chrono::milliseconds wait) { showJoinWait_ = wait; }
    // Sets the stop flag, wakes the loop and joins it.
    void stopAndJoin();

    // False when dropped: a repeat of the last queued command, or a command
    // that comes after the loop has ended (its payload stays the caller's).
    bool queueCommand(const RenderCommand& command);
    bool popCommand(RenderCommand& out);

    // The SLM window's render size (any thread). Returns once the render
    // thread has taken it, so that canvases are laid out on it from then on.
    void setSlmWindowSize(int32_t width, int32_t height);

    // Canvases (any thread).
    // False before the SLM window has a size, for an empty list, for an entry
    // that can be neither added nor updated, and when an add found no free
    // view. Waits until the render thread has applied the layout.
    bool setCanvases(const SLMCanvasInfo* entries, int32_t count, bool replace);
    bool getCanvases(std::vector<SLMCanvasInfo>& out);
    bool getCanvas(int32_t canvas, SLMCanvasInfo& out);
    void getCanvasNames(std::map<int32_t, std::string>& names);
    // With `wait`, until the render thread has emptied the canvas.
    bool clearCanvas(int32_t canvas, bool wait);
    bool getColorMatrix(int32_t canvas, int32_t target, float* values, int32_t kind);
    bool setColorMatrix(int32_t canvas, int32_t target, const float* values, int32_t kind);
    bool getZernikeValues(int32_t canvas, SLMRenderer3D::ZernikeValues& values);
    bool setZernikeValues(int32_t canvas, const float* values, int32_t count);

    // Overlay functions (any thread).
    bool setOverlayFunction(const OverlayFunctionDesc& desc);
    bool removeOverlayFunction(int32_t id);
    // Waits up to 10 s for the handle to be ready.
    bool setOverlayFunctionData(int32_t id, const SLMDataRef& handle, const float* matrix);
    bool getOverlayFunctions(std::vector<OverlayFunctionDesc>& out);

    // Custom shaders (any thread): the table of indices 1 to 255.
    // 0 stored, 1 for an index outside 1 to 255.
    int32_t setCustomShader(int32_t index, const SLMCustomShader& shader);
    // A shared copy of the shader at `index`; null for none.
    std::shared_ptr<const SLMCustomShader> customShader(int32_t index) const;

    // Drawing settings (any thread).
    // The mode selected; logged. On OpenGL a mode needs the context's
    // version, and single-draw modes need OpenGL 3.0.
    int32_t setDeferredMode(int32_t mode);
    void setWireframe(bool on);
    // Draws that canvas again, or every canvas for an id of 0 or less; the
    // queue's answer.
    bool repaint(int32_t canvas);
    // Draws the SLM window again and waits, at most `bound`, until that frame
    // is on the screen; false when the window is not shown or the bound passed.
    bool presentSlmWindow(std::chrono::milliseconds bound);
    // Ends every running and queued show for good, in the next pass: the
    // canvases are emptied and their shows answered with 9, and so is every
    // show that comes later, at once. The process is closing and must not
    // wait for a sequence to run out.
    void endShows();

    // The preview window (the preview widget's thread).
    bool createPreviewWindow(NativeWindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height);
    // Returns once the render thread no longer draws into the window.
    bool destroyPreviewWindow();
    bool setPreviewRect(int32_t x, int32_t y, int32_t width, int32_t height);
    bool setPreviewVisible(bool visible);
    bool setPreviewSettings(const PreviewSettings* settings);
    bool updatePreview();
    PreviewSettings previewSettings() const;

    // Render thread.
    // Executes a command; whether it asks for a drawing pass. May change the
    // pass's flags: offscreen target in use, canvas pass, SLM window drawn.
    bool dispatchCommand(const RenderCommand& command, bool& offscreen, bool& canvasPass, bool& slmWindow);
    // Makes the handle's texture: ReadyToRender, or Error 11 when none could
    // be made. A handle that has its texture already is left alone.
    bool uploadDataHandle(const SLMDataRef& handle);
    void applyCanvasChanges();
    void applySlmWindowSize();
    void assignOverlays();
    // The sprite's overlays as the list holds them now; the list's mutex is
    // held only for that, never while a pass builds or draws.
    void updateOverlays(SpriteSLMBase& sprite);
    // The canvases whose slots hold the overlay of that id draw again in
    // this pass: a change of its values, data or place shows at once.
    void redrawCanvasesWithOverlay(int32_t id);

    // The render thread's state, which the passes draw from. Set before
    // start; the render thread puts the kind it actually runs in its place:
    std::atomic<int32_t> rendererKind{SLMRenderer3D::NoKind};
    // Render thread:
    bgfx::Resolution resolution;
    // Written by the render thread at start-up: major x 100 + minor (a
    // one-digit minor counted in tenths); 0 unless OpenGL.
    std::atomic<int32_t> openGLVersion{0};
    OffscreenTarget offscreen;
    std::unique_ptr<SpriteSLMDeferred> slmWindowSprite;
    std::unique_ptr<SpriteSLMDeferred> previewSprite;
    MaterialMap materials;
    // Shared with other threads as each says:
    std::atomic<int32_t> deferredMode{0};
    std::atomic<int32_t> slmWindowShown{0};
    std::atomic<bool> wireframe{false};
    SLMCanvasMap canvases;
    OverlayFunctionList overlays;
    WindowRenderTarget slmWindow{SlmWindowView};
    WindowRenderTarget preview{PreviewView};

protected:
    void run() override;

private:
    bool startUp();
    void tearDown();
    // The next command: waits for one, or with `continuous` only looks.
    bool takeCommand(RenderCommand& command, bool continuous);
    // The commands of the next pass, in order; none when there are none yet.
    void takeCommands(std::vector<RenderCommand>& commands, bool continuous);
    void runPass(std::vector<RenderCommand>& commands, bool& continuous);
    // Ends taking commands and answers those still queued.
    void closeCommands();
    // After endShows: empties the canvases; the show commands are answered
    // unexecuted and leave the pass.
    void endShowsInPass(std::vector<RenderCommand>& commands);
    void answerUnexecuted(const RenderCommand& command);

    // Lets go of materials no sprite draws with, beyond those the map keeps.
    void trimMaterials();
    // For the SLM window's size.
    bool updateDeferredTarget();
    bool showDataHandle(SLMDataStateWaiter& waiter);
    bool showDataHandles(void* payload);
    // The handle's canvas does not exist: Error 23, unbound.
    void rejectShow(SLMData& handle);
    void answerShownDataHandle(ShownDataHandleQuery& query);
    bool grabData(GrabDataCommand& grab);
    void answerGrab(GrabDataCommand& grab);

    // Whether the preview window is drawn into in this pass.
    bool previewDrawable();
    // Preview window destruction, render side: the frame buffer goes first,
    // then the owner may destroy the window.
    void releaseDestroyedPreview();
    void confirmPreviewReleased(uint64_t asked);
    // Preview side: waits until the render thread has let the window go.
    void waitForPreviewRelease();
    // Waits until `done` holds after a pass, or until the loop has ended.
    bool waitUntil(const std::function<bool()>& done) const;
    // Wakes those waits: after start-up, after every pass and at the loop's end.
    void announceProgress() const;
    // The render thread has started and the id is not negative.
    bool canvasParametersReady(int32_t canvas) const;
    // Holding the canvas mutex, calls `use` with the canvas; false for none.
    bool withCanvas(int32_t id, const std::function<void(SLMCanvas&)>& use);

    std::unique_ptr<RenderPasses> passes_;
    FrameTrace frameTrace_;
    RenderCommandQueue queue_;
    std::mutex acceptMutex_;
    bool accepting_ = true;
    std::atomic<bool> looping_{false};
    std::atomic<int32_t> initResult_{InitPending};
    mutable std::mutex progressMutex_;
    mutable std::condition_variable progressed_;
    bgfx::Init init_;
    // The whole-image grab of this pass, answered after the frame.
    GrabDataCommand* frameGrab_ = nullptr;
    // The present asked for in this pass, answered after the frame.
    std::promise<bool>* framePresent_ = nullptr;
    // The last frame answered shows (render thread).
    bool showsAnswered_ = false;
    std::chrono::steady_clock::duration showJoinWait_;
    std::atomic<bool> showsEnded_{false};

    mutable BitSpinLock previewSettingsLock_;
    PreviewSettings previewSettings_;

    mutable std::mutex customShadersMutex_;
    std::array<std::shared_ptr<const SLMCustomShader>, 256> customShaders_;

    // Sizes given to the SLM window, and those the render thread took.
    std::atomic<uint64_t> slmWindowSizesAsked_{0};
    std::atomic<uint64_t> slmWindowSizesTaken_{0};
    std::atomic<uint64_t> previewReleaseAsked_{0};
    std::atomic<uint64_t> previewReleaseDone_{0};
};
