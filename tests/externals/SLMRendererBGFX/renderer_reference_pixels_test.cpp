// The whole renderer with the SLM and deferred materials against the CPU
// reference of the materials' shaders: what reaches the SLM screen (the
// desktop capture) for placements, flips, transposition, colour tables and
// gamma in the deferred modes 0, 32 and 160, and for canvases with gammas of
// their own; the unwrapped sums that read-backs of the whole image and of
// single canvases deliver; and the SLM screen while the preview is zoomed.

#include "externals/SLMRendererBGFX/materials/slm_shader_reference.h"

#include "renderer_fixture.h"

#include "data/color_table.h"
#include "materials/slm_material_key.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

using namespace slm_reference;

class RendererReferencePixelsTest : public RendererFixture {
protected:
    RendererReferencePixelsTest() : RendererFixture(Materials::Own) {}

    SLMDataRef grey(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, uint32_t flags, float gamma)
    {
        SLMDataRef handle = fromMemory(bytes.data(), width, height, SLMData::Grayscale8, flags);
        handle->gamma.store(gamma);
        return handle;
    }
};

// The data pixel (column, row) that a handle without scale or shift puts at
// pixel (x, y) of its canvas; none on a bar. Tiles repeat data under 64
// pixels as often as fits into 64, as its texture does, and one tile lies in
// the middle of the canvas.
std::optional<std::array<int32_t, 2>> dataPixelAt(uint32_t flags, int32_t canvasWidth, int32_t canvasHeight,
                                                  int32_t dataWidth, int32_t dataHeight, int32_t x, int32_t y)
{
    const bool transposed = flags & SLMData::TransposeData;
    // Along the canvas's axes.
    const int32_t width = transposed ? dataHeight : dataWidth, height = transposed ? dataWidth : dataHeight;
    int32_t quadWidth = width, quadHeight = height;
    if (flags & SLMData::PresentFitScreen) {
        quadWidth = canvasWidth;
        quadHeight = canvasHeight;
    } else if (flags & SLMData::PresentFitWithBars) {
        const int32_t fitHeight = height * canvasWidth / width;
        quadWidth = canvasHeight > fitHeight ? canvasWidth : canvasHeight * width / height;
        quadHeight = canvasHeight > fitHeight ? fitHeight : canvasHeight;
    }
    int32_t sx = 0, sy = 0;
    if (flags & SLMData::PresentTiledCentered) {
        const int32_t tileWidth = width < 64 ? width * (64 / width) : width;
        const int32_t tileHeight = height < 64 ? height * (64 / height) : height;
        const auto within = [](int32_t at, int32_t tile) { return ((at % tile) + tile) % tile; };
        sx = within(x - (canvasWidth - tileWidth) / 2, tileWidth) % width;
        sy = within(y - (canvasHeight - tileHeight) / 2, tileHeight) % height;
    } else {
        const int32_t left = (canvasWidth - quadWidth) / 2, top = (canvasHeight - quadHeight) / 2;
        if (x < left || y < top || x >= left + quadWidth || y >= top + quadHeight)
            return std::nullopt;
        sx = int32_t(std::floor((x - left + 0.5) * width / quadWidth));
        sy = int32_t(std::floor((y - top + 0.5) * height / quadHeight));
    }
    int32_t u = transposed ? sy : sx, v = transposed ? sx : sy;
    if (flags & SLMData::FlipHorizontal)
        u = dataWidth - 1 - u;
    if (flags & SLMData::FlipVertical)
        v = dataHeight - 1 - v;
    return std::array<int32_t, 2>{u, v};
}

// A handle on a canvas, as the reference sees it.
struct Shown {
    int32_t canvasWidth = RendererFixture::kWidth;
    int32_t canvasHeight = RendererFixture::kHeight;
    uint32_t flags = SLMData::PresentCentered;
    Image data;
    MaterialKey features = FEAT_DATATEXTURE;
    SlmUniforms uniforms; // the handle's values; data and canvas size are filled in
};

// The SLM material's output at pixel (x, y) of the canvas.
Vec4 shade(const Shown& shown, int32_t x, int32_t y, MaterialKey moreFeatures)
{
    SlmUniforms uniforms = shown.uniforms;
    uniforms.data = &shown.data;
    uniforms.width = float(shown.canvasWidth);
    uniforms.height = float(shown.canvasHeight);
    Fragment fragment;
    const auto texel =
        dataPixelAt(shown.flags, shown.canvasWidth, shown.canvasHeight, shown.data.width, shown.data.height, x, y);
    if (texel)
        fragment.uv = {(float((*texel)[0]) + 0.5f) / float(shown.data.width),
                       (float((*texel)[1]) + 0.5f) / float(shown.data.height)};
    else
        fragment.color = {0, 0, 0, 0}; // a bar
    return slmFragment(shown.features | moreFeatures, uniforms, fragment);
}

// What the offscreen image of deferred mode `mode` holds there.
Vec4 referenceSum(const Shown& shown, int32_t x, int32_t y, int32_t mode)
{
    Vec4 sum = shade(shown, x, y, FEAT_DEFERRED);
    if (mode < 32)
        for (float& each : sum)
            each = toHalf(each);
    return sum;
}

// The grey level the SLM screen shows there.
uint8_t referenceGrey(const Shown& shown, int32_t x, int32_t y, int32_t mode)
{
    if (mode == 0)
        return toUnorm8(shade(shown, x, y, 0)[0]);
    const MaterialKey key = (mode & 0x80) ? 0x1 : 0x0;
    const DeferredCanvas canvas{float(shown.canvasWidth), float(shown.canvasHeight), 0, shown.uniforms.gamma};
    return toUnorm8(deferredFragment(key, canvas, {}, referenceSum(shown, x, y, mode), {0, 0})[0]);
}

// The largest distance between the red bytes of an RGB24 capture of the
// whole SLM screen and the reference for one canvas covering it; the first
// pixel of each new largest distance is reported.
int worstDistance(const std::vector<uint8_t>& screen, const Shown& shown, int32_t mode, const std::string& what)
{
    int worst = 0;
    for (int32_t y = 0; y < RendererFixture::kHeight; ++y)
        for (int32_t x = 0; x < RendererFixture::kWidth; ++x) {
            const uint8_t got = screen[(size_t(y) * RendererFixture::kWidth + size_t(x)) * 3];
            const uint8_t expected = referenceGrey(shown, x, y, mode);
            const int distance = wrappedDistance(got, expected);
            if (distance > worst) {
                worst = distance;
                ADD_FAILURE_AT(__FILE__, __LINE__) << what << " in mode " << mode << " at " << x << ", " << y << ": "
                                                   << int(got) << " instead of " << int(expected);
            }
        }
    return worst;
}

std::vector<uint8_t> pattern(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bytes[size_t(y) * width + x] = uint8_t(x * 6 + y * 11);
    return bytes;
}

// A colour table that is neither the identity nor monotonic.
std::vector<Vec4> scrambledTable()
{
    std::vector<Vec4> table;
    for (int i = 0; i < 256; ++i)
        table.push_back({float((i * 7 + 100) % 256) / 255.0f, float(i) / 255.0f, float(255 - i) / 255.0f, 1.0f});
    return table;
}

TEST_F(RendererReferencePixelsTest, PlacementsFlipsTranspositionColourTablesAndGammaInEachMode)
{
    constexpr int32_t kDataWidth = 40, kDataHeight = 24;
    const std::vector<uint8_t> data = pattern(kDataWidth, kDataHeight);
    const std::vector<Vec4> table = scrambledTable();
    // Table::Built: the renderer builds an index image and a table of the
    // grey levels, which shows the image as it is.
    enum class Table { None, Given, Built };
    const struct {
        const char* name;
        uint32_t flags;
        Table table;
        float gamma;
        int tolerance;
    } cases[] = {
        {"centred", SLMData::PresentCentered, Table::None, 1.0f, 0},
        {"flipped horizontally", SLMData::FlipHorizontal, Table::None, 1.0f, 0},
        {"flipped vertically", SLMData::FlipVertical, Table::None, 1.0f, 0},
        {"transposed", SLMData::TransposeData, Table::None, 1.0f, 0},
        {"fit with bars", SLMData::PresentFitWithBars, Table::None, 1.0f, 0},
        {"tiled", SLMData::PresentTiledCentered, Table::None, 1.0f, 0},
        {"colour table", SLMData::PresentCentered, Table::Given, 1.0f, 0},
        {"colour table built at creation", SLMData::PresentCentered | SLMData::CreateColorTable, Table::Built, 1.0f,
         0},
        {"gamma", SLMData::PresentCentered, Table::None, 2.2f, 1},
    };
    for (int32_t mode : {0, 32, 160}) {
        ASSERT_EQ(renderer->setDeferredMode(mode), mode);
        for (const auto& c : cases) {
            SLMDataRef handle = grey(data, kDataWidth, kDataHeight, c.flags, c.gamma);
            Shown shown;
            shown.flags = c.flags;
            shown.data = Image::grey8(kDataWidth, kDataHeight, data);
            shown.uniforms.gamma = c.gamma;
            if (c.table == Table::Given) {
                std::shared_ptr<SLMData::ColorTable> given = SLMData::ColorTable::create(int32_t(table.size()));
                ASSERT_TRUE(given);
                for (size_t i = 0; i < table.size(); ++i)
                    given->entries()[i] = {table[i][0], table[i][1], table[i][2], table[i][3]};
                ASSERT_EQ(handle->setColorTable(given), SLMData::NoError);
                shown.features |= FEAT_COLORTABLE;
                shown.uniforms.colorTable = table;
            }
            ASSERT_EQ(show(handle, 0), SLMData::NoError) << c.name;
            if (c.table == Table::Built) {
                ASSERT_TRUE(handle->colorTable()) << c.name;
            }
            settle();
            EXPECT_LE(worstDistance(capture(), shown, mode, c.name), c.tolerance) << c.name << " in mode " << mode;
        }
    }
}

TEST_F(RendererReferencePixelsTest, CanvasesWithTheirOwnGammas)
{
    const struct {
        const char* name;
        int columns;
        int rows;
    } layouts[] = {{"two canvases", 2, 1}, {"nine canvases", 3, 3}};
    const std::vector<uint8_t> data = pattern(8, 8);
    for (const auto& layout : layouts) {
        std::vector<SLMCanvasInfo> canvases;
        const int32_t cellWidth = kWidth / layout.columns, cellHeight = kHeight / layout.rows;
        for (int row = 0; row < layout.rows; ++row)
            for (int column = 0; column < layout.columns; ++column) {
                const auto id = int32_t(row * layout.columns + column);
                canvases.push_back(SLMCanvasInfo{id, column * cellWidth, row * cellHeight, cellWidth, cellHeight, 0});
            }
        // Canvas 0 exists; the others are added.
        ASSERT_TRUE(renderer->setCanvases(canvases.data(), int32_t(canvases.size()), true)) << layout.name;
        for (const SLMCanvasInfo& canvas : canvases) {
            const float gamma = 1.0f + 0.25f * float(canvas.id);
            ASSERT_EQ(show(grey(data, 8, 8, SLMData::PresentFitScreen, gamma), canvas.id), SLMData::NoError)
                << layout.name << " canvas " << canvas.id;
        }
        renderer->repaint(0);
        settle();
        const std::vector<uint8_t> screen = capture();
        for (const SLMCanvasInfo& canvas : canvases) {
            Shown shown;
            shown.canvasWidth = canvas.width;
            shown.canvasHeight = canvas.height;
            shown.flags = SLMData::PresentFitScreen;
            shown.data = Image::grey8(8, 8, data);
            shown.uniforms.gamma = 1.0f + 0.25f * float(canvas.id);
            // The middle of each of the canvas's 8 x 8 data cells.
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    const int32_t x = (2 * u + 1) * canvas.width / 16, y = (2 * v + 1) * canvas.height / 16;
                    const uint8_t got = screen[(size_t(canvas.y + y) * kWidth + size_t(canvas.x + x)) * 3];
                    const uint8_t expected = referenceGrey(shown, x, y, 32);
                    EXPECT_LE(wrappedDistance(got, expected), 1)
                        << layout.name << " canvas " << canvas.id << " cell " << u << ", " << v << ": " << int(got)
                        << " instead of " << int(expected);
                }
        }
    }
}

TEST_F(RendererReferencePixelsTest, ReadBacksDeliverTheUnwrappedSumsOfTheirAreaTopRowFirst)
{
    // Three canvases that cover the image; canvas 1 starts neither at the
    // left nor at the top.
    const SLMCanvasInfo layout[] = {{0, 0, 0, 240, 300, 0}, {1, 240, 100, 160, 200, 0}, {2, 240, 0, 160, 100, 0}};
    ASSERT_TRUE(renderer->setCanvases(layout, 3, true));
    // Grey levels lifted above one by a cyclic shift, with bars; phase values
    // beyond one wrap, negative ones too; grey levels filling their canvas.
    // Each data cell covers whole screen pixels (20 x 25), so that no pixel
    // centre lies on a cell's edge, where sampling may take either side.
    const std::vector<uint8_t> centred = pattern(40, 24), filling = pattern(8, 4);
    std::vector<float> phases(8 * 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            phases[size_t(y * 8 + x)] = float(x) * 0.375f + float(y) * 0.0625f - 1.0f;
    std::array<Shown, 3> shown;
    shown[0].data = Image::grey8(40, 24, centred);
    shown[0].uniforms.cyclicShift = 1.5f;
    shown[1].flags = SLMData::PresentFitScreen;
    shown[1].data = Image::greyFloat(8, 8, phases);
    shown[1].features |= FEAT_PHASEVALUES;
    shown[1].uniforms.phaseWrap = 0.5f;
    shown[2].flags = SLMData::PresentFitScreen;
    shown[2].data = Image::grey8(8, 4, filling);
    SLMDataRef handles[] = {
        grey(centred, 40, 24, shown[0].flags, 1.0f),
        fromMemory(phases.data(), 8, 8, SLMData::GrayscaleFloat, shown[1].flags, shown[1].uniforms.phaseWrap),
        grey(filling, 8, 4, shown[2].flags, 1.0f),
    };
    handles[0]->cyclicShift.store(shown[0].uniforms.cyclicShift);
    for (int32_t id = 0; id < 3; ++id) {
        shown[size_t(id)].canvasWidth = layout[id].width;
        shown[size_t(id)].canvasHeight = layout[id].height;
        ASSERT_EQ(show(handles[id], id), SLMData::NoError) << id;
    }

    for (int32_t mode : {16, 32, 160}) {
        ASSERT_EQ(renderer->setDeferredMode(mode), mode);
        renderer->repaint(0);
        settle();
        std::vector<float> expected(size_t(kWidth) * kHeight);
        for (const SLMCanvasInfo& canvas : layout)
            for (int32_t y = 0; y < canvas.height; ++y)
                for (int32_t x = 0; x < canvas.width; ++x)
                    expected[size_t(canvas.y + y) * kWidth + size_t(canvas.x + x)] =
                        referenceSum(shown[size_t(canvas.id)], x, y, mode)[0];
        ASSERT_GT(*std::max_element(expected.begin(), expected.end()), 3.0f);
        ASSERT_LT(*std::min_element(expected.begin(), expected.end()), -1.0f);

        const SLMCanvasInfo whole{GrabDataRequest::WholeImage, 0, 0, kWidth, kHeight, 0};
        for (const SLMCanvasInfo& area : {whole, layout[0], layout[1], layout[2]}) {
            std::vector<float> image(size_t(area.width) * size_t(area.height), NAN);
            GrabDataRequest request{image.data(), image.size() * 4, area.id, 0, SLMData::GrayscaleFloat, 0, 0};
            ASSERT_TRUE(renderer->grabData(request)) << "target " << area.id << " in mode " << mode;
            ASSERT_EQ(request.width, area.width) << "target " << area.id;
            ASSERT_EQ(request.height, area.height) << "target " << area.id;
            for (int32_t y = 0; y < area.height; ++y)
                for (int32_t x = 0; x < area.width; ++x) {
                    const float want = expected[size_t(area.y + y) * kWidth + size_t(area.x + x)];
                    // An RGBA16F target may round to nearest or cut the last
                    // of its 11 bits (llvmpipe cuts).
                    const float tolerance = mode < 32 ? std::max(1e-5f, std::fabs(want) / 1024.0f) : 1e-5f;
                    ASSERT_NEAR(image[size_t(y) * size_t(area.width) + size_t(x)], want, tolerance)
                        << "target " << area.id << " in mode " << mode << " at " << x << ", " << y;
                }
        }
    }

    // No offscreen image: nothing to read back.
    ASSERT_EQ(renderer->setDeferredMode(0), 0);
    renderer->repaint(0);
    settle();
    std::vector<float> image(size_t(kWidth) * kHeight);
    for (int32_t target : {int32_t(GrabDataRequest::WholeImage), 0}) {
        GrabDataRequest request{image.data(), image.size() * 4, target, 0, SLMData::GrayscaleFloat, 0, 0};
        EXPECT_FALSE(renderer->grabData(request)) << target;
    }
}

TEST_F(RendererReferencePixelsTest, ThePreviewAtZoomTwoLeavesTheSlmScreenAlone)
{
    const std::vector<uint8_t> data = pattern(40, 24);
    ASSERT_EQ(show(grey(data, 40, 24, SLMData::PresentCentered, 1.0f), 0), SLMData::NoError);
    settle();
    const std::vector<uint8_t> screen = capture();
    Shown shown;
    shown.data = Image::grey8(40, 24, data);
    // At gamma 1 every mode shows the same grey levels.
    ASSERT_EQ(worstDistance(screen, shown, 32, "before the preview"), 0);
    expectThePreviewLeavesTheSlmScreen(screen, {32, 160, 0});
}

} // namespace
