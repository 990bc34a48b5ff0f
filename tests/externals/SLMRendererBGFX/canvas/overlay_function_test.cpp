// The overlay list as the render thread keeps it: the commands that announce
// changes, descriptions handed out, and the overlays each sprite is given.

#include "externals/SLMRendererBGFX/thread/recording_passes.h"

#include "thread/slm_thread_render.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The tests call the thread's members directly, with no render loop running, and read what it
// announces by draining its command queue through queued().
class OverlayTest : public ::testing::Test {
protected:
    // Not started: the test takes the render thread's part.
    SLMThreadRender thread{nullptr, [](SLMThreadRender& owner) { return std::make_unique<RecordingPasses>(owner); }};

    // When text is null, function stays unset, so a description of this overlay reports
    // std::nullopt (RemovalAndDescriptions relies on this for overlay 2).
    static OverlayFunctionDesc overlay(int32_t id, SpriteRect rect, uint8_t mask, const char* text = nullptr)
    {
        OverlayFunctionDesc desc;
        desc.id = id;
        if (text)
            desc.function = text;
        desc.x = rect.x;
        desc.y = rect.y;
        desc.width = rect.width;
        desc.height = rect.height;
        desc.targetMask = mask;
        return desc;
    }

    // Pops until the queue is empty, so the next expectation sees only commands queued after this
    // call; tests also call it just to discard earlier commands.
    std::vector<RenderCommand> queued()
    {
        std::vector<RenderCommand> commands;
        for (RenderCommand command; thread.popCommand(command);)
            commands.push_back(command);
        return commands;
    }

    // The overlay id travels in the command's pointer field through intptr_t; for example,
    // change(OverlaysChanged, 3) is {(void*)3, OverlaysChanged}.
    static RenderCommand change(int32_t type, int32_t id)
    {
        return RenderCommand{reinterpret_cast<void*>(intptr_t(id)), type};
    }

    // Lists the ids in the sprite's first overlayCount slots, in slot order.
    static std::vector<int32_t> ids(const SpriteSLMBase& sprite)
    {
        std::vector<int32_t> found;
        for (int32_t slot = 0; slot < sprite.overlayCount; ++slot)
            found.push_back(sprite.overlays[slot]->id);
        return found;
    }
};

TEST_F(OverlayTest, ChangesAreAnnouncedByKind)
{
    const SpriteRect rect{0, 0, 10, 10};
    OverlayFunctionDesc desc = overlay(3, rect, 1, "first");
    const struct {
        const char* name;
        std::function<void()> change;
        int32_t type;
    } cases[] = {
        {"new", [] {}, RenderCommand::OverlaysChanged},
        {"weights and mode", [&] { desc.weights = {0.5f, 0.5f, 0.5f, 0.5f}, desc.mode = 2; },
         RenderCommand::OverlayDataChanged},
        {"text", [&] { desc.function = "second"; }, RenderCommand::OverlayDataChanged},
        {"rectangle", [&] { desc.width = 11; }, RenderCommand::OverlaysChanged},
        {"mask", [&] { desc.targetMask = 5; }, RenderCommand::OverlaysChanged},
    };
    // The changes pile up on the same desc, so the "rectangle" case sends weights 0.5, mode 2,
    // text "second" and width 11. Each call must queue exactly one command, of the kind the case
    // names.
    for (const auto& each : cases) {
        each.change();
        EXPECT_TRUE(thread.setOverlayFunction(desc)) << each.name;
        EXPECT_EQ(queued(), std::vector<RenderCommand>{change(each.type, 3)}) << each.name;
    }
    std::vector<OverlayFunctionDesc> described;
    ASSERT_TRUE(thread.getOverlayFunctions(described));
    ASSERT_EQ(described.size(), 1u);
    EXPECT_EQ(described[0].function, std::optional<std::string>("first"));
    EXPECT_EQ(described[0].weights, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ((std::vector<int32_t>{described[0].width, described[0].mode, described[0].targetMask}),
              (std::vector<int32_t>{11, 2, 5}));
}

// Overlay 2 is given no text. The descriptions are taken before any removal, and queued() then
// drops the three OverlaysChanged commands from the additions.
TEST_F(OverlayTest, RemovalAndDescriptions)
{
    thread.setOverlayFunction(overlay(1, {0, 0, 5, 5}, 1, "kept"));
    thread.setOverlayFunction(overlay(2, {0, 0, 5, 5}, 1));
    thread.setOverlayFunction(overlay(3, {0, 0, 5, 5}, 1, "removed"));
    std::vector<OverlayFunctionDesc> described;
    thread.getOverlayFunctions(described);
    queued();

    // An unknown id returns false and announces nothing.
    EXPECT_FALSE(thread.removeOverlayFunction(7));
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(thread.removeOverlayFunction(3));
    EXPECT_EQ(queued(), std::vector<RenderCommand>{change(RenderCommand::OverlaysChanged, 3)});
    // Descriptions own their text, whatever happened to the overlay since.
    ASSERT_EQ(described.size(), 3u);
    EXPECT_EQ(described[2].function, std::optional<std::string>("removed"));
    EXPECT_EQ(described[1].function, std::nullopt);

    // The same vector is passed again and must end with only ids 1 and 2, so the call replaces its
    // contents rather than appending.
    thread.getOverlayFunctions(described);
    std::vector<int32_t> left;
    for (const OverlayFunctionDesc& desc : described)
        left.push_back(desc.id);
    EXPECT_EQ(left, (std::vector<int32_t>{1, 2}));
}

// Canvas 0 spans x and y from 100 to 300. Overlay 2 starts at x 300 and overlay 3 ends at (100,
// 100), so touching an edge or a corner does not count as overlapping. Going by the expected
// lists, mask bit 1 reaches the canvas, 2 the SLM window and 4 the preview. Overlay 6 lies beyond
// every sprite.
TEST_F(OverlayTest, EachSpriteGetsTheOverlaysThatTargetAndOverlapIt)
{
    thread.canvases.createCanvas0(SpriteRect{100, 100, 200, 200});
    thread.slmWindowSprite =
        std::make_unique<SpriteSLMDeferred>(SLMThreadRender::SlmWindowView, "SLM Window", SpriteRect{0, 0, 640, 480});
    thread.previewSprite =
        std::make_unique<SpriteSLMDeferred>(SLMThreadRender::PreviewView, "Shared Context", SpriteRect{0, 0, 640, 480});
    const SpriteRect covering{0, 0, 640, 480};
    const struct {
        int32_t id;
        SpriteRect rect;
        uint8_t mask;
    } overlays[] = {
        {1, covering, 1},
        {2, {300, 100, 50, 50}, 1},        // touches canvas 0's right edge only
        {3, {0, 0, 100, 100}, 1},          // touches its top-left corner only
        {4, covering, 4},                  // the preview only
        {5, covering, 1 | 2},
        {6, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, 7},
        {7, covering, 1},
        {8, covering, 1},
        {9, covering, 7},                  // a fifth one for the canvas
    };
    for (const auto& each : overlays)
        thread.setOverlayFunction(overlay(each.id, each.rect, each.mask));
    thread.assignOverlays();
    // The canvas keeps only four of the five overlays that qualify, and 9 is the one left out,
    // while the window and the preview still receive 9.
    EXPECT_EQ(ids(*thread.canvases.find(0)), (std::vector<int32_t>{1, 5, 7, 8}));
    EXPECT_EQ(ids(*thread.slmWindowSprite), (std::vector<int32_t>{5, 9}));
    EXPECT_EQ(ids(*thread.previewSprite), (std::vector<int32_t>{4, 9}));
}

// Canvas 0 exists, yet each of these calls returns false while the thread has not started.
TEST_F(OverlayTest, CanvasParametersWaitForTheStart)
{
    thread.canvases.createCanvas0(SpriteRect{0, 0, 10, 10});
    const float values[16] = {};
    SLMRenderer3D::ZernikeValues zernike;
    EXPECT_FALSE(thread.setColorMatrix(0, 0, values, 16));
    EXPECT_FALSE(thread.getColorMatrix(0, 0, zernike.data(), 9));
    EXPECT_FALSE(thread.setZernikeValues(0, values, 2));
    EXPECT_FALSE(thread.getZernikeValues(0, zernike));
}

} // namespace
