#pragma once
// A renderer for tests: it records every call that changes something, as one
// line of text, and answers with what the test set up. Handles it creates
// are real data handles (registered under their ids), without pixels on any
// graphics card. Any thread may call it.

#include "SLMRendererBGFX/slm_renderer.h"
#include "SLMRendererBGFX/thread/gpu_facts.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class RecordingRenderer : public SLMRenderer3D {
public:
    // Answers, set before the renderer is used.
    bool openResult = true;
    int32_t initializeResult = Initialized;
    SLMData::ErrorCode showResult = SLMData::NoError;
    bool canvasesAccepted = true;
    GpuFacts gpu; // what the GPU queries answer
    // The preview's answers.
    int32_t deferredMode = 0;
    // The mode setDeferredMode answers for a mode asked for; the mode itself when absent.
    std::map<int32_t, int32_t> deferredFallBack;
    std::map<int32_t, std::string> canvasNames;
    bool overlaysAnswered = true;
    std::vector<OverlayFunctionDesc> overlays;
    // What a grab of the desktop (target -2) gives: RGB24 rows without gaps.
    std::vector<uint8_t> desktopPixels;
    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;

    // Back to the answers above, without calls and canvases.
    void reset();
    // The calls so far, oldest first.
    std::vector<std::string> calls() const;
    // The canvases getCanvases reports; setCanvases replaces them when accepted.
    void setCurrentCanvases(std::vector<SLMCanvasInfo> canvases);

    bool open(int32_t x, int32_t y, int32_t width, int32_t height, int32_t renderWidth, int32_t renderHeight,
              bool visible) override;
    void createDataHandle(SLMDataRef& out, void* pixels, int32_t width, int32_t height, int32_t format,
                          int32_t pitch, uint32_t showFlags, float phaseWrap, int32_t canvas, uint32_t id,
                          int32_t memoryMode, uint32_t time, SLMData::PixelReleaseCallback ownerCallback,
                          void* ownerUser) override;
    void createDataHandleFromFile(SLMDataRef& out, const std::wstring& fileName, uint32_t showFlags, float phaseWrap,
                                  int32_t canvas, uint32_t id, uint32_t time) override;
    void close() override;
    NativeWindowHandle getWindowHandle() override { return nullptr; }
    bool getShownDataHandle(int32_t, SLMDataRef&) override { return false; }
    bool grabData(GrabDataRequest& request) override;
    void createErrorHandle(SLMDataRef& out, SLMData::ErrorCode code) override;

    int32_t initializeRenderer(int32_t kind, const RendererAdapterInfo& adapter) override;
    std::string getGpuName() override { return gpu.gpuName; }
    std::string getGpuVendor() override { return gpu.gpuVendor; }
    std::string getGraphicsApiName() override { return gpu.apiName; }
    std::string getGraphicsApiVersionText() override { return gpu.apiVersionText; }
    float getGraphicsApiVersion() override { return gpu.apiVersion; }
    std::string getDriverVersion() override { return gpu.driverVersion; }
    void createShaderDataHandle(SLMDataRef& out, int32_t customShader, int32_t width, int32_t height,
                                uint32_t showFlags, uint32_t id, uint32_t time) override;
    int32_t setCustomShader(int32_t, const SLMCustomShader&) override { return 1; }
    SLMData::ErrorCode getCustomShaderError(const SLMDataRef&, CustomShaderError&) override
    {
        return SLMData::ErrorCustomShaderNotFound;
    }
    void getCanvasNames(std::map<int32_t, std::string>& names) override;
    SLMData::ErrorCode showDataHandles(const SLMCanvasBinding*, int32_t, bool) override { return showResult; }
    SLMData::ErrorCode showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, uint32_t showFlags,
                                      bool force) override;
    SLMData::ErrorCode showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, bool force) override;
    SLMData::ErrorCode bindDataHandles(const SLMCanvasBinding*, int32_t, bool) override { return showResult; }
    bool repaint(int32_t canvas) override;
    int32_t getDeferredMode() override { return deferredMode; }
    int32_t setDeferredMode(int32_t mode) override;
    bool setWireframe(bool on) override;
    bool setCanvases(const SLMCanvasInfo* canvases, int32_t count, bool replace) override;
    bool getCanvases(std::vector<SLMCanvasInfo>& canvases) override;
    bool getCanvas(int32_t, SLMCanvasInfo&) override { return false; }
    bool clearCanvas(int32_t, bool) override { return false; }
    // Values 1, 2, 3, ... for every canvas.
    bool getZernikeValues(int32_t canvas, ZernikeValues& values) override;
    bool setZernikeValues(int32_t canvas, const float* values, int32_t count) override;
    bool getColorMatrix(int32_t, int32_t, float*, int32_t) override { return false; }
    bool setColorMatrix(int32_t canvas, int32_t target, const float* values, int32_t kind) override;
    bool setOverlayFunction(const OverlayFunctionDesc& overlay) override;
    bool removeOverlayFunction(int32_t id) override;
    bool setOverlayFunctionData(int32_t id, const SLMDataRef& handle, const float* matrix) override;
    bool getOverlayFunctions(std::vector<OverlayFunctionDesc>& out) override;
    bool createPreviewWindow(NativeWindowHandle parent, int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool destroyPreviewWindow() override;
    bool setPreviewRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // Not recorded: every paint of the preview asks for it.
    bool updatePreview() override { return true; }
    bool setPreviewSettings(const PreviewSettings* settings) override;
    bool setPreviewVisible(bool visible) override;
    bool presentSlmWindow(std::chrono::milliseconds bound) override;
    void endShows() override;

    using SLMRenderer3D::getZernikeValues;
    using SLMRenderer3D::repaint;
    using SLMRenderer3D::setZernikeValues;
    using SLMRenderer3D::showDataHandle;

private:
    void record(std::string call);

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<SLMCanvasInfo> canvases_;
};

// "clear 0x003366ff scale 1 scroll 0,0 canvas -1 flags 0x4".
std::string described(const PreviewSettings& settings);

// "a b c" of the values as the default stream writes them (0.5, 1, nan).
std::string listed(const float* values, int32_t count);
