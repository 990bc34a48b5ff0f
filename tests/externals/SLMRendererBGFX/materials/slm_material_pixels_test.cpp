// The SLM material's pixels on Mesa against the CPU reference, drawn straight
// into an 8-bit target (no deferred pass): grey levels, inversion, phase wrap,
// cyclic shift, colour tables and matrices, gamma, beam manipulation, Zernike
// terms, overlays, custom functions, wireframe and centred placement.

#include "material_pixels_fixture.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace material_pixels;
namespace ref = slm_reference;

// The canvas takes the fixture's case size, so a case of that size covers it fully. Smaller cases
// are centred, as CentredImageWithBlackBars checks.
constexpr int kCanvasWidth = kCaseWidth, kCanvasHeight = kCaseHeight;

// Each draw renders one case on the GPU and evaluates the CPU reference over the same geometry, so
// pixels and expectations line up index for index.
class SlmMaterialPixelsTest : public MaterialPixelsTest {
protected:
    struct Drawn {
        std::vector<uint8_t> pixels; // RGBA, rows from the top
        std::vector<Vec4> expected;  // the reference's colours
    };

    // Draws the case on a canvas of its own and computes the reference.
    Drawn draw(const HandleCase& c, bool wireframe = false, const SLMCustomShader* custom = nullptr,
               const ref::CustomFunction& customReference = {})
    {
        // Each draw makes its own handle, its own canvas on view 0 spanning the whole canvas size,
        // and a fresh RGBA8 target, so no state carries over between cases.
        SLMDataBGFX& handle = makeHandle(c);
        SLMCanvas& canvas = makeCanvas(0, 0, {0, 0, kCanvasWidth, kCanvasHeight});
        prepareCanvas(canvas, c);
        const bgfx::FrameBufferHandle into = target(kCanvasWidth, kCanvasHeight, bgfx::TextureFormat::RGBA8);
        // Renders straight into the 8-bit target (deferred is passed as false) and returns the
        // material actually used. That material's key and geometry then feed the reference.
        SpriteMaterialSLM& slm = drawCanvas(canvas, handle, false, into, wireframe, custom);
        Drawn drawn;
        drawn.pixels = readBack<uint8_t>(into, kCanvasWidth, kCanvasHeight);

        // The reference receives the image only when the case has a texture, just as the handle
        // does. It also gets the custom function and the custom shader's arguments, so both sides
        // evaluate the same function.
        const Image image = imageOf(c);
        ref::SlmUniforms uniforms = uniformsOf(c, c.texture ? &image : nullptr, kCanvasWidth, kCanvasHeight);
        uniforms.custom = customReference;
        if (custom)
            uniforms.customArguments = custom->arguments;
        // Passing the material's own key, vertices and indices makes the reference follow the
        // feature set and quads the shader was built for, rather than re-deriving them.
        drawn.expected = ref::drawSlm(slm.key, uniforms, slm.vertices, slm.indices, kCanvasWidth, kCanvasHeight);
        return drawn;
    }

    static void expectPixels(const Drawn& drawn, int tolerance, bool wraps, const std::string& name)
    {
        // The tolerance in levels and the wraps flag go unchanged to expectNearReference. This
        // fixture only fixes the canvas width.
        expectNearReference(drawn.pixels, drawn.expected, kCanvasWidth, tolerance, wraps, name);
    }
};

// Phase values k / 128 of a wrap of 2: every byte once, then one full wrap
// and values beyond it.
HandleCase phaseRamp()
{
    HandleCase c;
    c.format = SLMData::GrayscaleFloat;
    c.width = kCanvasWidth;
    c.height = kCanvasHeight;
    c.phaseWrap = 2.0f;
    // i % 300 runs 0..299, so values span 0 to 299 / 128. For example, i = 256 gives exactly 2.0,
    // one full wrap, and i = 299 gives about 2.34, beyond it.
    for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i)
        c.values.push_back(float(i % 300) / 128.0f);
    return c;
}

TEST_F(SlmMaterialPixelsTest, ExactGreyLevels)
{
    // Taking bytes modulo 200 keeps every index inside the 200-entry table. The entries differ per
    // channel (255 - i, i, 3i mod 256), so a wrong lookup shows up in at least one channel.
    HandleCase colorTable = greyRamp();
    colorTable.bytes = ramp(kCanvasWidth, kCanvasHeight, 1);
    for (uint8_t& byte : colorTable.bytes)
        byte %= 200;
    for (int i = 0; i < 200; ++i)
        colorTable.colorTable.push_back({float(255 - i) / 255.0f, float(i) / 255.0f, float((i * 3) % 256) / 255.0f, 1});
    colorTable.greyMatrix = ref::kIdentity;

    HandleCase rgb;
    rgb.format = SLMData::RGB24;
    rgb.width = kCanvasWidth;
    rgb.height = kCanvasHeight;
    // Three times the height supplies three bytes per pixel for RGB24.
    rgb.bytes = ramp(kCanvasWidth, kCanvasHeight * 3, 5, 11);
    rgb.colorMatrix = Matrix{0, 0, 1, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0, 0, 1};

    HandleCase ones;
    ones.format = SLMData::GrayscaleFloat;
    ones.width = kCanvasWidth;
    ones.height = kCanvasHeight;
    // Interleaves exactly 1.0, values above 1.0, and ordinary fractions, so saturation at 255 is
    // tested next to in-range pixels.
    for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i)
        ones.values.push_back(i % 3 == 0 ? 1.0f : i % 3 == 1 ? 1.5f : float(i % 256) / 255.0f);

    const struct {
        const char* name;
        HandleCase handle;
    } cases[] = {
        {"grey ramp", greyRamp()},
        {"inverted", with(greyRamp(), [](HandleCase& c) { c.showFlags |= SLMData::InvertValues; })},
        {"1.0 and above give 255", ones},
        {"phase wrap", phaseRamp()},
        {"cyclic shift", with(greyRamp(), [](HandleCase& c) { c.cyclicShift = 100.0f / 256.0f; })},
        {"phase wrap and cyclic shift", with(phaseRamp(), [](HandleCase& c) { c.cyclicShift = 0.25f; })},
        {"colour table", colorTable},
        {"colour matrix of RGB data", rgb},
        {"grey matrix", with(greyRamp(), [](HandleCase& c) {
             c.greyMatrix = Matrix{1, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         })},
        {"grey matrix not used for RGB data", with(rgb, [](HandleCase& c) { c.greyMatrix = Matrix{}; })},
        {"no texture: only the shift", with(greyRamp(), [](HandleCase& c) {
             c.texture = false;
             c.cyclicShift = 0.25f;
         })},
    };
    // Tolerance 0: these features must match the reference to the exact byte.
    for (const auto& each : cases) {
        const Drawn drawn = draw(each.handle);
        expectPixels(drawn, 0, false, each.name);
    }
}

TEST_F(SlmMaterialPixelsTest, OneAndAboveGiveTheTopLevelAndAFullWrapGivesZero)
{
    const Drawn ones = draw(with(greyRamp(), [](HandleCase& c) {
        c.format = SLMData::GrayscaleFloat;
        c.values.assign(size_t(kCanvasWidth * kCanvasHeight), 1.0f);
    }));
    // pixels[0] is the red byte of the top-left pixel. A value of exactly 1.0 must give the top
    // level, 255, and not wrap.
    EXPECT_EQ(ones.pixels[0], 255);
    // A value equal to the phase wrap of 2.0 is one full wrap, so it must give 0.
    const Drawn wrapped = draw(with(phaseRamp(), [](HandleCase& c) { c.values.assign(c.values.size(), 2.0f); }));
    EXPECT_EQ(wrapped.pixels[0], 0);
}

TEST_F(SlmMaterialPixelsTest, PhaseTermsWithinOneLevel)
{
    // Fifteen values. Their first entry is the same place that DeferredDrawTest's add fills with a
    // radius.
    const std::vector<float> zernike = {20, 0.3f, -0.2f, 0.15f, 0.4f, -0.25f, 0.1f, 0.05f, -0.08f, 0.12f, -0.03f,
                                        0.07f, 0.2f, -0.11f, 0.06f};
    const struct {
        const char* name;
        HandleCase handle;
    } cases[] = {
        {"gamma", with(greyRamp(), [](HandleCase& c) { c.gamma = 2.2f; })},
        {"gamma below 1", with(greyRamp(), [](HandleCase& c) { c.gamma = 0.45f; })},
        {"beam manipulation", with(greyRamp(), [](HandleCase& c) { c.beam = {0.3f, -0.2f, 0.7f}; })},
        {"beam about a shifted centre", with(greyRamp(), [](HandleCase& c) {
             c.beam = {-0.4f, 0.25f, 1.3f};
             c.shiftX = 5;
             c.shiftY = -3;
         })},
        {"Zernike terms", with(greyRamp(), [&](HandleCase& c) { c.zernike = zernike; })},
        {"Zernike on phase values with gamma", with(phaseRamp(), [&](HandleCase& c) {
             c.zernike = zernike;
             c.gamma = 1.8f;
         })},
    };
    for (const auto& each : cases) {
        const Drawn drawn = draw(each.handle);
        // These terms go through pow and polynomial evaluation on the GPU, so one level of
        // difference is allowed and wraps is set.
        expectPixels(drawn, 1, true, each.name);
    }
}

TEST_F(SlmMaterialPixelsTest, Overlays)
{
    // A rectangle offset by (16, 12) and 32 by 24 in size. It tests the overlay transform rather
    // than a full-canvas overlay.
    OverlayCase partial = fullOverlay(0, {0.5f, 0.5f, 0.5f, 1});
    partial.x = 16;
    partial.y = 12;
    partial.width = 32;
    partial.height = 24;
    OverlayCase untextured = fullOverlay(0, {0.5f, 0.5f, 0.5f, 1});
    // With its texture cleared, the overlay still takes part, but with no data of its own to
    // sample.
    untextured.texture.clear();
    const struct {
        const char* name;
        std::vector<OverlayCase> overlays;
    } cases[] = {
        {"add", {fullOverlay(0, {0.5f, 0.25f, 1, 1})}},
        {"subtract", {fullOverlay(1, {0.5f, 0.25f, 1, 1})}},
        {"multiply", {fullOverlay(2, {2, 3, 0.5f, 1})}},
        {"divide", {fullOverlay(3, {2, 4, 0.5f, 1})}},
        {"two slots", {fullOverlay(0, {0.5f, 0.5f, 0.5f, 1}), fullOverlay(2, {1.5f, 1.5f, 1.5f, 1})}},
        // The mode code 0 of slot 1 ends what the shader reads: slot 2 would
        // zero the image if it were read.
        {"a mode without code ends the slots",
         {fullOverlay(0, {1, 1, 1, 1}), fullOverlay(7, {1, 1, 1, 1}), fullOverlay(2, {0, 0, 0, 0})}},
        // Read across the whole canvas, offset by (x / W) (w / W), (y / H) (h / H).
        {"partial rectangle", {partial}},
        {"without texture", {untextured}},
    };
    for (const auto& each : cases) {
        // Every overlay case sits on the same grey ramp, so only the overlays differ between
        // cases.
        HandleCase c = greyRamp();
        c.overlays = each.overlays;
        const Drawn drawn = draw(c);
        expectPixels(drawn, 1, true, each.name);
    }
}

TEST_F(SlmMaterialPixelsTest, CustomFunctions)
{
    // The reference below must stay the same arithmetic as this GLSL: each channel comes from one
    // argument, so a mixed-up argument order changes a channel.
    const SLMCustomShader plain{
        "vec4 data_function(vec2 pos, vec2 uv, vec3 transform, vec4 color)\n"
        "{\n  return vec4(color.r * 0.5 + uv.x * 0.25, pos.y * 0.25 + 0.5, transform.z * 0.25 + transform.x, 1.0);\n}\n",
        {}};
    const ref::CustomFunction plainReference = [](ref::Vec2 pos, ref::Vec2 uv, ref::Vec3 transform, Vec4 color,
                                                  const std::vector<Vec4>&) {
        return Vec4{color[0] * 0.5f + uv[0] * 0.25f, pos[1] * 0.25f + 0.5f, transform[2] * 0.25f + transform[0],
                    1.0f};
    };
    // The two SCSA_ColorTable arguments make the splice add colortable0 and colortable1
    // parameters, which the reference receives as table[0] and table[1].
    const SLMCustomShader withTable{"vec4 data_function(vec2 pos, vec2 uv, vec3 transform, vec4 color)\n"
                                    "{\n  return colortable0 * 0.5 + colortable1 * color.g;\n}\n",
                                    {SCSA_ColorTable0, SCSA_ColorTable1}};
    const ref::CustomFunction withTableReference = [](ref::Vec2, ref::Vec2, ref::Vec3, Vec4 color,
                                                      const std::vector<Vec4>& table) {
        Vec4 out{};
        for (size_t c = 0; c < 4; ++c)
            out[c] = table[0][c] * 0.5f + table[1][c] * color[1];
        return out;
    };

    // A handle made for a custom shader has no texture: the function starts from 0.
    HandleCase shader;
    shader.customShader = 1;
    shader.width = kCanvasWidth;
    shader.height = kCanvasHeight;
    shader.texture = false;
    shader.greyMatrix = ref::kIdentity;
    // A shift and scale on the handle reach the function through its transform argument.
    HandleCase shifted = with(shader, [](HandleCase& c) {
        c.shiftX = 6;
        c.scale = 1.5f;
    });
    HandleCase textured = with(shader, [](HandleCase& c) {
        c.texture = true;
        c.bytes = ramp(kCanvasWidth, kCanvasHeight);
    });
    // Two table entries are needed because each colour-table argument requires a colour table to
    // be set.
    HandleCase table = with(shader, [](HandleCase& c) {
        c.colorTable = {{0.2f, 0.4f, 0.6f, 1}, {0.5f, 0.25f, 0.125f, 1}};
    });

    const struct {
        const char* name;
        HandleCase handle;
        const SLMCustomShader* shader;
        ref::CustomFunction reference;
    } cases[] = {
        {"without texture", shader, &plain, plainReference},
        {"with the handle's transform", shifted, &plain, plainReference},
        {"with a texture", textured, &plain, plainReference},
        {"colour-table arguments", table, &withTable, withTableReference},
    };
    for (const auto& each : cases) {
        // Tolerance 1 without wraps, because custom output is compared as ordinary colours.
        const Drawn drawn = draw(each.handle, false, each.shader, each.reference);
        expectPixels(drawn, 1, false, each.name);
    }
}

TEST_F(SlmMaterialPixelsTest, CentredImageWithBlackBars)
{
    HandleCase c;
    c.width = 40;
    c.height = 30;
    c.bytes = ramp(40, 30, 3, 1);
    const Drawn drawn = draw(c);
    // The 40 by 30 image is centred with integer halving. On a canvas 64 wide, for instance, left
    // would be (64 - 40) / 2 = 12.
    const int left = (kCanvasWidth - 40) / 2, top = (kCanvasHeight - 30) / 2;
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x) {
            const bool inside = x >= left && x < left + 40 && y >= top && y < top + 30;
            // Inside the image, red and blue must both equal the data byte at the same position.
            // Outside it they must be 0, the black bars.
            const uint8_t expected = inside ? c.bytes[size_t((y - top) * 40 + (x - left))] : 0;
            const size_t at = (size_t(y) * kCanvasWidth + size_t(x)) * 4;
            ASSERT_EQ(drawn.pixels[at], expected) << x << ", " << y;
            ASSERT_EQ(drawn.pixels[at + 2], expected) << x << ", " << y;
        }
    expectPixels(drawn, 0, false, "centred");
}

TEST_F(SlmMaterialPixelsTest, WireframeOutlinesEveryQuad)
{
    HandleCase c;
    c.width = 32;
    c.height = 32;
    c.bytes = ramp(32, 32);
    const Drawn drawn = draw(c, true);
    expectPixels(drawn, 0, false, "wireframe");
    // The data quad's diagonal from its lower left to its upper right is lit.
    const int left = (kCanvasWidth - 32) / 2, top = (kCanvasHeight - 32) / 2;
    for (int i = 0; i < 32; ++i) {
        // Row top + 31 - i and column left + i walk from the quad's lower-left corner to its
        // upper-right corner. Each pixel on that line must read 254.
        const size_t at = (size_t(top + 31 - i) * kCanvasWidth + size_t(left + i)) * 4;
        EXPECT_EQ(drawn.pixels[at], 254) << i;
    }
    // A pixel away from the edges and the diagonal stays 0, so wireframe draws only lines and not
    // the data.
    EXPECT_EQ(drawn.pixels[(size_t(top + 5) * kCanvasWidth + size_t(left + 5)) * 4], 0);
}

} // namespace
