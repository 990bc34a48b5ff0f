// A renderer taken through random client steps shows what a fresh renderer
// shows that is given only the state the steps left: after each step, in the
// frame of the pass that should show it, and after a repaint following every
// step. Nothing of an earlier picture may stay on the SLM. Some steps send
// several back to back: a sequence on a canvas and then a layout that
// replaces every canvas, or a layout and then a change of each kind.
//
// The seed and the number of steps come from PIXOLUNE_AGAINST_FRESH
// ("seed:steps", default "1:50"); the seed is printed, so that a failure can
// be replayed with `make against-fresh SEED=... STEPS=...`. Only one renderer
// runs at a time, so the fresh renderers come after the changed one, each
// given the state of one step.

#include "client_steps.h"
#include "renderer_fixture.h"

#include "data/data_handle_registry.h"
#include "data/slm_data_state_waiter.h"
#include "platform/native_window.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

namespace {

struct StepRun {
    uint32_t seed = 1;
    int32_t steps = 50;
};

StepRun runFromEnvironment()
{
    StepRun run;
    if (const char* text = std::getenv("PIXOLUNE_AGAINST_FRESH")) {
        std::istringstream in(text);
        char colon = 0;
        in >> run.seed >> colon >> run.steps;
    }
    return run;
}

// How many pixels of two RGB24 screens differ, and the first of them.
std::string difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected)
{
    const std::string first = firstDifference(got, expected);
    if (first.empty())
        return first;
    size_t pixels = 0;
    for (size_t i = 0; i + 2 < std::min(got.size(), expected.size()); i += 3)
        pixels += got[i] != expected[i] || got[i + 1] != expected[i + 1] || got[i + 2] != expected[i + 2];
    return std::to_string(pixels) + " pixels differ, the first at " + first;
}

class RendererAgainstFreshTest : public RendererFixture {
protected:
    RendererAgainstFreshTest() : RendererFixture(Materials::Own) {}

    void TearDown() override
    {
        closePreview();
        RendererFixture::TearDown();
    }

    // The step on the renderer, as the messages carry it out.
    void perform(const ClientStep& step)
    {
        switch (step.kind) {
        case ClientStep::Load:
            load(step.pattern, step.id);
            break;
        case ClientStep::Release:
            DataHandleRegistry::release(step.id);
            break;
        case ClientStep::Show: {
            // As an entry of a sequence: answered once shown that many frames.
            const SLMDataRef handle = DataHandleRegistry::find(step.id);
            handle->durationInFrames.store(step.frames);
            EXPECT_EQ(showWith(handle, step.canvas, step.pattern.showFlags), SLMData::NoError);
            handle->durationInFrames.store(1);
            break;
        }
        case ClientStep::Update:
            update(*DataHandleRegistry::find(step.id), step.pattern, step.parts);
            break;
        case ClientStep::ColorMatrix:
            EXPECT_TRUE(renderer->setColorMatrix(step.canvas, step.target, step.values.data(), step.count));
            break;
        case ClientStep::ZernikeValues:
            EXPECT_TRUE(renderer->setZernikeValues(step.canvas, step.values.data(), step.count));
            break;
        case ClientStep::Layout:
            EXPECT_TRUE(renderer->setCanvases(step.layout.data(), int32_t(step.layout.size()), step.replace));
            break;
        case ClientStep::SetOverlay:
            EXPECT_TRUE(renderer->setOverlayFunction(step.overlay));
            if (step.dataId) {
                EXPECT_TRUE(renderer->setOverlayFunctionData(step.overlay.id, DataHandleRegistry::find(step.dataId),
                                                             nullptr));
            }
            break;
        case ClientStep::RemoveOverlay:
            EXPECT_TRUE(renderer->removeOverlayFunction(int32_t(step.id)));
            break;
        case ClientStep::OverlayData:
            EXPECT_TRUE(
                renderer->setOverlayFunctionData(int32_t(step.id), DataHandleRegistry::find(step.dataId), nullptr));
            break;
        case ClientStep::Preview:
            if (step.on)
                openPreview();
            else
                closePreview();
            break;
        case ClientStep::Burst:
            for (const ClientStep& each : step.steps)
                perform(each);
            break;
        case ClientStep::DeferredMode:
            EXPECT_EQ(renderer->setDeferredMode(step.mode), step.mode);
            break;
        }
    }

    // A fresh renderer given only what `world` holds; its SLM screen.
    std::vector<uint8_t> drawnAfresh(const ClientWorld& world)
    {
        closePreview();
        startRenderer();
        EXPECT_EQ(renderer->setDeferredMode(world.deferredMode), world.deferredMode);
        std::vector<SLMCanvasInfo> layout;
        for (const auto& [id, canvas] : world.canvases)
            layout.push_back(canvas.rect);
        if (layout.empty())
            layout.push_back(SLMCanvasInfo{0, 0, 0, kWidth, kHeight, SLMCanvasInfo::RemoveCanvas});
        EXPECT_TRUE(renderer->setCanvases(layout.data(), int32_t(layout.size()), true));
        for (const auto& [id, canvas] : world.canvases) {
            EXPECT_TRUE(renderer->setColorMatrix(id, 0, canvas.grey.data(), 16));
            EXPECT_TRUE(renderer->setColorMatrix(id, 1, canvas.colour.data(), 16));
            if (canvas.zernikeOn) {
                EXPECT_TRUE(renderer->setZernikeValues(id, canvas.zernike.data(), 15));
            }
        }
        for (const OverlayState& overlay : world.overlays) {
            EXPECT_TRUE(renderer->setOverlayFunction(overlay.desc));
            if (overlay.data) {
                EXPECT_TRUE(renderer->setOverlayFunctionData(overlay.desc.id, load(*overlay.data), nullptr));
            }
        }
        for (const auto& [id, canvas] : world.canvases)
            if (canvas.shown) {
                const SLMDataRef handle = load(*canvas.shown);
                update(*handle, *canvas.shown, canvas.shown->updated);
                EXPECT_EQ(showWith(handle, id, canvas.shown->showFlags), SLMData::NoError);
            }
        if (world.preview)
            openPreview();
        return shownNow();
    }

    // The SLM screen once the commands queued so far have drawn.
    std::vector<uint8_t> shownNow()
    {
        settle();
        EXPECT_TRUE(renderer->presentSlmWindow(std::chrono::seconds(30)));
        return capture();
    }

    // The SLM screen in the frame of the pass that the step's own commands
    // asked for, or of the next pass when they ask for none.
    std::vector<uint8_t> shownAfter(const ClientStep& step)
    {
        if (!step.drawnByItsOwnPass())
            return shownNow();
        // The pass of the commands queued so far has put its frame on the screen.
        settle();
        return capture();
    }

private:
    // A handle of the pattern's pixels as loaded, under `id` (0: none), ready
    // to render.
    SLMDataRef load(const Pattern& pattern, uint32_t id = 0)
    {
        std::vector<uint8_t> pixels = pattern.pixels();
        SLMDataRef handle;
        renderer->createDataHandle(handle, pixels.data(), pattern.width, pattern.height, pattern.format,
                                   pattern.pitch(), pattern.showFlags, pattern.loadedWrap, 0, id,
                                   SLMData::HandleOwnsPixels, 1, nullptr, nullptr);
        EXPECT_EQ(handle->waitForState(SLMData::ReadyToRender, 10000ms), SLMData::NoError);
        return handle;
    }

    // The values of `parts` set on the handle, as message 110 sets them.
    static void update(SLMData& handle, const Pattern& values, uint32_t parts)
    {
        if (parts & ClientStep::ShowFlagsPart)
            handle.setShowFlags(values.showFlags);
        if (parts & ClientStep::PhaseWrapPart)
            handle.setPhaseWrap(values.phaseWrap);
        if (parts & ClientStep::TransformPart)
            handle.setTransform(values.transform);
        if (parts & ClientStep::BeamPart) {
            handle.setBeam(values.beam);
            handle.markDisplayParametersChanged();
        }
        if (parts & ClientStep::GammaPart)
            handle.setGamma(values.gamma);
        if (parts & ClientStep::CyclicShiftPart)
            handle.setCyclicShift(values.cyclicShift);
    }

    // Shows with these show flags and waits (with a watchdog) for the answer.
    SLMData::ErrorCode showWith(const SLMDataRef& handle, int32_t canvas, uint32_t showFlags)
    {
        auto answer = std::async(std::launch::async, [&] {
            SLMDataStateWaiter waiter(handle.get());
            return renderer->showDataHandle(canvas, waiter, showFlags, true);
        });
        if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            ADD_FAILURE() << "the show did not return";
        return answer.get();
    }

    void openPreview()
    {
        // Beside the SLM window, so that the screen read back is the SLM's alone.
        ASSERT_TRUE(createNativeWindow(previewParent_, NativeRect{700, 400, kWidth, kHeight}, true, nullptr));
        ASSERT_TRUE(renderer->createPreviewWindow(previewParent_.handle, 0, 0, kWidth, kHeight));
        renderer->setPreviewRect(0, 0, kWidth, kHeight);
    }

    void closePreview()
    {
        if (!previewParent_.handle)
            return;
        if (renderer) {
            EXPECT_TRUE(renderer->destroyPreviewWindow());
        }
        destroyNativeWindow(previewParent_);
    }

    NativeWindow previewParent_;
};

TEST_F(RendererAgainstFreshTest, EveryStepShowsWhatAFreshRendererGivenTheStateShows)
{
    const StepRun run = runFromEnvironment();
    std::cout << "seed " << run.seed << ", " << run.steps << " steps" << std::endl;
    std::mt19937 random(run.seed);
    ClientWorld world(kWidth, kHeight);
    struct Seen {
        ClientStep step;
        ClientWorld world;
        std::vector<uint8_t> repainted;
        // After the step, before the repaint; empty when the same.
        std::vector<uint8_t> shownOtherwise;
    };
    std::vector<Seen> seen;
    for (int32_t i = 0; i < run.steps && !HasFailure(); ++i) {
        const ClientStep step = world.randomStep(random);
        perform(step);
        world.apply(step);
        std::vector<uint8_t> shown = shownAfter(step);
        std::vector<uint8_t> again = repainted();
        if (shown == again)
            shown.clear();
        seen.push_back(Seen{step, world.snapshot(), std::move(again), std::move(shown)});
    }

    std::map<std::string, std::vector<uint8_t>> fresh; // by picture key
    for (size_t i = 0; i < seen.size() && !HasFailure(); ++i) {
        const std::string key = seen[i].world.pictureKey();
        if (!fresh.count(key))
            fresh[key] = drawnAfresh(seen[i].world);
        const std::vector<uint8_t>& expected = fresh[key];
        const std::string again = difference(seen[i].repainted, expected);
        const std::string shown =
            seen[i].shownOtherwise.empty() ? again : difference(seen[i].shownOtherwise, expected);
        if (shown.empty() && again.empty())
            continue;
        std::ostringstream steps;
        for (size_t j = 0; j <= i; ++j)
            steps << "  " << j << ": " << seen[j].step.describe() << "\n";
        ADD_FAILURE() << "seed " << run.seed << ", step " << i << " (replay: make against-fresh SEED=" << run.seed
                      << " STEPS=" << i + 1 << ")\nafter the step: " << (shown.empty() ? "as fresh" : shown)
                      << "\nafter a repaint: " << (again.empty() ? "as fresh" : again) << "\nsteps:\n"
                      << steps.str() << "state:\n"
                      << key;
    }
}

// Steps made by hand.
ClientStep stepOf(ClientStep::Kind kind)
{
    ClientStep step;
    step.kind = kind;
    return step;
}

ClientStep loadOf(uint32_t id, int32_t width, int32_t height, SLMData::Format format, uint32_t seed)
{
    ClientStep step = stepOf(ClientStep::Load);
    step.id = id;
    step.pattern.width = width;
    step.pattern.height = height;
    step.pattern.format = format;
    step.pattern.seed = seed;
    return step;
}

ClientStep showOf(uint32_t id, int32_t canvas)
{
    ClientStep step = stepOf(ClientStep::Show);
    step.id = id;
    step.canvas = canvas;
    return step;
}

template <size_t N>
ClientStep valuesOf(ClientStep::Kind kind, int32_t canvas, const float (&values)[N])
{
    ClientStep step = stepOf(kind);
    step.canvas = canvas;
    step.count = int32_t(N);
    std::copy(values, values + N, step.values.begin());
    return step;
}

template <size_t N>
ClientStep matrixOf(int32_t canvas, int32_t target, const float (&values)[N])
{
    ClientStep step = valuesOf(ClientStep::ColorMatrix, canvas, values);
    step.target = target;
    return step;
}

ClientStep overlayOf(int32_t id, const SLMCanvasInfo& rect, float weight, uint8_t mask, uint32_t dataId = 0)
{
    ClientStep step = stepOf(ClientStep::SetOverlay);
    step.overlay.id = id;
    step.overlay.x = rect.x;
    step.overlay.y = rect.y;
    step.overlay.width = rect.width;
    step.overlay.height = rect.height;
    step.overlay.weights.fill(weight);
    step.overlay.targetMask = mask;
    step.dataId = dataId;
    return step;
}

// Each change of a canvas's matrices or Zernike values, and of an overlay on
// the canvases or on the SLM window's pass, is on the SLM in the frame of
// the pass that its command asks for: whether the shown handles were updated
// so often that their change counts are far above the canvases' changes, or
// the canvases changed more often than their handles.
TEST_F(RendererAgainstFreshTest, EachCanvasAndOverlayChangeIsShownInThePassItAsksFor)
{
    // Canvas 0 shows a grey handle and carries Zernike values and overlay 1,
    // canvas 1 a colour handle; overlay 2 is mixed in by the SLM window's pass.
    const float zernike[] = {181, 0.25f, 0.5f};
    const std::vector<ClientStep> start = {
        [] {
            ClientStep layout = stepOf(ClientStep::Layout);
            layout.layout = {{0, 0, 0, kWidth / 2, kHeight, 0}, {1, kWidth / 2, 0, kWidth / 2, kHeight, 0}};
            layout.replace = true;
            return layout;
        }(),
        loadOf(1, 160, 240, SLMData::Grayscale8, 7),
        loadOf(2, 160, 240, SLMData::RGB24, 40),
        loadOf(3, 64, 64, SLMData::Grayscale8, 90),
        loadOf(4, 64, 64, SLMData::Grayscale8, 150),
        showOf(1, 0),
        showOf(2, 1),
        valuesOf(ClientStep::ZernikeValues, 0, zernike),
        overlayOf(1, {0, 20, 20, 120, 160, 0}, 0.5f, OverlayFunctionDesc::TargetCanvases, 3),
        overlayOf(2, {0, 220, 40, 150, 200, 0}, 0.5f, OverlayFunctionDesc::TargetSlmDeferred, 3),
    };
    std::vector<ClientStep> handlesUpdated, canvasesChanged;
    const float identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float grey[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        for (uint32_t id : {1u, 2u}) {
            // The gamma they have: a change that changes nothing.
            ClientStep update = stepOf(ClientStep::Update);
            update.id = id;
            update.parts = ClientStep::GammaPart;
            handlesUpdated.push_back(update);
            // The matrix that the canvas's handle does not use, as it is.
            canvasesChanged.push_back(id == 1 ? matrixOf(0, 1, identity) : matrixOf(1, 0, grey));
        }
    const struct {
        const char* what;
        const std::vector<ClientStep>& steps;
    } histories[] = {{"handles updated often", handlesUpdated}, {"canvases changed often", canvasesChanged}};

    const float halfGrey[] = {0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0};
    const float swapRedGreen[] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    const float otherZernike[] = {181, -0.5f, 0.25f, 0.75f, 0.5f};
    const struct {
        const char* what;
        ClientStep change;
    } changes[] = {
        {"grey matrix (70 target 0)", matrixOf(0, 0, halfGrey)},
        {"colour matrix (70 target 1)", matrixOf(1, 1, swapRedGreen)},
        {"Zernike values (90)", valuesOf(ClientStep::ZernikeValues, 0, otherZernike)},
        {"overlay weights (200)", overlayOf(1, {0, 20, 20, 120, 160, 0}, 0.25f, OverlayFunctionDesc::TargetCanvases)},
        {"overlay moved on its canvas (200)",
         overlayOf(1, {0, 60, 50, 120, 160, 0}, 0.5f, OverlayFunctionDesc::TargetCanvases)},
        {"overlay moved to the other canvas (200)",
         overlayOf(1, {0, 240, 50, 120, 160, 0}, 0.5f, OverlayFunctionDesc::TargetCanvases)},
        {"overlay data (210)",
         [] {
             ClientStep data = stepOf(ClientStep::OverlayData);
             data.id = 1;
             data.dataId = 4;
             return data;
         }()},
        {"overlay removed (220)",
         [] {
             ClientStep removal = stepOf(ClientStep::RemoveOverlay);
             removal.id = 1;
             return removal;
         }()},
        {"overlay weights on the SLM window's pass (200)",
         overlayOf(2, {0, 220, 40, 150, 200, 0}, 0.25f, OverlayFunctionDesc::TargetSlmDeferred)},
    };

    for (const auto& history : histories)
        for (const auto& each : changes) {
            SCOPED_TRACE(std::string(each.what) + ", " + history.what);
            DataHandleRegistry::releaseAll();
            startRenderer();
            ClientWorld world(kWidth, kHeight);
            for (const std::vector<ClientStep>& steps : {start, history.steps})
                for (const ClientStep& step : steps) {
                    perform(step);
                    world.apply(step);
                }
            const std::vector<uint8_t> before = repainted();
            perform(each.change);
            world.apply(each.change);
            const std::vector<uint8_t> shown = shownAfter(each.change);
            const std::vector<uint8_t> expected = drawnAfresh(world);
            EXPECT_NE(difference(before, expected), "") << "the change shows";
            EXPECT_EQ(difference(shown, expected), "");
        }
}

} // namespace
