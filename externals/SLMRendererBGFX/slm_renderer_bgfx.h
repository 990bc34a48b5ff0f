#pragma once
// The renderer: the interface's one implementation. It keeps the interface's
// state and a repaint thread, and hands every operation to its private
// object, which owns the SLM window and the render thread.
//
// No call waits for a render thread that does not run: before initialisation
// (a process without device never initialises), after a failed one and after
// the render thread has ended, shows answer 9, grabs and shown-handle
// queries fail, and waits for a handle's state answer at once (see
// dataHandlesCanProgress in render_command_queue.h).

#include "materials/frame_materials.h"
#include "network/threadex.h"
#include "slm_renderer.h"

#include <memory>

class SLMRendererBGFX : public SLMRenderer3D {
public:
    class Impl;
    class repaint_thread;

    static constexpr int32_t kRepaintInterval = 100; // ms

    // Draws with the SLM and deferred materials.
    SLMRendererBGFX();
    // Draws with the given materials.
    explicit SLMRendererBGFX(FrameMaterials materials);
    // Stops the repaint thread first, then the render thread.
    ~SLMRendererBGFX() override;

    // SLMRenderer.
    bool open(int32_t x, int32_t y, int32_t width, int32_t height, int32_t renderWidth, int32_t renderHeight,
              bool visible) override;
    void createDataHandle(SLMDataRef& out, void* pixels, int32_t width, int32_t height, int32_t format,
                          int32_t pitch, uint32_t showFlags, float phaseWrap, int32_t canvas, uint32_t id,
                          int32_t memoryMode, uint32_t time, SLMData::PixelReleaseCallback ownerCallback,
                          void* ownerUser) override;
    void createDataHandleFromFile(SLMDataRef& out, const std::wstring& fileName, uint32_t showFlags, float phaseWrap,
                                  int32_t canvas, uint32_t id, uint32_t time) override;
    using SLMRenderer3D::repaint;
    using SLMRenderer3D::showDataHandle;
    void close() override;
    NativeWindowHandle getWindowHandle() override;
    bool getShownDataHandle(int32_t canvas, SLMDataRef& out) override;
    bool grabData(GrabDataRequest& request) override;
    void createErrorHandle(SLMDataRef& out, SLMData::ErrorCode code) override;

    // SLMRenderer3D.
    int32_t initializeRenderer(int32_t kind, const RendererAdapterInfo& adapter) override;
    std::string getGpuName() override;
    std::string getGpuVendor() override;
    std::string getGraphicsApiName() override;
    std::string getGraphicsApiVersionText() override;
    float getGraphicsApiVersion() override;
    std::string getDriverVersion() override;
    void createShaderDataHandle(SLMDataRef& out, int32_t customShader, int32_t width, int32_t height,
                                uint32_t showFlags, uint32_t id, uint32_t time) override;
    int32_t setCustomShader(int32_t index, const SLMCustomShader& shader) override;
    SLMData::ErrorCode getCustomShaderError(const SLMDataRef& handle, CustomShaderError& out) override;
    void getCanvasNames(std::map<int32_t, std::string>& names) override;
    SLMData::ErrorCode showDataHandles(const SLMCanvasBinding* bindings, int32_t count, bool force) override;
    SLMData::ErrorCode showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, uint32_t showFlags,
                                      bool force) override;
    SLMData::ErrorCode showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, bool force) override;
    SLMData::ErrorCode bindDataHandles(const SLMCanvasBinding* bindings, int32_t count, bool force) override;
    bool repaint(int32_t canvas) override;
    int32_t getDeferredMode() override;
    int32_t setDeferredMode(int32_t mode) override;
    bool setWireframe(bool on) override;
    bool setCanvases(const SLMCanvasInfo* canvases, int32_t count, bool replace) override;
    bool getCanvases(std::vector<SLMCanvasInfo>& canvases) override;
    bool getCanvas(int32_t canvas, SLMCanvasInfo& out) override;
    bool clearCanvas(int32_t canvas, bool wait) override;
    using SLMRenderer3D::getZernikeValues;
    using SLMRenderer3D::setZernikeValues;
    bool getZernikeValues(int32_t canvas, ZernikeValues& values) override;
    bool setZernikeValues(int32_t canvas, const float* values, int32_t count) override;
    bool getColorMatrix(int32_t canvas, int32_t target, float* values, int32_t kind) override;
    bool setColorMatrix(int32_t canvas, int32_t target, const float* values, int32_t kind) override;
    bool setOverlayFunction(const OverlayFunctionDesc& overlay) override;
    bool removeOverlayFunction(int32_t id) override;
    bool setOverlayFunctionData(int32_t id, const SLMDataRef& handle, const float* matrix) override;
    bool getOverlayFunctions(std::vector<OverlayFunctionDesc>& overlays) override;
    bool createPreviewWindow(NativeWindowHandle parent, int32_t x, int32_t y, int32_t width,
                             int32_t height) override;
    bool destroyPreviewWindow() override;
    bool setPreviewRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool updatePreview() override;
    bool setPreviewSettings(const PreviewSettings* settings) override;
    bool setPreviewVisible(bool visible) override;
    bool presentSlmWindow(std::chrono::milliseconds bound) override;
    void endShows() override;

private:
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<repaint_thread> repaint_;
};

// Queues a redraw of every canvas at an interval, from construction on.
class SLMRendererBGFX::repaint_thread : public quorvel::threadex {
public:
    repaint_thread(Impl& impl, int32_t interval) : impl_(impl), interval_(interval) {}
    ~repaint_thread() override;

protected:
    void run() override;

private:
    Impl& impl_;
    const int32_t interval_;
};
