// The lean fragment forms on Mesa against the full programs: every case is
// drawn twice, once with the full program and once with the form that its
// values select, and the two images must hold the same bits, in the float
// offscreen image as in the 8-bit output. Values that no form covers keep
// the full program.

#include "material_pixels_fixture.h"

#include "canvas/sprite.h"
#include "materials/lean_forms.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using namespace material_pixels;
namespace ref = slm_reference;

// Every case fills the whole target, so the SLM canvas, its target and the deferred sprite all
// take this one size.
constexpr int kWidth = kCaseWidth, kHeight = kCaseHeight;
// drawDeferred gives its canvases views 0 up to the number of gammas minus one, so the deferred
// sprite draws in a view of its own.
constexpr bgfx::ViewId kDeferredView = 17;

// The image of one form, as bytes, and whether the draw used a lean program.
struct Drawing {
    // For the float target these are the floats' own bytes (see asBytes), so comparing them
    // compares bit patterns: -0 and +0 differ here, as do NaNs with different bits.
    std::vector<uint8_t> bytes;
    // Read after the draw: true when the material then holds a valid lean program, meaning that
    // draw picked a lean form.
    bool lean = false;
};

// Only the first differing byte is reported, with both values, and the scan stops there, so one
// wrong pixel gives one failure line. The loop stops at the shorter image, so a size mismatch is
// recorded by the EXPECT_EQ without reading past either buffer. If only the sizes differ, it still
// returns true.
bool sameBits(const Drawing& full, const Drawing& lean, const std::string& name)
{
    EXPECT_EQ(full.bytes.size(), lean.bytes.size()) << name;
    for (size_t i = 0; i < full.bytes.size() && i < lean.bytes.size(); ++i)
        if (full.bytes[i] != lean.bytes[i]) {
            ADD_FAILURE() << name << ": byte " << i << " is " << int(lean.bytes[i]) << " in the lean form, "
                          << int(full.bytes[i]) << " in the full one";
            return false;
        }
    return true;
}

// Copies the element storage as it lies, count times sizeof(T) bytes: three floats become 12
// bytes, so the bit-for-bit comparison also covers float images.
template <typename T> std::vector<uint8_t> asBytes(const std::vector<T>& values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// RGB24 takes three bytes per pixel, which is why the ramp is asked for three times the height.
HandleCase rgbRamp()
{
    HandleCase c;
    c.format = SLMData::RGB24;
    c.width = kWidth;
    c.height = kHeight;
    c.bytes = ramp(kWidth, kHeight * 3, 5, 11);
    return c;
}

// Draws one case with the full program and the same case with lean forms, so each test can compare
// the two read-backs bit for bit.
class LeanFormsPixelsTest : public MaterialPixelsTest {
protected:
    // The case drawn by the SLM material into the offscreen format
    // (deferred) or the 8-bit one, with or without lean forms.
    Drawing drawSlm(const HandleCase& c, bool deferred, bool leanForms)
    {
        SLMDataBGFX& handle = makeHandle(c);
        SLMCanvas& canvas = makeCanvas(0, 0, {0, 0, kWidth, kHeight});
        prepareCanvas(canvas, c);
        const bgfx::FrameBufferHandle into =
            target(kWidth, kHeight, deferred ? bgfx::TextureFormat::RGBA32F : bgfx::TextureFormat::RGBA8);
        // The full and the lean draw of one case compute this key from the same canvas and handle,
        // so they differ only in the leanForms flag set below.
        const MaterialKey key = computeSLMMaterialKey(canvas, handle, false, deferred, canvas.overlays,
                                                      canvas.overlayCount);
        auto& slm = static_cast<SpriteMaterialSLM&>(material(MaterialTypeSLM, key));
        // Set before every draw, so whatever an earlier case left on this material is replaced.
        slm.leanForms = leanForms;
        // The canvas must hold the handle before the view is prepared and the material draws from
        // it.
        canvas.renderState->takeHandle(handle);
        prepareView(canvas, into);
        EXPECT_TRUE(slm.draw({canvas.view, kState}, canvas, &handle));
        Drawing drawing;
        drawing.lean = bgfx::isValid(slm.leanProgram);
        // The offscreen target is RGBA32F and is read back as floats, then turned into bytes; the
        // 8-bit target is read as bytes directly.
        drawing.bytes = deferred ? asBytes(readBack<float>(into, kWidth, kHeight))
                                 : readBack<uint8_t>(into, kWidth, kHeight);
        return drawing;
    }

    // The deferred pass over a float image of `sums`, one canvas per gamma
    // side by side, into the 8-bit output.
    Drawing drawDeferred(const std::vector<float>& sums, const std::vector<float>& gammas, MaterialKey features,
                         bool leanForms, const std::vector<OverlayCase>& overlays = {})
    {
        SLMCanvasMap::Map map;
        // Integer division: with two gammas each canvas is half the width, the second starting at
        // x = canvasWidth. With a width that does not divide evenly, the rightmost columns belong
        // to no canvas.
        const int canvasWidth = kWidth / int(gammas.size());
        for (size_t i = 0; i < gammas.size(); ++i) {
            auto canvas = std::make_unique<SLMCanvas>(int32_t(i), bgfx::ViewId(i),
                                                      SpriteRect{int(i) * canvasWidth, 0, canvasWidth, kHeight});
            // The gamma lives on the canvas's render state, reached through the RenderStateCanvas
            // type.
            static_cast<SpriteSLMCanvas::RenderStateCanvas&>(*canvas->renderState).gamma = gammas[i];
            map.emplace(int32_t(i), std::move(canvas));
        }
        SpriteSLMDeferred sprite(kDeferredView, "SLM Window", {0, 0, kWidth, kHeight});
        // The size is in bytes: four per float, and the callers push four floats per pixel to fill
        // the RGBA32F image.
        auto image = makeTexture(kWidth, kHeight, bgfx::TextureFormat::RGBA32F, sums.data(), sums.size() * 4);
        sprite.texture = image->handle;
        // Overlays pass through a throwaway canvas so prepareCanvas builds them as it would for an
        // SLM canvas. They are then copied onto the sprite.
        HandleCase overlayHolder;
        overlayHolder.overlays = overlays;
        SLMCanvas holder(0, kDeferredView, sprite.content);
        prepareCanvas(holder, overlayHolder);
        sprite.overlays = holder.overlays;
        sprite.overlayCount = holder.overlayCount;
        MaterialKey key = features;
        // The overlay mode codes are appended from the sprite's own overlays, so the material key
        // matches what it draws.
        appendOverlayModeCodes(key, sprite.overlays, sprite.overlayCount);

        auto& deferred = static_cast<SpriteMaterialDeferred&>(material(MaterialTypeDeferred, key));
        deferred.leanForms = leanForms;
        // The material reads the gammas from this local map during draw; the map outlives the
        // draw.
        deferred.canvases = &map;
        const bgfx::FrameBufferHandle output = target(kWidth, kHeight, bgfx::TextureFormat::RGBA8);
        prepareView(sprite, output);
        // No data handle: the deferred pass reads the float image set as the sprite's texture.
        EXPECT_TRUE(deferred.draw({kDeferredView, kState}, sprite, nullptr));
        Drawing drawing;
        drawing.lean = bgfx::isValid(deferred.leanProgram);
        drawing.bytes = readBack<uint8_t>(output, kWidth, kHeight);
        return drawing;
    }
};

TEST(LeanForms, ColourMatrixSelections)
{
    using Matrix = std::array<float, 16>;
    const float negativeZero = -0.0f;
    const struct {
        const char* name;
        Matrix matrix;
        const char* line; // null: no lean form
    } cases[] = {
        {"identity", ref::kIdentity, "  vec4 data = vec4(color.r, color.g, color.b, color.a);\n"},
        {"red to grey", ref::kRedToGrey, "  vec4 data = vec4(color.r, color.r, color.r, 0.0);\n"},
        {"swapped red and blue", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         "  vec4 data = vec4(color.b, color.g, color.r, 0.0);\n"},
        {"all zero", {}, "  vec4 data = vec4(0.0, 0.0, 0.0, 0.0);\n"},
        {"a column mixing two channels", {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, nullptr},
        {"a weight other than 1", {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, nullptr},
        {"a negative zero", {1, negativeZero, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, nullptr},
    };
    // Going by the cases, the four entries from 4 * i pick the source of output channel i. In the
    // swap, entries 0 to 3 are 0, 0, 1, 0, so red takes color.b, and an all-zero group gives 0.0.
    // Two ones in a group, a weight of 0.5, or -0.0 where a 0 stands must all give form 0.
    for (const auto& each : cases) {
        const LeanForm form = colorMatrixSelection(each.matrix);
        if (!each.line) {
            EXPECT_EQ(form, 0u) << each.name;
            continue;
        }
        // ASSERT rather than EXPECT, so colorSelectionLine is never asked for form 0.
        ASSERT_NE(form, 0u) << each.name;
        EXPECT_EQ(colorSelectionLine(form), each.line) << each.name;
    }
}

TEST_F(LeanFormsPixelsTest, ChannelPicksGiveTheBitsOfTheColourMatrix)
{
    // The 40 by 30 grey data is smaller than the canvas, so the drawing includes the bars around
    // it.
    HandleCase bars = greyRamp();
    bars.width = 40;
    bars.height = 30;
    bars.bytes = ramp(40, 30, 3, 1);
    const struct {
        const char* name;
        HandleCase handle;
    } cases[] = {
        {"grey data, red to grey", greyRamp()},
        {"grey data, identity", with(greyRamp(), [](HandleCase& c) { c.greyMatrix = ref::kIdentity; })},
        {"RGB data, identity", rgbRamp()},
        {"RGB data, channels swapped", with(rgbRamp(), [](HandleCase& c) {
             // Output red takes blue and blue takes red, with alpha 0, as in the swapped case of
             // ColourMatrixSelections.
             c.colorMatrix = ref::Matrix{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
         })},
        {"inverted", with(greyRamp(), [](HandleCase& c) { c.showFlags |= SLMData::InvertValues; })},
        {"phase wrap and cyclic shift", with(greyRamp(), [](HandleCase& c) {
             c.phaseWrap = 0.7f;
             c.cyclicShift = 0.3f;
         })},
        {"bars around small data", bars},
        {"no texture", with(greyRamp(), [](HandleCase& c) {
             c.texture = false;
             c.cyclicShift = 0.25f;
         })},
        {"beam, Zernike terms, overlays and gamma", with(greyRamp(), [](HandleCase& c) {
             c.beam = {0.3f, -0.2f, 0.7f};
             c.zernike = {20, 0.3f, -0.2f, 0.15f, 0.4f};
             c.overlays = {fullOverlay(0, {0.5f, 0.25f, 1, 1}), fullOverlay(2, {0.5f, 0.25f, 1, 1})};
             c.gamma = 2.2f;
         })},
    };
    // Each case is compared in both targets, since a lean form has to match in the float offscreen
    // image as well as in the 8-bit output.
    for (const auto& each : cases)
        for (const bool deferred : {true, false}) {
            const std::string name = std::string(each.name) + (deferred ? ", offscreen image" : ", 8-bit");
            const Drawing full = drawSlm(each.handle, deferred, false);
            const Drawing lean = drawSlm(each.handle, deferred, true);
            // Without both checks, a lean draw that fell back to the full program would compare
            // full against full and pass without testing anything.
            EXPECT_FALSE(full.lean) << name;
            EXPECT_TRUE(lean.lean) << name;
            sameBits(full, lean, name);
        }
}

TEST_F(LeanFormsPixelsTest, ValuesThatAPickCouldChangeKeepTheFullProgram)
{
    HandleCase floats;
    floats.format = SLMData::GrayscaleFloat;
    floats.width = kWidth;
    floats.height = kHeight;
    // Every value is 0.5.
    floats.values.assign(size_t(kWidth * kHeight), 0.5f);
    HandleCase table = greyRamp();
    // Two colour-table entries, with the identity grey matrix, so the table is the only reason for
    // keeping the full program.
    table.colorTable = {{0.25f, 0.5f, 0.75f, 1}, {1, 0.5f, 0, 1}};
    table.greyMatrix = ref::kIdentity;
    const struct {
        const char* name;
        HandleCase handle;
    } cases[] = {
        {"a matrix that mixes", with(greyRamp(), [](HandleCase& c) {
             // Output green takes half of red, a weight other than 1.
             c.greyMatrix = ref::Matrix{1, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         })},
        {"float data", floats},
        {"a colour table", table},
        {"a phase wrap whose quotients overflow", with(greyRamp(), [](HandleCase& c) { c.phaseWrap = 1e-35f; })},
    };
    // Only that no lean program was chosen is checked, and only in the offscreen target; no images
    // are compared.
    for (const auto& each : cases)
        EXPECT_FALSE(drawSlm(each.handle, true, true).lean) << each.name;
}

// Forms without the gamma power alone: no colour selection can stand for
// these matrices and data, so the gamma is the only thing left out.
TEST_F(LeanFormsPixelsTest, NoGammaPowerInTheSlmOutputGivesTheBitsOfGammaOne)
{
    // Every level and its neighbours a hair apart, several wraps up and
    // down, and zeros of both signs.
    HandleCase floats;
    floats.format = SLMData::GrayscaleFloat;
    floats.width = kWidth;
    floats.height = kHeight;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        // Levels run from -2 to just under 2 in steps of 1/256, repeating every 1024 pixels. Pixel
        // 5 gives 5/256 - 2 = -1.98046875, and i % 4 = 1 takes the float just above it.
        const float level = float(i % 1024) / 256.0f - 2.0f;
        const float values[] = {level, std::nextafter(level, 10.0f), std::nextafter(level, -10.0f), -0.0f};
        floats.values.push_back(values[i % 4]);
    }
    const struct {
        const char* name;
        HandleCase handle;
    } cases[] = {
        {"float data", floats},
        {"float phase values", with(floats, [](HandleCase& c) { c.phaseWrap = 0.7f; })},
        {"a matrix that mixes", with(greyRamp(), [](HandleCase& c) {
             c.greyMatrix = ref::Matrix{0.5f, 0.25f, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         })},
        {"beam, Zernike terms and overlays", with(floats, [](HandleCase& c) {
             c.beam = {0.3f, -0.2f, 0.7f};
             c.zernike = {20, 0.3f, -0.2f, 0.15f, 0.4f};
             c.overlays = {fullOverlay(0, {0.5f, 0.25f, 1, 1})};
         })},
    };
    // Only the 8-bit output is drawn here; the offscreen image has no gamma power to leave out
    // (see below).
    for (const auto& each : cases) {
        const Drawing full = drawSlm(each.handle, false, false);
        const Drawing lean = drawSlm(each.handle, false, true);
        EXPECT_TRUE(lean.lean) << each.name;
        sameBits(full, lean, each.name);
    }

    // A gamma other than 1 keeps the power; the offscreen image has none.
    EXPECT_FALSE(drawSlm(with(floats, [](HandleCase& c) { c.gamma = 2.2f; }), false, true).lean);
    // Offscreen, with these float values, no lean form is chosen.
    EXPECT_FALSE(drawSlm(floats, true, true).lean);
}

TEST_F(LeanFormsPixelsTest, NoGammaPowerGivesTheBitsOfGammaOne)
{
    // Every level and its neighbours a hair apart, several wraps up and
    // down, zeros of both signs, tiny, huge and non-finite sums.
    const float inf = std::numeric_limits<float>::infinity();
    // 1e-40 is below the smallest normal float, so it tests subnormals. The other entries are
    // infinities, a NaN, huge sums and values just under 1.
    const float special[] = {0.0f, -0.0f, 1e-40f, -1e-40f, 1e30f, -1e30f, inf, -inf,
                             std::numeric_limits<float>::quiet_NaN(), 255.0f / 256.0f, 1.0f, 1.0f - 1e-7f};
    std::vector<float> sums;
    // Four floats per pixel: the level, its upper and lower neighbours, then a special value
    // cycling through the list, entry i % 12 for pixel i.
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const float level = float(i % 1024) / 256.0f - 2.0f;
        sums.push_back(level);
        sums.push_back(std::nextafter(level, 10.0f));
        sums.push_back(std::nextafter(level, -10.0f));
        sums.push_back(special[size_t(i) % std::size(special)]);
    }
    const struct {
        const char* name;
        MaterialKey features;
        std::vector<OverlayCase> overlays;
    } cases[] = {
        {"one draw per canvas", 0, {}},
        {"one draw for all canvases", FEAT_SINGLEDRAWCALL, {}},
        {"with an overlay", FEAT_SINGLEDRAWCALL, {fullOverlay(0, {0.5f, 0.25f, 1, 1})}},
    };
    for (const auto& each : cases) {
        // Two canvases, both at gamma 1, each covering half the width of the float image.
        const Drawing full = drawDeferred(sums, {1.0f, 1.0f}, each.features, false, each.overlays);
        const Drawing lean = drawDeferred(sums, {1.0f, 1.0f}, each.features, true, each.overlays);
        EXPECT_FALSE(full.lean) << each.name;
        EXPECT_TRUE(lean.lean) << each.name;
        sameBits(full, lean, each.name);
    }

    // A gamma other than 1 on any canvas, the ring and the wavefront colours
    // keep the power.
    EXPECT_FALSE(drawDeferred(sums, {1.0f, 2.2f}, 0, true).lean);
    // A single canvas at gamma 1, yet the feature bit alone keeps the full program.
    EXPECT_FALSE(drawDeferred(sums, {1.0f}, FEAT_ZERNIKE_RADIUS, true).lean);
    EXPECT_FALSE(drawDeferred(sums, {1.0f}, FEAT_WAVEFRONT_COLORED_FIVE, true).lean);
}

} // namespace
