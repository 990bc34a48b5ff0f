// Textures: uploads with a row pitch, sampler flags, refused creations, and
// float render targets read back through blits.

#include "gl_test_support.h"

#include <cmath>
#include <cstring>

namespace {

// Fixture for drawing a texture at one texel per window pixel. Each helper call runs a frame and
// reads back the whole window.
class TextureTest : public GlTest {
protected:
    // The window after a frame that draws the texture texel for pixel from
    // the top-left corner.
    std::vector<Rgb> drawnInPlace(bgfx::ProgramHandle program, bgfx::UniformHandle sampler,
                                  bgfx::TextureHandle texture, int width, int height)
    {
        // The projection of view 0 is in window pixels, so a width x height rectangle at the
        // origin covers exactly one pixel per texel.
        setPixelProjection(0, kWidth, kHeight);
        bgfx::setTexture(0, sampler, texture);
        submitRect(0, program, 0, 0, float(width), float(height));
        bgfx::frame();
        // The result is indexed y * kWidth + x below: one Rgb per window pixel, row by row from
        // the top.
        return grabWindow();
    }
};

uint8_t patternByte(int x, int y, int channel)
{
    // Mixes x, y and channel with different factors, so a texel taken from the wrong row, column
    // or channel shows another value. The cast wraps modulo 256. For example, x 1, y 2, channel 0
    // gives 37 + 142 + 5 = 184, and x 2, y 1, channel 1 gives 74 + 71 + 13 + 5 = 163.
    return uint8_t(x * 37 + y * 71 + channel * 13 + 5);
}

// Each case fills the rows `pitch` bytes apart (the gaps hold 0xEE) and
// expects the screen to show texel (x, y) at pixel (x, y).
TEST_F(TextureTest, TexturedQuadShowsEveryTexelInPlace)
{
    // A pitch of 0 is passed on as is and means tightly packed rows. The other cases leave gaps:
    // R8 7 wide with pitch 9 leaves 2 bytes; RGB8 rows of 15 bytes in 17 leave 2; RGB8 rows of 18
    // in 21 leave one whole pixel; RGBA8 has 16 in 20; R32F has 20 in 24.
    const struct {
        bgfx::TextureFormat::Enum format;
        int width, height, channels, bytesPerChannel;
        uint32_t pitch;
    } cases[] = {
        {bgfx::TextureFormat::R8, 8, 6, 1, 1, 0},
        {bgfx::TextureFormat::R8, 7, 5, 1, 1, 9},
        {bgfx::TextureFormat::RGB8, 5, 4, 3, 1, 17}, // not a whole number of pixels
        {bgfx::TextureFormat::RGB8, 6, 3, 3, 1, 21},
        {bgfx::TextureFormat::RGBA8, 4, 4, 4, 1, 20},
        {bgfx::TextureFormat::R32F, 5, 3, 1, 4, 24},
    };
    const bgfx::ProgramHandle program = makeProgram(kQuadVertexShader, kTextureFragmentShader);
    const bgfx::UniformHandle sampler = bgfx::createUniform("tex", bgfx::UniformType::Sampler);
    for (const auto& each : cases) {
        // Names the case in every failure below, since the loop gives no other way to tell the
        // cases apart.
        SCOPED_TRACE(testing::Message() << "format " << each.format << ", pitch " << each.pitch);
        const uint32_t rowBytes = uint32_t(each.width * each.channels * each.bytesPerChannel);
        // Tight rows need their real length for the buffer size and the offsets; for example, R8 8
        // wide gives 8.
        const uint32_t pitch = each.pitch ? each.pitch : rowBytes;
        // The buffer holds height full pitches, including padding after the last row; for example,
        // RGB8 5 x 4 with pitch 17 is 68 bytes. Only texel bytes are overwritten, and the gaps
        // keep 0xEE.
        std::vector<uint8_t> data(pitch * uint32_t(each.height), 0xEE);
        for (int y = 0; y < each.height; ++y)
            for (int x = 0; x < each.width; ++x)
                for (int c = 0; c < each.channels; ++c) {
                    // The offset is the row start plus the channel index times the channel size.
                    // For example, RGB8 with pitch 17, texel (2, 1), channel 1 gives 17 + (2 * 3 +
                    // 1) = 24.
                    uint8_t* at = &data[y * pitch + uint32_t((x * each.channels + c) * each.bytesPerChannel)];
                    if (each.bytesPerChannel == 4) {
                        // Stores the byte as a fraction of 255, so the 8-bit window pixel comes
                        // back as the same pattern byte. memcpy writes the float without needing
                        // an aligned address.
                        const float value = patternByte(x, y, c) / 255.0f;
                        std::memcpy(at, &value, 4);
                    } else {
                        *at = patternByte(x, y, c);
                    }
                }
        // 0x56A is the flag set that the sampler test below labels clamp with point sampling, so
        // each pixel shows one texel unblended. each.pitch goes in raw, including 0.
        const bgfx::TextureHandle texture =
            bgfx::createTexture2D(uint16_t(each.width), uint16_t(each.height), false, 1, each.format, 0x56A,
                                  bgfx::copy(data.data(), uint32_t(data.size())), each.pitch);
        ASSERT_TRUE(bgfx::isValid(texture));
        const std::vector<Rgb> pixels = drawnInPlace(program, sampler, texture, each.width, each.height);
        for (int y = 0; y < each.height; ++y)
            for (int x = 0; x < each.width; ++x) {
                // Only channel 0 reaches red, and channels the format lacks are expected as 0. R8
                // therefore shows (v, 0, 0), and RGBA8's alpha is never checked.
                const Rgb expected{patternByte(x, y, 0), uint8_t(each.channels > 1 ? patternByte(x, y, 1) : 0),
                                   uint8_t(each.channels > 2 ? patternByte(x, y, 2) : 0)};
                // ASSERT leaves the whole test at the first wrong texel, so later cases do not
                // run.
                ASSERT_EQ(pixels[size_t(y * kWidth + x)], expected) << "texel " << x << ", " << y;
            }
        // Each case frees its texture before the next one creates its own.
        bgfx::destroy(texture);
    }
    bgfx::destroy(sampler);
    bgfx::destroy(program);
}

// A texture destroyed and made again at the same size and format reuses the
// storage of the first (kept by the layer) and must show only the new
// pixels; one of another size or format is made anew.
TEST_F(TextureTest, ATextureMadeAgainAfterADestroyShowsOnlyItsOwnPixels)
{
    // Each level differs from all the others, so a pixel left over from an earlier texture shows
    // up as a wrong value.
    const struct {
        const char* what;
        uint16_t width, height;
        bgfx::TextureFormat::Enum format;
        uint8_t level;
    } cases[] = {
        {"first", 8, 6, bgfx::TextureFormat::R8, 40},
        {"the same shape again", 8, 6, bgfx::TextureFormat::R8, 200},
        {"again, after two destroys", 8, 6, bgfx::TextureFormat::R8, 90},
        {"another width", 6, 6, bgfx::TextureFormat::R8, 120},
        {"another format", 8, 6, bgfx::TextureFormat::RGBA8, 160},
    };
    const bgfx::ProgramHandle program = makeProgram(kQuadVertexShader, kTextureFragmentShader);
    const bgfx::UniformHandle sampler = bgfx::createUniform("tex", bgfx::UniformType::Sampler);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // R8 has one byte per texel and RGBA8 has four, so 8 x 6 gives 48 and 192 bytes.
        const uint32_t bytes = uint32_t(each.width) * each.height * (each.format == bgfx::TextureFormat::R8 ? 1 : 4);
        const std::vector<uint8_t> data(bytes, each.level);
        const bgfx::TextureHandle texture = bgfx::createTexture2D(each.width, each.height, false, 1, each.format,
                                                                  0x56A, bgfx::copy(data.data(), bytes));
        ASSERT_TRUE(bgfx::isValid(texture));
        const std::vector<Rgb> pixels = drawnInPlace(program, sampler, texture, each.width, each.height);
        const bool rgba = each.format == bgfx::TextureFormat::RGBA8;
        // R8 appears in red only; RGBA8 appears as a grey of the level.
        const Rgb expected{each.level, uint8_t(rgba ? each.level : 0), uint8_t(rgba ? each.level : 0)};
        for (int y = 0; y < each.height; ++y)
            for (int x = 0; x < each.width; ++x)
                ASSERT_EQ(pixels[size_t(y * kWidth + x)], expected) << "texel " << x << ", " << y;
        // Destroyed at the end of the next frame.
        bgfx::destroy(texture);
        // Without this frame the old texture would still exist when the next case creates its own,
        // and the same-shape cases would not exercise reuse.
        bgfx::frame();
    }
    bgfx::destroy(sampler);
    bgfx::destroy(program);
}

// A 2 x 1 texture (0, 255) across 10 pixels with u from 0 to 2: pixel 3
// samples u 0.7 (between the texels: 255 when point-sampled, about 230 when
// filtered), pixel 6 samples u 1.3 (past the edge).
TEST_F(TextureTest, SamplerFlagsChooseFilterAndAddressing)
{
    // pixel3Low and pixel3High bound the red value of pixel 3, which leaves filtered results room
    // to vary. pixel6 must match exactly.
    const struct {
        uint32_t flags;
        int pixel3Low, pixel3High, pixel6;
    } cases[] = {
        {0x56A, 255, 255, 255},                              // clamp, point
        {0x540, 255, 255, 0},                                // repeat, point
        {0x2AA, 200, 250, 255},                              // clamp, anisotropic (filtered)
        {BGFX_SAMPLER_UVW_CLAMP | BGFX_SAMPLER_MIP_POINT, 200, 250, 255}, // clamp, linear
    };
    // Texel centres sit at u 0.25 and 0.75. Linear filtering at u 0.7 weights texel 1 by (0.7 -
    // 0.25) / 0.5 = 0.9, giving 229.5; point sampling takes texel floor(0.7 * 2) = 1. At u 1.3,
    // clamp keeps texel 1 (255), while repeat wraps to 0.3, which is texel 0.
    const uint8_t texels[2] = {0, 255};
    // Created with flags 0; the flags each draw passes to setTexture decide how it is sampled.
    const bgfx::TextureHandle texture =
        bgfx::createTexture2D(2, 1, false, 1, bgfx::TextureFormat::R8, 0, bgfx::copy(texels, 2));
    const bgfx::ProgramHandle program = makeProgram(kQuadVertexShader, kTextureFragmentShader);
    const bgfx::UniformHandle sampler = bgfx::createUniform("tex", bgfx::UniformType::Sampler);
    for (const auto& each : cases) {
        setPixelProjection(0, kWidth, kHeight);
        bgfx::setTexture(0, sampler, texture, each.flags);
        // Pixel centres 3.5 and 6.5 of the 10 pixels map to u 0.7 and 1.3, because u runs from 0
        // to 2 across the quad.
        submitRect(0, program, 0, 0, 10, 1, BGFX_STATE_WRITE_RGB, {0, 0, 2, 1});
        bgfx::frame();
        // The R8 value lands in red, so only .r is read.
        const uint8_t pixel3 = windowPixel(3, 0).r, pixel6 = windowPixel(6, 0).r;
        EXPECT_GE(pixel3, each.pixel3Low) << std::hex << each.flags;
        EXPECT_LE(pixel3, each.pixel3High) << std::hex << each.flags;
        EXPECT_EQ(pixel6, each.pixel6) << std::hex << each.flags;
    }
    bgfx::destroy(sampler);
    bgfx::destroy(program);
    bgfx::destroy(texture);
}

void countRelease(void*, void* userData)
{
    // Counts calls through the int behind userData; each case passes its own counter.
    ++*static_cast<int*>(userData);
}

// Refused or not, the data is handed back exactly once.
TEST_F(TextureTest, CreationRefusesWhatItCannotHold)
{
    // "fits with pitch" is 3 * 6 + 4 = 22 bytes: three pitched rows and a last row of only its 4
    // texels, so the final row needs no padding. "pitch below a row" gives RGB8 4 wide a pitch of
    // 11 against 12 bytes per row.
    const struct {
        const char* what;
        uint16_t width, height, layers;
        bgfx::TextureFormat::Enum format;
        uint32_t dataSize, pitch;
        bool valid;
    } cases[] = {
        {"fits", 4, 4, 1, bgfx::TextureFormat::R8, 16, 0, true},
        {"fits with pitch", 4, 4, 1, bgfx::TextureFormat::R8, 3 * 6 + 4, 6, true},
        {"one byte short", 4, 4, 1, bgfx::TextureFormat::R8, 15, 0, false},
        {"pitch below a row", 4, 4, 1, bgfx::TextureFormat::RGB8, 64, 11, false},
        {"several layers", 4, 4, 2, bgfx::TextureFormat::R8, 32, 0, false},
        {"unknown format", 4, 4, 1, bgfx::TextureFormat::Unknown, 64, 0, false},
        {"empty", 0, 4, 1, bgfx::TextureFormat::R8, 16, 0, false},
    };
    // 64 bytes covers the largest dataSize, so no reference reaches past the buffer.
    std::vector<uint8_t> data(64, 1);
    for (const auto& each : cases) {
        int released = 0;
        const bgfx::TextureHandle texture =
            bgfx::createTexture2D(each.width, each.height, false, each.layers, each.format, 0,
                                  bgfx::makeRef(data.data(), each.dataSize, countRelease, &released), each.pitch);
        EXPECT_EQ(bgfx::isValid(texture), each.valid) << each.what;
        // This is checked before any frame runs, so the reference must be given back during the
        // call itself, whether the texture was made or refused.
        EXPECT_EQ(released, 1) << each.what;
        bgfx::destroy(texture);
    }
}

float halfToFloat(uint16_t half)
{
    // Half-float layout: sign in bit 15, five exponent bits and ten mantissa bits.
    const int exponent = (half >> 10) & 0x1F, mantissa = half & 0x3FF;
    // Exponent 0 is subnormal: mantissa * 2^-24. Otherwise the hidden 1 is added, and the bias of
    // 15 plus the 10 mantissa bits give exponent - 25. For example, 2.5 is 0x4100: exponent 16,
    // mantissa 256, and (1024 + 256) * 2^-9 = 2.5.
    const float magnitude = exponent == 0 ? std::ldexp(float(mantissa), -24)
                                          : std::ldexp(float(mantissa | 0x400), exponent - 25);
    return half & 0x8000 ? -magnitude : magnitude;
}

// Reads the texture's RGBA values (as floats) through frames, giving up
// after a few.
std::vector<float> readBack(bgfx::TextureHandle texture, bgfx::TextureFormat::Enum format, size_t pixels)
{
    // Four floats per pixel for RGBA. halves receives RGBA16F data, which is widened into values
    // afterwards.
    std::vector<float> values(pixels * 4);
    std::vector<uint16_t> halves(pixels * 4);
    const bool half = format == bgfx::TextureFormat::RGBA16F;
    // readTexture returns the frame number by which the copy is done; the check below counts 0 as
    // a failure.
    const uint32_t ready = bgfx::readTexture(texture, half ? static_cast<void*>(halves.data()) : values.data());
    EXPECT_NE(ready, 0u);
    // bgfx::frame returns the current frame number, so frames run until the copy is due, at most
    // 4. The local buffers stay alive throughout because the function returns only afterwards.
    for (int frames = 0; frames < 4 && bgfx::frame() < ready; ++frames) {
    }
    // The conversion only makes sense after the frames above, once halves has been filled.
    if (half)
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = halfToFloat(halves[i]);
    return values;
}

// A 4 x 3 float target: rows 0-1 get A, row 2 gets B, values outside [0, 1].
TEST_F(TextureTest, FloatTargetKeepsValuesAndReadsBackTopRowFirst)
{
    // Every value here is exact in both 32-bit and 16-bit float (2.5, -1.25, 100, 42 and the
    // rest), so ASSERT_EQ can compare RGBA16F results without a tolerance.
    const float a[4] = {2.5f, -1.25f, 100.0f, -0.5f}, b[4] = {0.25f, 3.0f, -7.0f, 42.0f};
    const bgfx::ProgramHandle program = makeProgram(kQuadVertexShader, kColorFragmentShader);
    const bgfx::UniformHandle color = bgfx::createUniform("color", bgfx::UniformType::Vec4);
    for (bgfx::TextureFormat::Enum format : {bgfx::TextureFormat::RGBA32F, bgfx::TextureFormat::RGBA16F}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        // The format must be usable as a render target; otherwise the test fails instead of
        // checking nothing.
        ASSERT_TRUE(bgfx::getCaps()->formats[format] & BGFX_CAPS_FORMAT_TEXTURE_FRAMEBUFFER);
        const bgfx::FrameBufferHandle target = bgfx::createFrameBuffer(4, 3, format, 0x56A);
        ASSERT_TRUE(bgfx::isValid(target));
        bgfx::setViewFrameBuffer(1, target);
        // View 1 covers the whole 4 x 3 target, and its projection is in target pixels, so the
        // rectangles below fill exact rows.
        bgfx::setViewRect(1, 0, 0, 4, 3);
        setPixelProjection(1, 4, 3);
        bgfx::setUniform(color, a);
        // The rectangle at y 0 with height 2 covers rows 0 and 1, and the one at y 2 with height 1
        // covers row 2. Each setUniform call applies to the submit that follows it.
        submitRect(1, program, 0, 0, 4, 2);
        bgfx::setUniform(color, b);
        submitRect(1, program, 0, 2, 4, 1);
        bgfx::frame();

        const bgfx::TextureHandle whole = bgfx::getTexture(target);
        // The copy target needs the blit-destination and read-back flags. It is filled on view 2
        // during the frames that readBack runs.
        const bgfx::TextureHandle part = bgfx::createTexture2D(
            2, 2, false, 1, format, BGFX_TEXTURE_BLIT_DST | BGFX_TEXTURE_READ_BACK);
        // Copies the 2 x 2 block at source (1, 1) to (0, 0) of part. Source rows 1 and 2 hold A
        // and B.
        bgfx::blit(2, part, 0, 0, whole, 1, 1, 2, 2);
        // The whole target comes back row-major with its top row first, at 4 pixels per row.
        // Indices 0-7 are rows 0 and 1 (A), and 8-11 are row 2 (B).
        const std::vector<float> direct = readBack(whole, format, 12);
        // In part, pixels 0-1 come from target row 1 (A) and pixels 2-3 from row 2 (B).
        const std::vector<float> blitted = readBack(part, format, 4);
        for (size_t pixel = 0; pixel < 12; ++pixel)
            for (size_t c = 0; c < 4; ++c)
                ASSERT_EQ(direct[pixel * 4 + c], pixel < 8 ? a[c] : b[c]) << "pixel " << pixel;
        // Image rows 1 and 2 of the target, columns 1 and 2.
        for (size_t pixel = 0; pixel < 4; ++pixel)
            for (size_t c = 0; c < 4; ++c)
                ASSERT_EQ(blitted[pixel * 4 + c], pixel < 2 ? a[c] : b[c]) << "pixel " << pixel;
        bgfx::destroy(part);
        bgfx::destroy(target);
        // The frame carries out the destroys before the next format makes its own target.
        bgfx::frame();
    }
    bgfx::destroy(color);
    bgfx::destroy(program);
}

} // namespace
