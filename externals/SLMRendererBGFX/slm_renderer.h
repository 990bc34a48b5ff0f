#pragma once
// The renderer as every caller outside it sees it: the message layer, the SLM
// manager, start-up, the system report and the preview. SLMRenderer holds the
// image file handlers and the SLM screen rectangle; SLMRenderer3D adds the
// renderer kind. The virtual operations keep this order.

#include "data/slm_data.h"
#include "data/slm_data_state_waiter.h"
#include "platform/native_window.h"
#include "preview_settings.h"
#include "slm_custom_shader.h"
#include "slm_file_handler.h"
#include "slm_renderer_records.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SLMRenderer {
public:
    // Answers of getFormatSupport.
    enum FormatSupport : int32_t {
        NotSupported = 0,
        ByConversion = 1,
        Native = 2,
    };

    struct ScreenRect {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    SLMRenderer() = default;
    SLMRenderer(const SLMRenderer&) = delete;
    SLMRenderer& operator=(const SLMRenderer&) = delete;

    // Grayscale8, RGB24 and RGBA32 are native; GrayscaleFloat is native when
    // the graphics layer takes float textures and converted otherwise;
    // GrayscaleDouble is converted; anything else is not supported.
    virtual int32_t getFormatSupport(int32_t format);
    // Shows the SLM window on the screen rectangle (desktop pixels), drawing
    // an image of the render size.
    virtual bool open(int32_t x, int32_t y, int32_t width, int32_t height, int32_t renderWidth,
                      int32_t renderHeight, bool visible) = 0;
    // `out` gets the new handle (an error handle when none can be built).
    // Memory mode 0 uses the pixels in place and returns once they are no
    // longer needed, 1 copies them, 2 uses them in place and hands them back
    // through `ownerCallback`.
    virtual void createDataHandle(SLMDataRef& out, void* pixels, int32_t width, int32_t height, int32_t format,
                                  int32_t pitch, uint32_t showFlags, float phaseWrap, int32_t canvas, uint32_t id,
                                  int32_t memoryMode, uint32_t time, SLMData::PixelReleaseCallback ownerCallback,
                                  void* ownerUser) = 0;
    virtual void createDataHandleFromFile(SLMDataRef& out, const std::wstring& fileName, uint32_t showFlags,
                                          float phaseWrap, int32_t canvas, uint32_t id, uint32_t time) = 0;
    // On canvas 0 without force.
    virtual SLMData::ErrorCode showDataHandle(SLMDataStateWaiter& waiter, uint32_t showFlags) = 0;
    virtual SLMData::ErrorCode showDataHandle(SLMDataStateWaiter& waiter) = 0;
    // Every canvas.
    virtual bool repaint() = 0;
    // Hides the SLM window.
    virtual void close() = 0;
    virtual NativeWindowHandle getWindowHandle() = 0;
    // False when the canvas shows nothing or does not exist.
    virtual bool getShownDataHandle(int32_t canvas, SLMDataRef& out) = 0;
    virtual bool grabData(GrabDataRequest& request) = 0;
    virtual ~SLMRenderer();
    virtual void createErrorHandle(SLMDataRef& out, SLMData::ErrorCode code) = 0;

    // Inserts the handler at `index`, or appends it for an index that is
    // negative or past the end; the renderer owns it from then on. Handlers
    // are added at start-up, before any file is loaded.
    void addFileHandler(SLMFileHandler* handler, int32_t index);
    // Offers the file to each handler in order; the first answer other than
    // NotAnImage, or NotAnImage when no handler takes it.
    int32_t loadFile(const wchar_t* fileName, SLMFileHandler::LoadCallback callback, void* user);

    // All 0 until open stores the rectangle it is given.
    ScreenRect screenRect() const;

protected:
    void setScreenRect(const ScreenRect& rect);

private:
    std::vector<std::unique_ptr<SLMFileHandler>> fileHandlers_;
    mutable std::mutex screenRectMutex_;
    ScreenRect screenRect_;
};

class SLMRenderer3D : public SLMRenderer {
public:
    enum RendererKind : int32_t {
        NoKind = -1,
        Direct3D11 = 0,
        Direct3D12 = 1,
        OpenGL = 2,
        OpenGLES = 3,
        Vulkan = 4,
        Metal = 5,
    };

    // Answers of initialize and initializeRenderer.
    enum InitResult : int32_t {
        Initialized = 0,
        KindNotSupported = 1,
        NoWindow = 2,
        NoContext = 3,
    };

    using SLMCustomShader = ::SLMCustomShader;

    static constexpr int ZernikeValueCount = 15;
    using ZernikeValues = std::array<float, ZernikeValueCount>;

    using SLMRenderer::repaint;
    using SLMRenderer::showDataHandle;

    // Stores the kind; KindNotSupported at once for a kind that
    // isRendererSupported refuses, else what initializeRenderer answers.
    int32_t initialize(int32_t kind, const RendererAdapterInfo& adapter);
    // The kind initialize was asked for; NoKind before.
    int32_t rendererKind() const { return rendererKind_; }

    // Forms on canvas 0 and on every canvas.
    SLMData::ErrorCode showDataHandle(SLMDataStateWaiter& waiter, uint32_t showFlags) override;
    SLMData::ErrorCode showDataHandle(SLMDataStateWaiter& waiter) override;
    bool repaint() override;

    virtual int32_t initializeRenderer(int32_t kind, const RendererAdapterInfo& adapter) = 0;
    // Direct3D 11 and 12, OpenGL and Vulkan.
    virtual bool isRendererSupported(int32_t kind);
    virtual std::string getGpuName() = 0;
    virtual std::string getGpuVendor() = 0;
    virtual std::string getGraphicsApiName() = 0;
    virtual std::string getGraphicsApiVersionText() = 0;
    virtual float getGraphicsApiVersion() = 0;
    virtual std::string getDriverVersion() = 0;
    virtual void createShaderDataHandle(SLMDataRef& out, int32_t customShader, int32_t width, int32_t height,
                                        uint32_t showFlags, uint32_t id, uint32_t time) = 0;
    // 0 stored, 1 for an index outside 1 to 255.
    virtual int32_t setCustomShader(int32_t index, const SLMCustomShader& shader) = 0;
    virtual SLMData::ErrorCode getCustomShaderError(const SLMDataRef& handle, CustomShaderError& out) = 0;
    virtual void getCanvasNames(std::map<int32_t, std::string>& names) = 0;
    virtual SLMData::ErrorCode showDataHandles(const SLMCanvasBinding* bindings, int32_t count, bool force) = 0;
    virtual SLMData::ErrorCode showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, uint32_t showFlags,
                                              bool force) = 0;
    // Keeps the handle's show flags.
    virtual SLMData::ErrorCode showDataHandle(int32_t canvas, SLMDataStateWaiter& waiter, bool force) = 0;
    // The highest code of the list.
    virtual SLMData::ErrorCode bindDataHandles(const SLMCanvasBinding* bindings, int32_t count, bool force) = 0;
    // That canvas, or every canvas for an id of 0 or less.
    virtual bool repaint(int32_t canvas) = 0;
    virtual int32_t getDeferredMode() = 0;
    // The mode selected.
    virtual int32_t setDeferredMode(int32_t mode) = 0;
    virtual bool setWireframe(bool on) = 0;
    virtual bool setCanvases(const SLMCanvasInfo* canvases, int32_t count, bool replace) = 0;
    virtual bool getCanvases(std::vector<SLMCanvasInfo>& canvases) = 0;
    virtual bool getCanvas(int32_t canvas, SLMCanvasInfo& out) = 0;
    virtual bool clearCanvas(int32_t canvas, bool wait) = 0;
    virtual bool getZernikeValues(int32_t canvas, ZernikeValues& values) = 0;
    // Resizes the vector to ZernikeValueCount.
    virtual bool getZernikeValues(int32_t canvas, std::vector<float>& values);
    virtual bool setZernikeValues(int32_t canvas, const float* values, int32_t count) = 0;
    virtual bool setZernikeValues(int32_t canvas, const std::vector<float>& values);
    // Target 0 the grey-level matrix, 1 the colour matrix; kind 9, 12 or 16 values.
    virtual bool getColorMatrix(int32_t canvas, int32_t target, float* values, int32_t kind) = 0;
    virtual bool setColorMatrix(int32_t canvas, int32_t target, const float* values, int32_t kind) = 0;
    virtual bool setOverlayFunction(const OverlayFunctionDesc& overlay) = 0;
    virtual bool removeOverlayFunction(int32_t id) = 0;
    // `matrix`: 16 values, or null for none.
    virtual bool setOverlayFunctionData(int32_t id, const SLMDataRef& handle, const float* matrix) = 0;
    virtual bool getOverlayFunctions(std::vector<OverlayFunctionDesc>& overlays) = 0;
    virtual bool createPreviewWindow(NativeWindowHandle parent, int32_t x, int32_t y, int32_t width,
                                     int32_t height) = 0;
    virtual bool destroyPreviewWindow() = 0;
    virtual bool setPreviewRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual bool updatePreview() = 0;
    virtual bool setPreviewSettings(const PreviewSettings* settings) = 0;
    virtual bool setPreviewVisible(bool visible) = 0;
    // Draws the SLM window again and waits, at most `bound`, until that frame
    // is on the screen; false when the window is not shown or the bound passed.
    virtual bool presentSlmWindow(std::chrono::milliseconds bound) = 0;
    // For a close of the process: ends every running and queued show for
    // good, answering it with 9, and answers every later show so at once.
    virtual void endShows() = 0;
    // Frame capture is not provided: false.
    virtual bool captureWithRenderDoc();

private:
    std::atomic<int32_t> rendererKind_{NoKind};
};
