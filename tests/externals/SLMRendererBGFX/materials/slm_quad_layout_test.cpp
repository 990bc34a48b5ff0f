// Where the image of a data handle lies on its canvas: quads, tiles and
// bars by show flags, scale and shift (whether they fill the canvas is
// cover_decision_test's); texture coordinates, screen coordinates, colours
// and index order of one quad; the guards against sizes that would divide by
// zero or overflow.

#include "data/slm_data.h"
#include "materials/slm_quad_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// Never built: the layout only fills its lists (no renderer runs, so the
// submit draws nothing).
class QuadMaterial : public SLMQuadMaterial {
public:
    // Every generator and draw override only reports success, so a layout call leaves nothing in
    // the material but the vertices and indices the tests read.
    explicit QuadMaterial(MaterialKey key = 0x10000001) : SLMQuadMaterial(key, "SLM test") {}
    bool generateDefines(int, ShaderText&, int&) override { return true; }
    bool generateVertex(int, int, ShaderText&, std::vector<UniformId>&, std::vector<bgfx::Attrib::Enum>&) override
    {
        return true;
    }
    bool generateFragment(int, const SLMCustomShader*, int, ShaderText&, std::vector<UniformId>&) override
    {
        return true;
    }
    bool draw(const MaterialRenderState&, SpriteSLMBase&, SLMDataBGFX*) override { return true; }
};

// Exact compare: every expected rectangle is in whole pixels, so a layout that rounds differently
// fails.
struct Rect {
    float x, y, w, h;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Lets gtest print a failing Rect as its four numbers.
std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

struct Quads {
    std::vector<Rect> data; // white quads
    std::vector<Rect> bars; // black quads, in their order
};

// The quads of the material's lists (corners 0 and 3 span each one).
Quads quadsOf(const QuadMaterial& material)
{
    // Steps four vertices at a time; a trailing group of fewer than four is left out. Vertices at
    // (560, 240) and (1360, 840) make Rect{560, 240, 800, 600}. Only an all-ones colour counts as
    // image, so a wireframe layout, whose first corner is 0xFFFFFF00, would fall entirely into
    // bars.
    Quads quads;
    for (size_t i = 0; i + 3 < material.vertices.size(); i += 4) {
        const SLMVertexDeclaration& first = material.vertices[i];
        const SLMVertexDeclaration& last = material.vertices[i + 3];
        const Rect rect{first.x, first.y, last.x - first.x, last.y - first.y};
        (first.color == 0xFFFFFFFF ? quads.data : quads.bars).push_back(rect);
    }
    return quads;
}

using SD = SLMData;

TEST(SLMQuadLayout, Placement)
{
    // Passed as a scale to check that it saturates just as 1e10 does.
    const float inf = std::numeric_limits<float>::infinity();
    // The centred case gives (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240, so there are
    // 560-pixel bars at the sides and 240-pixel bars above and below. Fit with bars scales 1000 to
    // 1080 and leaves (1920 - 1080) / 2 = 420 at each side. Fit without bars scales to 1920, which
    // starts the image at (1080 - 1920) / 2 = -420.
    const struct {
        const char* name;
        QuadSize canvas, texture, data;
        uint32_t flags;
        float scale;
        QuadShift shift;
        std::vector<Rect> data_;
        std::vector<Rect> bars; // left, right, bottom, top
    } cases[] = {
        {"centred with bars on all sides", {1920, 1080}, {800, 600}, {800, 600}, SD::PresentCentered, 1, {},
         {{560, 240, 800, 600}},
         {{0, 0, 560, 1080}, {1360, 0, 560, 1080}, {560, 840, 800, 240}, {560, 0, 800, 240}}},
        {"larger than the canvas", {1920, 1080}, {4000, 3000}, {4000, 3000}, 0, 1, {}, {{-1040, -960, 4000, 3000}}, {}},
        {"fit with bars", {1920, 1080}, {1000, 1000}, {1000, 1000}, SD::PresentFitWithBars, 1, {},
         {{420, 0, 1080, 1080}}, {{0, 0, 420, 1080}, {1500, 0, 420, 1080}}},
        {"fit without bars", {1920, 1080}, {1000, 1000}, {1000, 1000}, SD::PresentFitNoBars, 1, {},
         {{0, -420, 1920, 1920}}, {}},
        {"fit screen ignores the scale", {1920, 1080}, {800, 600}, {800, 600}, SD::PresentFitScreen, 2, {},
         {{0, 0, 1920, 1080}}, {}},
        {"fit ignores the scale", {1920, 1080}, {1000, 1000}, {1000, 1000}, SD::PresentFitNoBars, 0.5f, {},
         {{0, -420, 1920, 1920}}, {}},
        {"fit products beyond 32 bits", {40000, 30000}, {65535, 60000}, {65535, 60000}, SD::PresentFitWithBars, 1, {},
         {{3616, 0, 32767, 30000}}, {{0, 0, 3616, 30000}, {36383, 0, 3617, 30000}}},
        {"scale 2", {1920, 1080}, {100, 50}, {100, 50}, 0, 2, {}, {{860, 490, 200, 100}},
         {{0, 0, 860, 1080}, {1060, 0, 860, 1080}, {860, 590, 200, 490}, {860, 0, 200, 490}}},
        {"shifted", {100, 100}, {100, 100}, {100, 100}, 0, 1, {10, -5}, {{10, -5, 100, 100}},
         {{0, 0, 10, 100}, {10, 95, 100, 5}}},
        {"tiled 10x10 on 100x100", {100, 100}, {60, 60}, {10, 10}, SD::PresentTiledCentered, 1, {},
         {{-40, -40, 60, 60}, {-40, 20, 60, 60}, {-40, 80, 60, 60}, {20, -40, 60, 60}, {20, 20, 60, 60},
          {20, 80, 60, 60}, {80, -40, 60, 60}, {80, 20, 60, 60}, {80, 80, 60, 60}},
         {}},
        {"a shift in tiled mode adds a row", {128, 64}, {64, 64}, {64, 64}, SD::PresentTiledCentered, 1, {0, 10},
         {{-32, -54, 64, 64}, {-32, 10, 64, 64}, {32, -54, 64, 64}, {32, 10, 64, 64}, {96, -54, 64, 64},
          {96, 10, 64, 64}},
         {}},
        {"bars meet the data, not its padded texture", {100, 100}, {64, 64}, {50, 50}, 0, 1, {},
         {{25, 25, 50, 50}}, {{0, 0, 25, 100}, {75, 0, 25, 100}, {25, 75, 50, 25}, {25, 0, 50, 25}}},
        {"no data: bars only", {100, 80}, {64, 64}, {0, 0}, 0, 1, {}, {}, {{0, 0, 100, 80}}},
        {"no texture: bars only", {100, 80}, {0, 64}, {50, 50}, SD::PresentTiledCentered, 1, {}, {},
         {{0, 0, 100, 80}}},
        {"no canvas: nothing", {0, 80}, {64, 64}, {50, 50}, 0, 1, {}, {}, {}},
        {"scale 1e10 saturates", {1920, 1080}, {100, 50}, {100, 50}, 0, 1e10f, {},
         {{-15423, -15843, 32767, 32767}}, {}},
        {"infinite scale saturates", {1920, 1080}, {100, 50}, {100, 50}, 0, inf, {},
         {{-15423, -15843, 32767, 32767}}, {}},
        {"scale 0 keeps one pixel", {1920, 1080}, {100, 50}, {100, 50}, 0, 0, {}, {{959, 539, 1, 1}},
         {{0, 0, 959, 1080}, {960, 0, 960, 1080}, {959, 540, 1, 540}, {959, 0, 1, 539}}},
        {"tiled with a scale of 1e10", {100, 100}, {10, 10}, {10, 10}, SD::PresentTiledCentered, 1e10f, {},
         {{-16333, -16333, 32767, 32767}}, {}},
    };
    // More traces: scale 1e10 and infinity clamp the size to 32767, which puts x at (1920 - 32767)
    // / 2 = -15423.5, expected as -15423. Tiles step by the texture, 60, not the data, 10, and
    // start from the centred tile at (100 - 60) / 2 = 20. A shift of (10, -5) leaves bars only on
    // uncovered strips: 10 wide on the left and 5 high at y 95.
    for (const auto& each : cases) {
        QuadMaterial material;
        // The last argument asks for bars. In the wide fit the width is 65535 × 30000 / 60000 =
        // 32767.5, expected as 32767, with 3616 pixels of bar on the left and 3617 on the right.
        EXPECT_TRUE(layoutSLMQuads(material, {}, each.canvas, each.texture, each.data, each.flags, each.scale, false,
                                   false, each.shift, true));
        const Quads quads = quadsOf(material);
        EXPECT_EQ(quads.data, each.data_) << each.name;
        EXPECT_EQ(quads.bars, each.bars) << each.name;
        // Two triangles, six indices, for every four vertices.
        EXPECT_EQ(material.indices.size(), material.vertices.size() / 4 * 6) << each.name;
    }
}

TEST(SLMQuadLayout, WithoutBarsOnlyTheImage)
{
    QuadMaterial material;
    // Flags 0 centre the image just as PresentCentered does in the first case. With bars off, only
    // the image quad is left.
    layoutSLMQuads(material, {}, {1920, 1080}, {800, 600}, {800, 600}, 0, 1, false, false, {}, false);
    EXPECT_EQ(quadsOf(material).data, std::vector<Rect>({{560, 240, 800, 600}}));
    EXPECT_TRUE(quadsOf(material).bars.empty());
}

struct Uv {
    float u, v;
    bool operator==(const Uv& o) const { return u == o.u && v == o.v; }
};

std::ostream& operator<<(std::ostream& out, const Uv& uv)
{
    return out << "(" << uv.u << ", " << uv.v << ")";
}

// Reads the quad that starts at vertex first. Indexing is unchecked, so the material must hold at
// least first + 4 vertices.
std::vector<Uv> uvsOf(const QuadMaterial& material, size_t first = 0)
{
    std::vector<Uv> uvs;
    for (size_t i = first; i < first + 4; ++i)
        uvs.push_back({material.vertices[i].u, material.vertices[i].v});
    return uvs;
}

TEST(SLMQuadLayout, TextureCoordinatesFollowFlipsAndTransposition)
{
    // Corners in vertex order: (x, y), (x, y + h), (x + w, y), (x + w, y + h).
    const struct {
        const char* name;
        bool transposed, flipH, flipV;
        std::vector<Uv> uvs;
    } cases[] = {
        {"plain", false, false, false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {"flipped horizontally", false, true, false, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
        {"flipped vertically", false, false, true, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
        {"transposed", true, false, false, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"transposed and flipped", true, true, false, {{1, 0}, {0, 0}, {1, 1}, {0, 1}}},
    };
    for (const auto& each : cases) {
        QuadMaterial material;
        addSLMQuad(material, {0, 0, 1, 1}, {0, 0, 10, 10}, {10, 10}, 0xFFFFFFFF, each.transposed, each.flipH,
                   each.flipV);
        EXPECT_EQ(uvsOf(material), each.uvs) << each.name;
    }
}

TEST(SLMQuadLayout, TransposedDataRunsAlongTheCanvasY)
{
    // The 640 by 480 data lies as 480 by 640 on the canvas: x = (1920 - 480) / 2 = 720 and y =
    // (1080 - 640) / 2 = 220.
    QuadMaterial material;
    layoutSLMQuads(material, {}, {1920, 1080}, {640, 480}, {640, 480}, SD::TransposeData, 1, false, false, {}, true);
    EXPECT_EQ(quadsOf(material).data, std::vector<Rect>({{720, 220, 480, 640}}));
    EXPECT_EQ(uvsOf(material), std::vector<Uv>({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

TEST(SLMQuadLayout, TextureCoordinatesEndAtTheDataInsideItsPaddedTexture)
{
    const struct {
        uint32_t flags;
        QuadSize texture, data;
        Uv extent;
    } cases[] = {
        {0, {64, 32}, {48, 8}, {0.75f, 0.25f}},
        {SD::TransposeData, {64, 32}, {48, 8}, {0.75f, 0.25f}}, // u and v stay along the texture's own axes
    };
    // Corner 3 ends at the data's share of the texture: 48 / 64 = 0.75 and 8 / 32 = 0.25.
    for (const auto& each : cases) {
        QuadMaterial material;
        layoutSLMQuads(material, {}, {100, 100}, each.texture, each.data, each.flags, 1, false, false, {}, false);
        EXPECT_EQ(uvsOf(material)[3], each.extent) << each.flags;
    }
}

TEST(SLMQuadLayout, ScreenCoordinatesColoursAndIndexOrder)
{
    QuadMaterial material;
    // The 200 by 100 canvas maps to -1..1 with y upwards: x 50 gives 50 / 200 × 2 - 1 = -0.5, and
    // y 25 gives 1 - 25 / 100 × 2 = 0.5.
    addSLMQuad(material, {}, {0, 0, 200, 100}, {200, 100}, 0x11223344, false, false, false);
    addSLMQuad(material, {}, {50, 25, 100, 50}, {200, 100}, 0, false, false, false);
    ASSERT_EQ(material.vertices.size(), 8u);
    const float screen[8][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}, {-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f},
                                {0.5f, -0.5f}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(material.vertices[i].screenX, screen[i][0]) << i;
        EXPECT_FLOAT_EQ(material.vertices[i].screenY, screen[i][1]) << i;
        EXPECT_EQ(material.vertices[i].color, i < 4 ? 0x11223344u : 0u) << i;
    }
    // Each quad's indices run 1, 0, 2 and then 1, 2, 3, offset by four per quad.
    EXPECT_EQ(material.indices, std::vector<uint32_t>({1, 0, 2, 1, 2, 3, 5, 4, 6, 5, 6, 7}));
}

TEST(SLMQuadLayout, WireframeMaterialsColourEachCorner)
{
    // Canvas 100 and data 50 centre the image with all four bars. Each corner's colour repeats
    // every four vertices, whatever the quad. In slmFragment, any point along an edge keeps a
    // channel at 0 or 1, which is what its wireframe branch draws.
    QuadMaterial material(0x10000000 | FEAT_WIREFRAME);
    layoutSLMQuads(material, {}, {100, 100}, {50, 50}, {50, 50}, 0, 1, false, false, {}, true);
    const uint32_t corners[4] = {0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF, 0xFF000000};
    ASSERT_EQ(material.vertices.size(), 4u * 5); // the image and four bars
    for (size_t i = 0; i < material.vertices.size(); ++i)
        EXPECT_EQ(material.vertices[i].color, corners[i % 4]) << i;
}

} // namespace
