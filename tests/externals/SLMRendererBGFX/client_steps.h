#pragma once
// Random but valid steps of a client of the renderer (loads into reused ids,
// shows, updates as message 110 makes them, colour matrices, Zernike values,
// canvas layouts, overlays, the preview, the deferred mode, and several of
// them back to back), and the state they leave: what a fresh renderer is
// given to show the same picture. Drawn from a seed, so that a run can be
// replayed.

#include "data/slm_data.h"
#include "slm_renderer_records.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

// What was loaded into one handle, and set on it since.
struct Pattern {
    int32_t width = 0;
    int32_t height = 0;
    SLMData::Format format = SLMData::Grayscale8;
    uint32_t seed = 0; // the pixels
    // The phase wrap it was loaded with, which float values span (1 without one).
    float loadedWrap = 0.0f;
    float phaseWrap = 0.0f;
    uint32_t showFlags = 0;
    SLMData::Transform transform;
    SLMData::Beam beam;
    float gamma = 1.0f;
    float cyclicShift = 0.0f;
    // The values that updates have set since the load (ClientStep::Part).
    uint32_t updated = 0;
    // The canvas that holds the handle; none when it is free.
    std::optional<int32_t> canvas;

    std::vector<uint8_t> pixels() const;
    int32_t pitch() const { return width * SLMData::formatBytesPerPixel(format); }
};

using Matrix = std::array<float, 16>;
using Zernike = std::array<float, 15>;

struct CanvasState {
    SLMCanvasInfo rect;
    Matrix grey{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    Matrix colour{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Zernike zernike{};
    bool zernikeOn = false;
    std::shared_ptr<Pattern> shown;
};

struct OverlayState {
    OverlayFunctionDesc desc;
    // The handle whose texture it took, as it was then.
    std::shared_ptr<Pattern> data;
};

// One step as the client sends it.
struct ClientStep {
    enum Kind {
        Load,
        Release,
        Show,
        Update,
        ColorMatrix,
        ZernikeValues,
        Layout,
        SetOverlay,
        RemoveOverlay,
        Preview,
        OverlayData,
        // Steps sent back to back, without waiting for a frame in between.
        Burst,
        DeferredMode
    };
    // Which values an update carries.
    enum Part : uint32_t {
        ShowFlagsPart = 0x1,
        TransformPart = 0x2,
        GammaPart = 0x4,
        PhaseWrapPart = 0x8,
        CyclicShiftPart = 0x10,
        BeamPart = 0x20,
    };

    Kind kind = Load;
    uint32_t id = 0;            // handle, or overlay (RemoveOverlay, OverlayData)
    int32_t canvas = 0;         // Show, ColorMatrix, ZernikeValues
    int32_t frames = 1;         // Show: how long the handle is shown, as a sequence's entries are
    Pattern pattern;            // Load; Update: the values of `parts`
    uint32_t parts = 0;         // Update
    int32_t target = 0;         // ColorMatrix: 0 grey, 1 colour
    int32_t count = 0;          // ColorMatrix: 9, 12 or 16 values; ZernikeValues: 0 to 15
    std::array<float, 16> values{};
    std::vector<SLMCanvasInfo> layout; // Layout
    bool replace = false;              // Layout
    OverlayFunctionDesc overlay;       // SetOverlay
    uint32_t dataId = 0;               // SetOverlay, OverlayData: the handle whose texture it takes; 0 for none
    bool on = false;                   // Preview
    std::vector<ClientStep> steps;     // Burst
    int32_t mode = 32;                 // DeferredMode

    std::string describe() const;
    // Whether the step's own commands ask for the drawing pass that shows
    // it: those of shows, updates, colour matrices, Zernike values and
    // overlays. What the others change (layouts, loads, releases, the
    // preview) is drawn by the next pass that anything asks for.
    bool drawnByItsOwnPass() const;
};

// The state the steps leave, as a client knows it.
class ClientWorld {
public:
    ClientWorld(int32_t slmWidth, int32_t slmHeight);

    // A step that is valid now, drawn with weights that make presentation
    // bits, data larger than the SLM and transforms common.
    ClientStep randomStep(std::mt19937& random) const;
    // A step of that kind, or of another one when that kind is not valid now.
    ClientStep randomStepOf(ClientStep::Kind kind, std::mt19937& random) const;
    void apply(const ClientStep& step);

    // What the picture depends on, as text: equal texts give equal pictures.
    std::string pictureKey() const;
    // A copy with patterns of its own, which later steps leave as they are.
    ClientWorld snapshot() const;

    int32_t slmWidth, slmHeight;
    std::map<uint32_t, std::shared_ptr<Pattern>> loaded; // by handle id
    std::map<int32_t, CanvasState> canvases;
    std::vector<OverlayState> overlays; // in order of definition
    bool preview = false;
    // The renderer's start value on OpenGL.
    int32_t deferredMode = 32;

private:
    Pattern randomPattern(std::mt19937& random, const Pattern* before) const;
    // A sequence of shows on one canvas, then a layout that replaces every
    // canvas by new ones.
    ClientStep sequenceThenNewLayout(std::mt19937& random) const;
    // A layout, then a change of each kind that asks only for a frame.
    ClientStep layoutThenChanges(std::mt19937& random) const;
};
