#pragma once
// A data handle: one pattern that the client loaded, the parameters it is
// shown with, the processing stage it reached and when, and its error code.
//
// Life of a handle: it is built only by the factories of SLMDataBGFX and by
// clone(), which hold a counted reference (SLMDataRef) before the handle is
// entered in the registry and announced to the listeners. It is released
// exactly once: when its id is 0 (never registered, or released by the
// client) and its last reference goes. Released handles are listed for the
// render thread, which deletes them (deleteReleasedDataHandles).
//
// Threads: the process loop thread builds and changes handles, the render
// thread uploads, draws and deletes them, the main thread reads them for the
// preview and the timeline. Every field that changes after building is an
// atomic or is guarded (beam values, colour table, waiter slots).

#include "bit_spin_lock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>

class SLMDataRef;

class SLMData {
public:
    enum ErrorCode : int32_t {
        NoError = 0,
        ErrorInvalidInstance = 1,
        ErrorInvalidFileName = 2,
        ErrorFileNotFound = 3,
        ErrorUnsupportedFileFormat = 4,
        ErrorInvalidData = 5,
        ErrorInvalidWidth = 6,
        ErrorInvalidHeight = 7,
        ErrorUnsupportedFormat = 8,
        ErrorDisplayFailed = 9,
        ErrorOutOfSystemMemory = 10,
        ErrorOutOfVideoMemory = 11,
        ErrorInvalidHandle = 12,
        ErrorInvalidDuration = 13,
        ErrorInvalidPhaseWrap = 14,
        ErrorWaitTimedOut = 15,
        // 16, 17 and 18 have no text.
        ErrorInvalidZernikeCount = 19,
        ErrorInvalidScale = 20,
        ErrorInvalidEnum = 21,
        ErrorInvalidArgument = 22,
        ErrorCanvasNotFound = 23,
        ErrorCanvasLocked = 24,
        ErrorCustomShaderNotFound = 25,
        ErrorCustomShaderNoDataFunction = 26,
        ErrorCustomShaderCompileFailed = 27,
        ErrorConnectFailed = 28,
        // 29 has no text.
        ErrorConnectionInternal = 30,
        ErrorHandleOfOtherInstance = 31,
        ErrorCanvasOfOtherInstance = 32,
    };

    enum State : int32_t {
        Issued = 0,
        WaitingForProcessing = 1,
        LoadingFile = 2,
        ConvertingData = 3,
        ProcessingData = 4,
        WaitingForTransfer = 5,
        TransferringData = 6,
        ReadyToRender = 7,
        WaitingForRendering = 8,
        Rendering = 9,
        WaitingToBecomeVisible = 10,
        Visible = 11,
        Finished = 12,
        Error = 13,
    };
    static constexpr int StateCount = 14;

    // Value 2 is not a format.
    enum Format : int32_t {
        Undefined = 0,
        Grayscale8 = 1,
        GrayscaleFloat = 3,
        GrayscaleDouble = 4,
        RGB24 = 5,
        RGBA32 = 6,
    };

    // The low 16 bits are the show flags; bits 16 and 17 are creation options.
    enum ShowFlag : uint32_t {
        PresentCentered = 0x1,
        PresentFitWithBars = 0x2,
        PresentFitNoBars = 0x4,
        PresentFitScreen = 0x8,
        PresentTiledCentered = 0x10,
        TransposeData = 0x20,
        FlipHorizontal = 0x40,
        FlipVertical = 0x80,
        InvertValues = 0x100,
        CreateColorTable = 0x10000,
        ShowAfterLoading = 0x20000,
    };

    // Who owns the source pixel memory (`pixelOwner`); other values are kept
    // and nothing is ever given back.
    enum PixelOwner : int32_t {
        CallerOwnsPixels = 0,
        HandleOwnsPixels = 1,          // to the pixel block pool (free() for blocks it did not lend)
        CallerIsToldOfRelease = 2,     // handed back through pixelReleaseCallback
    };

    static constexpr uint8_t NoCanvas = 255;
    static constexpr uint8_t CanvasLimit = 128;  // canvas ids are below this
    static constexpr uint32_t MaxSide = 65535;   // width and height fit 16 bits

    struct ColorTable;  // color_table.h

    // The size word: width, height, pitch and format, 16 bits each from the
    // low end; always replaced as a whole.
    struct Size {
        uint16_t width = 0;
        uint16_t height = 0;
        uint16_t pitch = 0;
        uint16_t format = 0;
    };

    struct Transform {
        int16_t shiftX = 0;
        int16_t shiftY = 0;
        float scale = 1.0f;
    };

    struct Beam {
        float steerX = 0.0f;
        float steerY = 0.0f;
        float lens = 0.0f;
    };

    using PixelReleaseCallback = void (*)(void* memory, void* user);
    using ReleaseCallback = void (*)(SLMData* handle);

    // Tables. Codes 16, 17, 18, 29 and anything outside 0-32 have no text
    // (null); states outside 0-13 have no name.
    static const char* errorText(int32_t code);
    static const char* stateName(int32_t state);
    // Assigns the format's name; any other value leaves `name` as it was.
    static void formatName(int32_t format, std::string& name);
    // 0 for Undefined and for values that are not formats.
    static int32_t formatBytesPerPixel(int32_t format);
    // b - a, or -1 when either time is 0 (never) or b is before a.
    static int32_t timeSpan(uint32_t a, uint32_t b);

    static uint64_t packSize(Size size);
    static Size unpackSize(uint64_t word);

    SLMData(const SLMData&) = delete;
    SLMData& operator=(const SLMData&) = delete;

    // Gives back the source pixel memory as `pixelOwner` says.
    virtual void releasePixelMemory() = 0;
    // Tells the listeners (of an announced handle), answers every waiter with
    // 12 and waits until the waiting threads have left.
    virtual ~SLMData();
    // Builds a ReadyToRender copy under `newId` into `out`: 22 while the
    // handle is below ReadyToRender or in Error.
    virtual ErrorCode clone(SLMDataRef& out, bool copyDisplayParameters, uint32_t newId, uint32_t time) = 0;

    // The client's handle id; 0 when the handle is not in the registry.
    uint32_t id() const { return uint32_t(idAndReferences_.load() >> 32); }
    int32_t referenceCount() const { return int32_t(uint32_t(idAndReferences_.load())); }
    Size size() const { return unpackSize(sizeWord.load()); }
    bool boundToCanvas() const { return canvas.load() < CanvasLimit; }

    Beam beam() const;
    void setBeam(const Beam& beam);
    // One of the three values, under one hold of the lock: a change of
    // another value made meanwhile is kept.
    void setBeamValue(float Beam::*field, float value);

    std::shared_ptr<ColorTable> colorTable() const;
    // 8 for RGB24 and RGBA32 handles (nothing changes); otherwise shares the
    // table (may be empty) and counts a display change; 0.
    ErrorCode setColorTable(std::shared_ptr<ColorTable> table);
    // These setters count a change of the display parameters, as
    // markDisplayParametersChanged does.
    void setPhaseWrap(float wrap);
    // Replaces the low 16 bits of the show flags (how the handle is shown)
    // and keeps the creation options above them.
    void setShowFlags(uint32_t flags);
    // The same for a show on `canvas`, whose own pass draws the handle there:
    // only another canvas that holds it is asked to draw it again. A pass of
    // its own would show the handle once more before the show's entry.
    void setShowFlagsForShow(uint32_t flags, int32_t canvas);
    void setTransform(const Transform& transform);
    void setGamma(float gamma);
    void setCyclicShift(float shift);
    // Counts a change of the display parameters and, while the handle is on a
    // canvas, asks the render thread to draw it again.
    void markDisplayParametersChanged();

    // Enters a state and stamps its time; answers the waiter of
    // ReadyToRender, Visible or Finished with 0.
    void setState(State state);
    // Enters Error with `code` and answers every waiter with it.
    void setError(ErrorCode code);
    // A show reached the render thread; a handle shown before starts over.
    void enterWaitingForRendering();
    // stateTimes as they were when the handle last became Visible: a repaint
    // draws a visible handle again, which renews and clears the times of its
    // way to the screen meanwhile. All 0 until the handle has become Visible
    // since a show last reached the render thread.
    std::array<uint32_t, StateCount> stateTimesAtLastVisible() const;
    void releasePixelMemoryOnce();

    // Waits up to `timeout` for ReadyToRender, Visible or Finished. A state at
    // or above the target answers at once with the error code; any other
    // target gives 22, a time-out 15, the handle's destruction 12. One thread
    // waits per target at a time; later ones queue behind it.
    ErrorCode waitForState(State target, std::chrono::milliseconds timeout);
    // Threads inside waitForState, waiting or queued.
    int waitingThreads() const;

    static void copyDisplayParameters(SLMData& destination, const SLMData& source);

    // Fields (names as the rest of the process knows them).
    std::atomic<int32_t> state;
    std::atomic<int32_t> errorCode;
    const std::wstring fileName;
    std::atomic<uint64_t> sizeWord;
    std::atomic<float> phaseWrap;
    std::atomic<int32_t> durationInFrames{1};
    std::atomic<uint32_t> showFlags;
    std::atomic<Transform> transform{Transform{}};
    std::atomic<float> gamma{1.0f};
    std::atomic<float> cyclicShift{0.0f};
    // Bound by a compare-exchange NoCanvas -> canvas id, so a handle belongs
    // to at most one canvas; the render thread writes NoCanvas back.
    std::atomic<uint8_t> canvas{NoCanvas};
    const uint8_t customShader;
    // Milliseconds since the time base at which each state was last entered;
    // 0 = never.
    std::array<std::atomic<uint32_t>, StateCount> stateTimes;
    std::atomic<uint32_t> firstVisibleTime{0};
    const int32_t pixelOwner;
    const PixelReleaseCallback pixelReleaseCallback;
    void* const pixelReleaseUser;
    std::atomic<bool> pixelMemoryReleased;
    // Called once when the handle is released; set before the handle is
    // shared. The default lists it for deletion on the render thread.
    ReleaseCallback releaseCallback;
    // Bumped by every change of the display parameters or the colour table.
    std::atomic<uint32_t> changeCount{1};

protected:
    // The values one way of building a handle starts with; every other field
    // starts at its default.
    struct Start {
        State state = Issued;
        ErrorCode errorCode = NoError;
        std::wstring fileName;
        uint64_t sizeWord = 0;
        uint32_t id = 0;
        float phaseWrap = 0.0f;
        uint32_t showFlags = 0;
        uint8_t customShader = 0;
        uint32_t issuedTime = 0;
        uint32_t readyTime = 0;
        int32_t pixelOwner = CallerOwnsPixels;
        PixelReleaseCallback pixelReleaseCallback = nullptr;
        void* pixelReleaseUser = nullptr;
        bool pixelMemoryReleased = true;
    };

    explicit SLMData(Start start);

    // Enters the handle in the registry (when its id is not 0) and tells the
    // listeners. The builder holds a reference by then, so the handle cannot
    // be released before the builder hands it on.
    void announce();

private:
    friend class SLMDataRef;
    friend class DataHandleRegistry;

    enum WaiterSlot { ReadyWaiter, VisibleWaiter, FinishedWaiter, WaiterSlotCount };

    void addReference();
    // The release rule: a drop that leaves no reference on a handle without id
    // releases it.
    void dropReference();
    // Registry only: the id becomes 0. True when no reference was held then:
    // the caller releases the handle.
    bool clearId();
    void releaseOnce();
    void answerWaiter(int slot, ErrorCode code);
    // The low 16 bits of the show flags, nothing else.
    void storeShowFlags(uint32_t flags);

    // The id (high 32 bits) and the reference count (low 32 bits) in one
    // word: each change returns both, so the release is decided on one value
    // and nobody reads a handle that another thread may have released.
    std::atomic<uint64_t> idAndReferences_;
    std::atomic<bool> released_{false};
    bool announced_ = false;

    mutable BitSpinLock beamLock_;
    Beam beam_;

    mutable BitSpinLock visibleTimesLock_;
    std::array<uint32_t, StateCount> timesAtLastVisible_{};

    std::shared_ptr<ColorTable> colorTable_;  // read and written through std::atomic_load/store

    // The promise of the one thread that waits for each of ReadyToRender,
    // Visible and Finished. Guarded by waiterMutex_, which also keeps the
    // handle alive until every waiting thread has left.
    mutable std::mutex waiterMutex_;
    std::condition_variable waiterLeft_;
    std::array<std::promise<ErrorCode>*, WaiterSlotCount> waiters_{};
    int waitingThreads_ = 0;
    bool destroying_ = false;
};
