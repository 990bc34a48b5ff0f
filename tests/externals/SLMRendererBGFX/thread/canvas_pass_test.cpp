// The canvas pass on the recording layer, run on the test's own thread: a
// request to draw a canvas again that comes while the canvas is being drawn
// (a repaint tick, say) is not lost with the drawing under way: the next
// pass draws the canvas again.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "recording_layer.h"

#include "materials/sprite_material.h"
#include "thread/frame_passes.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Draws nothing; counts its draws and runs `during` inside each.
class CountingMaterial : public SpriteMaterial {
public:
    CountingMaterial(MaterialKey key, std::string name, int& draws, std::function<void()>& during)
        : SpriteMaterial(key, std::move(name)), draws_(draws), during_(during)
    {
    }

    int build(int, const SLMCustomShader*) override { return Built; }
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
            return std::make_unique<CountingMaterial>(key, std::move(name), draws, during);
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

} // namespace
