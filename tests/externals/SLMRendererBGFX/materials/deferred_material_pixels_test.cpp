// The deferred pass on Mesa: canvases drawn by the SLM material into a float
// target, then turned into grey levels by the deferred material, one draw per
// canvas or one for all; against direct drawing and the CPU reference.

#include "material_pixels_fixture.h"

#include "canvas/sprite.h"

#include <cmath>
#include <map>
#include <string>

namespace {

using namespace material_pixels;
namespace ref = slm_reference;

// The deferred sprite's view, kept clear of the canvas views, which are numbered from 0 by canvas
// index.
constexpr bgfx::ViewId kDeferredView = 17;
// Bit of the mode for one deferred draw covering every canvas. Mode 0 draws directly, and a
// nonzero mode below 32 uses a half-float offscreen target. So 16 is half floats per canvas, 32 is
// full floats per canvas, and 144 and 160 are full floats in one draw.
constexpr int kWholeSlm = 0x80; // one draw for every canvas

struct CanvasCase {
    SpriteRect rect;
    HandleCase handle;
};

struct Scene {
    int width = 0;
    int height = 0;
    std::vector<CanvasCase> canvases;
    MaterialKey deferredFeatures = 0; // Zernike ring, wavefront colours
    std::vector<OverlayCase> overlays; // of the deferred sprite
};

// expectedSums is compared with the offscreen read-back, and expected with the final 8-bit pixels.
struct Result {
    std::vector<uint8_t> pixels;   // RGBA8
    std::vector<float> unwrapped;  // the offscreen image, RGBA
    std::vector<Vec4> expected;    // the reference's colours
    std::vector<Vec4> expectedSums; // the reference's offscreen image
};

class DeferredMaterialPixelsTest : public MaterialPixelsTest {
protected:
    // Draws the scene with deferred mode `mode` (0: straight into the 8-bit
    // target) and computes the reference.
    Result render(const Scene& scene, int mode)
    {
        const int w = scene.width, h = scene.height;
        const bool deferred = mode != 0;
        const bgfx::FrameBufferHandle output = target(w, h, bgfx::TextureFormat::RGBA8);
        // Only modes below 32 get RGBA16F. Mode 144 is 0x90 and so gets RGBA32F.
        const bgfx::TextureFormat::Enum offscreenFormat =
            mode < 32 ? bgfx::TextureFormat::RGBA16F : bgfx::TextureFormat::RGBA32F;
        // In mode 0 the canvases draw straight into the 8-bit output.
        const bgfx::FrameBufferHandle offscreen = deferred ? target(w, h, offscreenFormat) : output;

        Result result;
        // Pixels outside every canvas are expected to stay opaque black.
        result.expected.assign(size_t(w) * size_t(h), Vec4{0, 0, 0, 1});
        result.expectedSums.assign(size_t(w) * size_t(h), Vec4{0, 0, 0, 1});
        SLMCanvasMap::Map map;
        std::vector<ref::DeferredCanvas> entries;
        for (size_t i = 0; i < scene.canvases.size(); ++i) {
            const CanvasCase& each = scene.canvases[i];
            auto canvas = std::make_unique<SLMCanvas>(int32_t(i), bgfx::ViewId(i), each.rect);
            prepareCanvas(*canvas, each.handle);
            SLMDataBGFX& handle = makeHandle(each.handle);
            SpriteMaterialSLM& slm = drawCanvas(*canvas, handle, deferred, offscreen);

            const Image image = imageOf(each.handle);
            const ref::SlmUniforms uniforms =
                uniformsOf(each.handle, &image, float(each.rect.width), float(each.rect.height));
            // The reference shades the vertices and indices that the material itself laid out, so
            // any difference comes from shading rather than layout.
            const std::vector<Vec4> local =
                ref::drawSlm(slm.key, uniforms, slm.vertices, slm.indices, each.rect.width, each.rect.height);
            // Holds what the deferred fragment reference needs of each canvas: its size, first
            // Zernike value and gamma. entries[i] pairs with scene.canvases[i].
            const ref::DeferredCanvas entry{float(each.rect.width), float(each.rect.height),
                                            canvas->zernikeValues()[0], each.handle.gamma};
            for (int y = 0; y < each.rect.height; ++y)
                for (int x = 0; x < each.rect.width; ++x) {
                    // The local pixel moved by the canvas's origin into the whole image.
                    const size_t at = size_t(each.rect.y + y) * size_t(w) + size_t(each.rect.x + x);
                    Vec4 value = local[size_t(y) * size_t(each.rect.width) + size_t(x)];
                    // Half-float targets round each stored channel, so the reference rounds the
                    // same way.
                    if (mode != 0 && mode < 32)
                        for (float& c : value)
                            c = ref::toHalf(c);
                    result.expectedSums[at] = value;
                    // Both start as the canvas output. In deferred modes expected is replaced
                    // below by the deferred fragment.
                    result.expected[at] = value;
                }
            // The map owns the canvas from here on. material.canvases points at it during the
            // deferred draw.
            map.emplace(int32_t(i), std::move(canvas));
            entries.push_back(entry);
        }

        if (deferred) {
            SpriteSLMDeferred sprite(kDeferredView, "SLM Window", {0, 0, w, h});
            sprite.texture = bgfx::getTexture(offscreen);
            HandleCase overlays;
            overlays.overlays = scene.overlays;
            prepareSprite(sprite, overlays);
            // Mode bit 0x80 turns on FEAT_SINGLEDRAWCALL. Otherwise the material draws one quad
            // per canvas.
            MaterialKey key = scene.deferredFeatures | ((mode & kWholeSlm) ? FEAT_SINGLEDRAWCALL : 0);
            // The overlays' mode codes become part of the key, so the reference fragment sees the
            // same key.
            appendOverlayModeCodes(key, sprite.overlays, sprite.overlayCount);
            auto& material = static_cast<SpriteMaterialDeferred&>(this->material(MaterialTypeDeferred, key));
            material.canvases = &map;
            prepareView(sprite, output);
            EXPECT_TRUE(material.draw({kDeferredView, kState}, sprite, nullptr));

            const ref::SlmUniforms spriteOverlays = uniformsOf(overlays, nullptr, float(w), float(h));
            for (size_t i = 0; i < scene.canvases.size(); ++i) {
                const SpriteRect& rect = scene.canvases[i].rect;
                for (int y = 0; y < rect.height; ++y)
                    for (int x = 0; x < rect.width; ++x) {
                        const size_t at = size_t(rect.y + y) * size_t(w) + size_t(rect.x + x);
                        // The pixel centre in -1 to 1 across its canvas. For example, x = 0 of 64
                        // gives 0.5 / 64 * 2 - 1 = -0.984.
                        const ref::Vec2 uvScreen{(float(x) + 0.5f) / float(rect.width) * 2.0f - 1.0f,
                                                 (float(y) + 0.5f) / float(rect.height) * 2.0f - 1.0f};
                        result.expected[at] = ref::deferredFragment(key, entries[i], spriteOverlays.overlays,
                                                                    result.expectedSums[at], uvScreen);
                    }
            }
            // Four floats per pixel, read only in deferred modes.
            result.unwrapped = readBack<float>(offscreen, w, h);
            for (auto& [id, canvas] : map)
                (void)id, canvas->overlays = {};
        }
        result.pixels = readBack<uint8_t>(output, w, h);
        return result;
    }

    // The deferred sprite's overlays, as prepareCanvas gives a canvas its own.
    void prepareSprite(SpriteSLMDeferred& sprite, const HandleCase& overlays)
    {
        // A throwaway canvas of the sprite's size, so that overlays are set up by the same code as
        // a canvas's.
        SLMCanvas holder(0, kDeferredView, sprite.content);
        prepareCanvas(holder, overlays);
        sprite.overlays = holder.overlays;
        sprite.overlayCount = holder.overlayCount;
    }

    static void expectReference(const Result& result, int width, int tolerance, const std::string& name)
    {
        expectNearReference(result.pixels, result.expected, width, tolerance, true, name);
    }

    // Greatest wrapped difference over red, green and blue, skipping alpha. Buffers of different
    // sizes return 256, which fails any tolerance.
    static int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int largest = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (i % 4 != 3)
                largest = std::max(largest, ref::wrappedDistance(a[i], b[i]));
        return a.size() == b.size() ? largest : 256;
    }
};

HandleCase rampCase(int width, int height, int step, int start, float gamma)
{
    HandleCase c;
    c.width = width;
    c.height = height;
    c.bytes = ramp(width, height, step, start);
    c.gamma = gamma;
    return c;
}

// One 64 x 48 canvas covering the whole image, with no deferred features or overlays.
Scene oneCanvas(HandleCase handle)
{
    return Scene{64, 48, {{{0, 0, 64, 48}, std::move(handle)}}, 0, {}};
}

TEST_F(DeferredMaterialPixelsTest, DeferredModesDrawTheImageOfDirectDrawing)
{
    HandleCase busy = rampCase(64, 48, 1, 0, 1.8f);
    // Beam, Zernike and cyclic shift together, so every term of the SLM shading reaches the
    // deferred pass.
    busy.beam = {0.3f, -0.2f, 0.7f};
    busy.zernike = {20, 0.3f, -0.2f, 0.15f, 0.4f};
    busy.cyclicShift = 0.125f;
    HandleCase linear = busy;
    linear.gamma = 1.0f;
    // Half floats may end one level off before the gamma, which would spread
    // that level further: they are compared at gamma 1.
    const struct {
        HandleCase handle;
        int mode;
        int tolerance; // against mode 0
    } cases[] = {{busy, 32, 0}, {busy, 160, 0}, {busy, 144, 0}, {linear, 16, 1}};
    for (const auto& each : cases) {
        const Scene scene = oneCanvas(each.handle);
        const Result direct = render(scene, 0);
        // Direct drawing is first checked against the reference, so the deferred comparison rests
        // on a known-good image.
        expectReference(direct, scene.width, 1, "mode 0");
        const Result deferred = render(scene, each.mode);
        EXPECT_LE(largestDifference(deferred.pixels, direct.pixels), each.tolerance) << "mode " << each.mode;
        expectReference(deferred, scene.width, 1, "mode " + std::to_string(each.mode));
    }
}

TEST_F(DeferredMaterialPixelsTest, TheOffscreenImageHoldsTheUnwrappedSums)
{
    HandleCase phase;
    phase.format = SLMData::GrayscaleFloat;
    phase.width = 64;
    phase.height = 48;
    phase.phaseWrap = 2.0f;
    // Values run from 0 to 6.99 with a wrap of 2, so the sums pass one several times over.
    for (int i = 0; i < 64 * 48; ++i)
        phase.values.push_back(float(i % 700) / 100.0f);
    phase.cyclicShift = 0.375f;
    phase.gamma = 2.0f; // not in the sums
    const Result result = render(oneCanvas(phase), 32);
    // Four channels per offscreen pixel.
    ASSERT_EQ(result.unwrapped.size(), result.expectedSums.size() * 4);
    for (size_t i = 0; i < result.expectedSums.size(); ++i)
        for (size_t c = 0; c < 4; ++c)
            ASSERT_NEAR(result.unwrapped[i * 4 + c], result.expectedSums[i][c], 1e-5f) << i << " channel " << c;
    // Sums above one are kept: wrapping is the deferred pass's.
    EXPECT_GT(*std::max_element(result.unwrapped.begin(), result.unwrapped.end()), 3.0f);
}

TEST_F(DeferredMaterialPixelsTest, ZernikeRingAndWavefrontColoursAtTheirEdges)
{
    // Radius 20 about the centre (32, 24): columns 51 and 52 lie either side.
    HandleCase ringed = rampCase(64, 48, 1, 0, 1.0f);
    // Bytes stay below 100, so adding 127.5 inside or outside the ring gives at most 226.5 and
    // never wraps.
    for (uint8_t& byte : ringed.bytes)
        byte %= 100;
    ringed.zernike = {20, 0};
    const Result ring = render(Scene{64, 48, {{{0, 0, 64, 48}, ringed}}, FEAT_ZERNIKE_RADIUS, {}}, 32);
    expectReference(ring, 64, 1, "Zernike ring");
    const auto red = [&](int x, int y) { return int(ring.pixels[(size_t(y) * 64 + size_t(x)) * 4]); };
    const auto grey = [&](int x, int y) { return int(ringed.bytes[size_t(y) * 64 + size_t(x)]); };
    // Column 51's centre at 51.5 lies 19.5 from x = 32, inside the radius. Column 52's centre at
    // 52.5 lies 20.5 away, outside it.
    EXPECT_EQ(red(51, 23), grey(51, 23));
    EXPECT_NEAR(red(52, 23), grey(52, 23) + 127.5, 1); // red + 0.5
    EXPECT_EQ(red(31, 4), grey(31, 4)); // 19.5 above the centre
    EXPECT_NEAR(red(31, 3), grey(31, 3) + 127.5, 1);

    // Data on either side of the band edges 0.25, 0.5 and 0.75.
    HandleCase bands;
    // Fit to the 64-pixel screen, each of the 8 bytes covers 8 columns.
    bands.width = 8;
    bands.height = 1;
    bands.bytes = {0, 63, 64, 127, 128, 191, 192, 255};
    bands.showFlags = SLMData::PresentFitScreen;
    for (const MaterialKey colours : {FEAT_WAVEFRONT_COLORED_FIVE, FEAT_WAVEFRONT_COLORED}) {
        const Result result = render(Scene{64, 48, {{{0, 0, 64, 48}, bands}}, colours, {}}, 160);
        expectReference(result, 64, 1, colours == FEAT_WAVEFRONT_COLORED ? "three colours" : "five colours");
    }
    // 128 (0.50196) is in the third of five bands: mid (0.2, 0.9, 0.2) towards mid2 (0.9, 0.9, 0.2).
    const Result five = render(Scene{64, 48, {{{0, 0, 64, 48}, bands}}, FEAT_WAVEFRONT_COLORED_FIVE, {}}, 160);
    // Row 24, column 4 * 8 + 4 = 36 lies in the fifth band, byte 128, and the index points at its
    // red channel.
    const size_t at = (size_t(24) * 64 + 4 * 8 + 4) * 4;
    // (128 / 255 - 0.5) * 4 is about 0.0078, times 0.7 plus 0.2 gives about 0.2055, and times 255
    // that is about 52.
    EXPECT_NEAR(five.pixels[at], std::nearbyint((0.2f + 0.7f * (128.0f / 255.0f - 0.5f) * 4.0f) * 255.0f), 1);
    EXPECT_NEAR(five.pixels[at + 1], std::nearbyint(0.9f * 255.0f), 1);
}

TEST_F(DeferredMaterialPixelsTest, CanvasesKeepTheirOwnGammaInBothForms)
{
    const Scene two{64, 48,
                    {{{0, 0, 32, 48}, rampCase(32, 48, 1, 0, 1.0f)}, {{32, 0, 32, 48}, rampCase(32, 48, 3, 7, 2.2f)}},
                    0,
                    {}};
    // Nine canvases: more than eight, each with its own data and gamma.
    Scene nine{96, 72, {}, 0, {}};
    // A 3 x 3 grid of 32 x 24 canvases, each with its own step, start and gamma, from 0.6 to 2.2.
    for (int i = 0; i < 9; ++i)
        nine.canvases.push_back({{(i % 3) * 32, (i / 3) * 24, 32, 24}, rampCase(32, 24, 1 + i, 11 * i, 0.6f + 0.2f * float(i))});

    for (const auto& [name, scene] : std::map<std::string, Scene>{{"two canvases", two}, {"nine canvases", nine}}) {
        const Result perCanvas = render(scene, 32);
        const Result single = render(scene, 160);
        expectReference(perCanvas, scene.width, 1, name + ", one draw per canvas");
        expectReference(single, scene.width, 1, name + ", one draw");
        // Per-canvas and single-draw rendering must agree pixel for pixel.
        EXPECT_EQ(largestDifference(perCanvas.pixels, single.pixels), 0) << name;
    }
}

TEST_F(DeferredMaterialPixelsTest, OverlaysOfTheDeferredPass)
{
    OverlayCase added;
    added.mode = 0;
    added.width = 64;
    added.height = 48;
    added.weights = {0.5f, 0.25f, 1, 1};
    added.textureWidth = 64;
    added.textureHeight = 48;
    added.texture = ramp(64, 48, 5, 9);
    OverlayCase divided = added;
    // A second overlay with mode 3 and other weights, so the deferred pass applies two overlay
    // modes together.
    divided.mode = 3;
    divided.weights = {2, 4, 0.5f, 1};
    // Both per-canvas and single-draw rendering must apply the sprite's overlays alike.
    for (const int mode : {32, 160}) {
        Scene scene = oneCanvas(rampCase(64, 48, 1, 0, 1.0f));
        scene.overlays = {added, divided};
        const Result result = render(scene, mode);
        expectReference(result, scene.width, 1, "overlays, mode " + std::to_string(mode));
    }
}

} // namespace
