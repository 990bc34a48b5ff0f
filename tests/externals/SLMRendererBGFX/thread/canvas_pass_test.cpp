// The canvas pass on the recording layer, run on the test's own thread: a
// request to draw a canvas again that comes while the canvas is being drawn
// (a repaint tick, say) is not lost with the drawing under way: the next
// pass draws the canvas again. A client's overlay change returns while a
// pass builds or draws.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "recording_layer.h"
#include "render_thread_settle.h"

#include "materials/sprite_material.h"
#include "materials/sprite_material_shared_data.h"
#include "thread/frame_passes.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Draws nothing; counts its draws and runs `during` inside the next draw
// and `building` inside the next build.
class CountingMaterial : public SpriteMaterial {
public:
    CountingMaterial(MaterialKey key, std::string name, int& draws, std::function<void()>& during,
                     std::function<void()>& building)
        : SpriteMaterial(key, std::move(name)), draws_(draws), during_(during), building_(building)
    {
    }

    int build(int, const SLMCustomShader*) override
    {
        if (building_)
            std::exchange(building_, nullptr)();
        return Built;
    }
    bool generateDefines(int, ShaderText&, int&) override { return true; }
    bool generateVertex(int, int, ShaderText&, std::vector<UniformId>&, std::vector<bgfx::Attrib::Enum>&) override
    {
        return true;
    }
    bool generateFragment(int, const SLMCustomShader*, int, ShaderText&, std::vector<UniformId>&) override
    {
        return true;
    }
    bool draw(const MaterialRenderState& state, SpriteSLMBase&, SLMDataBGFX*) override
    {
        ++draws_;
        if (during_)
            std::exchange(during_, nullptr)();
        bgfx::touch(state.view);
        return true;
    }

private:
    int& draws_;
    std::function<void()>& during_;
    std::function<void()>& building_;
};

class CanvasPassTest : public DataHandleTest {
protected:
    void TearDown() override
    {
        end();
        DataHandleTest::TearDown();
    }

    // A render thread, not started, whose canvas 0 is about to draw a new
    // handle into the offscreen target, as at the start on OpenGL.
    void begin()
    {
        end();
        recording_layer::reset();
        recording_layer::setInitResult(true);
        ASSERT_TRUE(bgfx::init(bgfx::Init()));
        draws = 0;
        MaterialMap::Factory factory = [this](uint32_t, MaterialKey key, std::string name) {
            return std::make_unique<CountingMaterial>(key, std::move(name), draws, during, building);
        };
        thread = std::make_unique<SLMThreadRender>(factory, [&](SLMThreadRender& owner) {
            auto made = std::make_unique<FramePasses>(owner, FrameMaterials{factory, nullptr, nullptr, nullptr},
                                                      nullptr);
            passes = made.get();
            return made;
        });
        thread->deferredMode.store(32);
        ASSERT_TRUE(passes->updateDeferredTarget(640, 480));
        thread->canvases.createCanvas0(SpriteRect{0, 0, 640, 480});
        canvas = thread->canvases.find(0);
        handle = SLMDataBGFX::createForShader(1, 8, 8, 0, 1, 10);
        handle->canvas.store(0);
        canvas->append(SLMCanvas::Entry{handle, nullptr});
    }
    void end()
    {
        thread.reset();
        handle.reset();
        bgfx::shutdown();
    }

    // One canvas pass into the offscreen target; the canvas's draws in it.
    int pass()
    {
        const int before = draws;
        bool continuous = false;
        passes->renderDataHandles(true, continuous);
        return draws - before;
    }

    int draws = 0;
    std::function<void()> during;
    std::function<void()> building;
    std::unique_ptr<SLMThreadRender> thread;
    FramePasses* passes = nullptr;
    SLMCanvas* canvas = nullptr;
    SLMDataRef handle;
};

TEST_F(CanvasPassTest, ARepaintDuringARedrawDrawsTheCanvasInTheNextPass)
{
    const struct {
        const char* what;
        bool repaintDuringTheDraw;
        std::vector<int> draws; // in the passes after the one that drew the handle first
    } cases[] = {
        {"nothing asked", false, {0, 0}},
        {"a repaint during the first draw", true, {1, 0}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        begin();
        if (each.repaintDuringTheDraw)
            during = [&] { thread->repaint(0); };
        EXPECT_EQ(pass(), 1) << "the new handle";
        std::vector<int> after;
        for (size_t i = 0; i < each.draws.size(); ++i)
            after.push_back(pass());
        EXPECT_EQ(after, each.draws);
    }
}

// Messages 200 and 220 while the render thread is held inside a canvas pass
// that builds the canvas's program, or draws it: they return before the pass
// goes on. The wait for them is bounded, and the pass is let go after it.
TEST_F(CanvasPassTest, OverlayChangesNeverWaitForAPass)
{
    const struct {
        const char* what;
        bool inBuild;
    } holds[] = {{"a program build", true}, {"a draw", false}};
    OverlayFunctionDesc overlay;
    overlay.id = 1;
    overlay.width = 640;
    overlay.height = 480;
    overlay.targetMask = OverlayFunctionDesc::TargetCanvases;
    const struct {
        const char* what;
        std::function<bool(SLMThreadRender&)> change;
    } changes[] = {
        {"200", [&](SLMThreadRender& render) { return render.setOverlayFunction(overlay); }},
        {"220", [](SLMThreadRender& render) { return render.removeOverlayFunction(1); }},
    };
    for (const auto& hold : holds)
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(change.what) + " during " + hold.what);
            begin();
            thread->setOverlayFunction(overlay);
            thread->assignOverlays();
            std::promise<void> entered, release;
            std::shared_future<void> released = release.get_future().share();
            (hold.inBuild ? building : during) = [&] {
                entered.set_value();
                released.wait();
            };
            std::thread render([&] { pass(); });
            EXPECT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
            std::future<bool> returned = std::async(std::launch::async, [&] { return change.change(*thread); });
            EXPECT_EQ(returned.wait_for(std::chrono::seconds(10)), std::future_status::ready);
            release.set_value();
            render.join();
            EXPECT_TRUE(returned.get());
            building = during = nullptr;
        }
}

// A running render thread whose canvas 0 goes through every combination of
// the modes of four overlays, each a material of its own: those that no
// sprite draws with are let go beyond the map's bound.
TEST_F(CanvasPassTest, MaterialsOfOverlayCombinationsStayBounded)
{
    recording_layer::reset();
    recording_layer::setInitResult(true);
    MaterialMap::Factory factory = [this](uint32_t, MaterialKey key, std::string name) {
        return std::make_unique<CountingMaterial>(key, std::move(name), draws, during, building);
    };
    const auto overlayKey = [](SLMCanvas& canvas, SLMDataBGFX&, bool, bool) {
        MaterialKey key = 0;
        appendOverlayModeCodes(key, canvas.overlays, canvas.overlayCount);
        return key;
    };
    thread = std::make_unique<SLMThreadRender>(factory, [&](SLMThreadRender& owner) {
        return std::make_unique<FramePasses>(owner, FrameMaterials{factory, overlayKey, nullptr, nullptr}, nullptr);
    });
    bgfx::Init init;
    init.resolution.width = 640;
    init.resolution.height = 480;
    thread->setInitialization(init, SLMRenderer3D::OpenGL);
    thread->start(quorvel::threadex::normal, "render");
    ASSERT_TRUE(eventually([&] { return thread->initResult() != SLMThreadRender::InitPending; }));
    handle = SLMDataBGFX::createForShader(1, 8, 8, 0, 1, 10);
    handle->canvas.store(0);
    SLMDataStateWaiter shown(handle.get());
    std::future<SLMData::ErrorCode> answer = shown.promise.get_future();
    thread->queueCommand(RenderCommand{&shown, RenderCommand::ShowDataHandle});
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    constexpr int overlays = 4, modes = 4;
    int combinations = 1;
    for (int i = 0; i < overlays; ++i)
        combinations *= modes;
    ASSERT_GT(size_t(combinations), 2 * MaterialMap::UnusedKept);
    for (int combination = 0; combination < combinations; ++combination) {
        for (int i = 0, digits = combination; i < overlays; ++i, digits /= modes) {
            OverlayFunctionDesc overlay;
            overlay.id = i + 1;
            overlay.width = 640;
            overlay.height = 480;
            overlay.mode = digits % modes;
            overlay.targetMask = OverlayFunctionDesc::TargetCanvases;
            thread->setOverlayFunction(overlay);
        }
        ASSERT_TRUE(settle(*thread)) << combination;
    }
    // Canvas 0's material is the one in use.
    EXPECT_LE(thread->materials.size(), 1 + MaterialMap::UnusedKept);
    EXPECT_GT(draws, combinations);
}

} // namespace
