// Whether a draw writes every pixel of its view, so that the view may go
// without its clear: the SLM material's decision against the pixels that the
// quads and bars it laid out hold, over every combination of the
// presentation bits, sizes, scales and shifts; the deferred material's
// against the pixels of its canvas quads.

#include "canvas/slm_canvas_map.h"
#include "data/released_data_handles.h"
#include "data/slm_data_bgfx.h"
#include "materials/material_key.h"
#include "materials/slm_material_key.h"
#include "materials/sprite_material_deferred.h"
#include "materials/sprite_material_slm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// How many pixels of a width x height view hold the centre of a quad of the
// list (corners 0 and 3 span each quad), counted pixel by pixel.
template <typename Vertex>
size_t coveredPixels(const std::vector<Vertex>& vertices, int32_t width, int32_t height)
{
    std::vector<bool> covered(size_t(width) * size_t(height), false);
    for (size_t i = 0; i + 3 < vertices.size(); i += 4) {
        const double left = std::min(vertices[i].x, vertices[i + 3].x);
        const double right = std::max(vertices[i].x, vertices[i + 3].x);
        const double top = std::min(vertices[i].y, vertices[i + 3].y);
        const double bottom = std::max(vertices[i].y, vertices[i + 3].y);
        const int32_t fromX = int32_t(std::clamp(std::floor(left), 0.0, double(width)));
        const int32_t toX = int32_t(std::clamp(std::ceil(right), 0.0, double(width)));
        const int32_t fromY = int32_t(std::clamp(std::floor(top), 0.0, double(height)));
        const int32_t toY = int32_t(std::clamp(std::ceil(bottom), 0.0, double(height)));
        for (int32_t y = fromY; y < toY; ++y)
            for (int32_t x = fromX; x < toX; ++x)
                if (x + 0.5 >= left && x + 0.5 < right && y + 0.5 >= top && y + 0.5 < bottom)
                    covered[size_t(y) * size_t(width) + size_t(x)] = true;
    }
    return size_t(std::count(covered.begin(), covered.end(), true));
}

std::string flagsText(uint32_t flags)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", flags);
    return text;
}

class CoverDecisionTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        handles.clear();
        deleteReleasedDataHandles();
    }

    std::vector<SLMDataRef> handles;
};

TEST_F(CoverDecisionTest, TheSlmMaterialCoversWhereItsQuadsAndBarsHoldEveryPixel)
{
    constexpr int32_t kWidth = 120, kHeight = 68;
    const struct {
        int32_t width, height;
    } sizes[] = {
        {40, 30},   {120, 68}, {300, 200}, // smaller, equal, larger
        {250, 40},  {40, 250},             // larger one way only, as 2000 x 64 on 1920 x 1080
        {1, 50},    {70, 1},   {1, 1},     // one pixel wide or high
        {7, 93},    {131, 13},             // odd aspects
    };
    const float scales[] = {0.5f, 1.0f, 1.5f, 3.0f};
    const SLMData::Transform shifts[] = {{0, 0, 1.0f}, {37, -11, 1.0f}, {-200, 150, 1.0f}, {32767, -32768, 1.0f}};

    SLMCanvas canvas(0, 0, SpriteRect{0, 0, kWidth, kHeight});
    SpriteMaterialSLM material(withMaterialType(FEAT_DATATEXTURE, MaterialTypeSLM), "SLM cover test");
    std::set<uint32_t> flagsWithGaps;
    for (uint32_t present = 0; present <= 0x1F; ++present)
        for (uint32_t transposed : {0u, uint32_t(SLMData::TransposeData)})
            for (const auto& size : sizes)
                for (float scale : scales)
                    for (SLMData::Transform transform : shifts) {
                        const uint32_t flags = present | transposed;
                        transform.scale = scale;
                        handles.push_back(SLMDataBGFX::createForShader(1, size.width, size.height, flags, 0, 1));
                        auto& handle = static_cast<SLMDataBGFX&>(*handles.back());
                        handle.transform.store(transform);
                        ASSERT_TRUE(material.draw(MaterialRenderState{0, 0}, canvas, &handle));
                        const bool covered =
                            coveredPixels(material.vertices, kWidth, kHeight) == size_t(kWidth) * kHeight;
                        EXPECT_EQ(material.coversContent(canvas, &handle), covered)
                            << flagsText(flags) << ", " << size.width << " x " << size.height << ", scale " << scale
                            << ", shift " << transform.shiftX << ", " << transform.shiftY;
                        if (!covered)
                            flagsWithGaps.insert(flags);
                        handles.pop_back();
                    }
    // Tiles spaced by the data while each quad has the fitted size, and a
    // screen fit moved by its shift.
    for (uint32_t flags : {0x12u, 0x32u, 0x18u})
        EXPECT_TRUE(flagsWithGaps.count(flags)) << flagsText(flags) << " never leaves a gap";
    EXPECT_FALSE(material.coversContent(canvas, nullptr)) << "without a handle the view is only cleared";
}

TEST_F(CoverDecisionTest, TheDeferredMaterialCoversWhereItsCanvasQuadsHoldEveryPixel)
{
    constexpr int32_t kWidth = 400, kHeight = 300;
    const struct {
        const char* what;
        std::vector<SpriteRect> canvases;
    } cases[] = {
        {"one canvas over the image", {{0, 0, kWidth, kHeight}}},
        {"one canvas beyond the image", {{-50, -20, 600, 400}}},
        {"two halves", {{0, 0, 200, kHeight}, {200, 0, 200, kHeight}}},
        {"two halves a column apart", {{0, 0, 200, kHeight}, {201, 0, 199, kHeight}}},
        {"a canvas on another", {{0, 0, kWidth, kHeight}, {100, 75, 200, 150}}},
        {"a canvas that leaves the last row", {{0, 0, kWidth, kHeight - 1}}},
        {"a grid of nine", {{0, 0, 140, 100}, {140, 0, 140, 100}, {280, 0, 120, 100},
                            {0, 100, 140, 100}, {140, 100, 140, 100}, {280, 100, 120, 100},
                            {0, 200, 140, 100}, {140, 200, 140, 100}, {280, 200, 120, 100}}},
        {"the grid without its middle", {{0, 0, 140, 100}, {140, 0, 140, 100}, {280, 0, 120, 100},
                                         {0, 100, 140, 100}, {280, 100, 120, 100},
                                         {0, 200, 140, 100}, {140, 200, 140, 100}, {280, 200, 120, 100}}},
        {"no canvas", {}},
    };
    SpriteSLMDeferred sprite(17, "SLM Window", SpriteRect{0, 0, kWidth, kHeight});
    sprite.texture = bgfx::TextureHandle{3};
    // One draw for all canvases: the lists hold every quad.
    SpriteMaterialDeferred material(withMaterialType(FEAT_SINGLEDRAWCALL, MaterialTypeDeferred), "Deferred test");
    for (const auto& each : cases) {
        SLMCanvasMap::Map canvases;
        int32_t id = 0;
        for (const SpriteRect& rect : each.canvases) {
            canvases.emplace(id, std::make_unique<SLMCanvas>(id, bgfx::ViewId(id), rect));
            ++id;
        }
        material.canvases = &canvases;
        material.vertices.clear();
        ASSERT_TRUE(material.draw(MaterialRenderState{17, 0}, sprite, nullptr)) << each.what;
        const bool covered = coveredPixels(material.vertices, kWidth, kHeight) == size_t(kWidth) * kHeight;
        EXPECT_EQ(material.coversContent(sprite, nullptr), covered) << each.what;
    }
}

} // namespace
