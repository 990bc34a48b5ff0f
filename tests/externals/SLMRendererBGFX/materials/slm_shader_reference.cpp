/*
 * A CPU reference for the SLM shaders, in floats and doubles. rasterise splits the index list into
 * triangles, finds each pixel centre's barycentric weights, shades every pixel at most once and
 * passes the interpolated colour, texture and screen coordinates to a callback. drawSlm runs
 * slmFragment through it onto an image that starts filled with the clear value. slmFragment turns
 * a material key and uniforms into a colour, or, for deferred keys, into unwrapped data that
 * deferredFragment finishes later against a canvas. Image gives nearest-texel sampling, and
 * toHalf, toUnorm8 and wrappedDistance quantise values and compare them at target precision.
 */
#include "slm_shader_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace slm_reference {

namespace {

// Feature bits, as the material keys carry them.
constexpr MaterialKey kDataTexture = 0x1, kPhaseValues = 0x2, kWireframe = 0x4, kZernike = 0x8, kDeferred = 0x10,
                      kInvert = 0x20, kTransform = 0x40, kBeam = 0x80, kColorTable = 0x100;
// Read only by deferredFragment, whose keys reuse the values 0x2, 0x4 and 0x8, so what a bit means
// depends on which function reads the key.
constexpr MaterialKey kZernikeRadius = 0x2, kWavefrontColored = 0x4, kWavefrontFive = 0x8;

// Returns 0 below the edge and 1 at or above it.
float step(float edge, float x)
{
    return x < edge ? 0.0f : 1.0f;
}

// Lies in [0, 1) for finite input, also for negative input: fract(-0.25) = 0.75.
float fract(float v)
{
    return v - std::floor(v);
}

// m is row-major, so out[j] is row j of m, entries j * 4 to j * 4 + 3, dotted with v.
Vec4 times(const Matrix& m, const Vec4& v)
{
    Vec4 out{};
    for (int j = 0; j < 4; ++j)
        out[j] = m[j * 4 + 0] * v[0] + m[j * 4 + 1] * v[1] + m[j * 4 + 2] * v[2] + m[j * 4 + 3] * v[3];
    return out;
}

Vec4 bytemod(const Vec4& v)
{
    Vec4 out{};
    for (int c = 0; c < 4; ++c) {
        const float x = std::floor(v[c] * 256.0f);
        out[c] = (x - 256.0f * std::floor(x / 256.0f)) / 255.0f;
    }
    return out;
}

Vec4 samplePossiblyUnbound(const Image* image, Vec2 uv)
{
    // An unbound texture reads as opaque black, (0, 0, 0, 1).
    return image ? image->sample(uv) : Vec4{0, 0, 0, 1};
}

// The overlay lines: every slot mixes its texture at ofunc_uv + xy * zw.
void applyOverlays(const std::vector<Overlay>& overlays, Vec2 uvScreen, bool flip, Vec4& data)
{
    // Maps screen coordinates from -1..1 to 0..1. slmFragment passes flip as true and
    // deferredFragment passes false, so only the first turns v upside down.
    Vec2 uv{(uvScreen[0] + 1.0f) * 0.5f, (uvScreen[1] + 1.0f) * 0.5f};
    if (flip)
        uv[1] = 1.0f - uv[1];
    for (const Overlay& overlay : overlays) {
        const Vec2 at{uv[0] + overlay.transform[0] * overlay.transform[2],
                      uv[1] + overlay.transform[1] * overlay.transform[3]};
        const Vec4 value = times(overlay.matrix, samplePossiblyUnbound(overlay.image, at));
        for (int c = 0; c < 4; ++c) {
            float weight = overlay.weights[c];
            // Bit 0x1 adds the sample and otherwise multiplies by it. With 0x4 set, an added
            // weight is negated and a multiplied one with 0x2 is inverted. Code 0x5 with weight 2
            // subtracts twice the sample; code 0x6 with weight 4 multiplies by a quarter of it.
            if ((overlay.code & 0x4) && (overlay.code & 0x1))
                weight = -weight;
            else if ((overlay.code & 0x4) && (overlay.code & 0x2))
                weight = 1.0f / weight;
            if (overlay.code & 0x1)
                data[c] += value[c] * weight;
            else
                data[c] *= value[c] * weight;
        }
    }
}

// z[0] takes no part in the sum, because slmFragment uses it as the radius. The other fourteen
// terms are polynomials in x and y up to degree four.
float zernikeSum(const std::array<float, 15>& z, float x, float y)
{
    const float x2 = x * x, y2 = y * y;
    return z[1] * x + z[2] * y + z[3] * (2.0f * x * y) + z[4] * (1.0f - 2.0f * x2 - 2.0f * y2) + z[5] * (y2 - x2) +
           z[6] * (3.0f * x * y2 - x2 * x) + z[7] * (-2.0f * x + 3.0f * x * y2 + 3.0f * x2 * x) +
           z[8] * (-2.0f * y + 3.0f * y2 * y + 3.0f * x2 * y) + z[9] * (y2 * y - 3.0f * x2 * y) +
           z[10] * (4.0f * y2 * y * x - 4.0f * x2 * x * y) +
           z[11] * (-6.0f * x * y + 8.0f * y2 * y * x + 8.0f * x2 * x * y) +
           z[12] * (1.0f - 6.0f * y2 - 6.0f * x2 + 6.0f * y2 * y2 + 12.0f * x2 * y2 + 6.0f * x2 * x2) +
           z[13] * (-3.0f * y2 + 3.0f * x2 + 4.0f * y2 * y2 - 4.0f * x2 * y2 - 4.0f * x2 * x2) +
           z[14] * (y2 * y2 - 6.0f * x2 * y2 + x2 * x2);
}

Vec3 mix(const Vec3& a, const Vec3& b, float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

Vec3 wavefrontColour(float r, bool five)
{
    const Vec3 low{0.2f, 0.2f, 0.9f}, mid{0.2f, 0.9f, 0.2f}, high{0.9f, 0.2f, 0.2f};
    // Three stops, with r = 0.25 halfway from low to mid. The five-stop ramp below turns negative
    // r to black and spaces its stops 0.25 apart.
    if (!five)
        return r < 0.5f ? mix(low, mid, r * 2.0f) : mix(mid, high, r * 2.0f - 1.0f);
    const Vec3 low2{0.2f, 0.9f, 0.9f}, mid2{0.9f, 0.9f, 0.2f};
    if (r < 0.25f)
        return r < 0.0f ? Vec3{0, 0, 0} : mix(low, low2, r * 4.0f);
    if (r < 0.5f)
        return mix(low2, mid, (r - 0.25f) * 4.0f);
    if (r < 0.75f)
        return mix(mid, mid2, (r - 0.5f) * 4.0f);
    return mix(mid2, high, (r - 0.75f) * 4.0f);
}

// The lowest byte is red and the top byte is alpha, each scaled to 0..1.
Vec4 unpackColor(uint32_t abgr)
{
    return {float(abgr & 0xFF) / 255.0f, float((abgr >> 8) & 0xFF) / 255.0f, float((abgr >> 16) & 0xFF) / 255.0f,
            float(abgr >> 24) / 255.0f};
}

} // namespace

Vec4 Image::sample(Vec2 uv) const
{
    // Nearest texel, clamped at the edges: u = 1 gives width, which the clamp turns into width -
    // 1. width and height must be at least 1.
    const int x = std::clamp(int(std::floor(uv[0] * float(width))), 0, width - 1);
    const int y = std::clamp(int(std::floor(uv[1] * float(height))), 0, height - 1);
    return at(x, y);
}

Image Image::grey8(int width, int height, const std::vector<uint8_t>& bytes)
{
    Image image{width, height, {}};
    // One texel per byte, in red only with alpha 1. The byte count is not checked against width ×
    // height.
    for (uint8_t byte : bytes)
        image.texels.push_back({float(byte) / 255.0f, 0, 0, 1});
    return image;
}

Image Image::greyFloat(int width, int height, const std::vector<float>& values)
{
    Image image{width, height, {}};
    for (float value : values)
        image.texels.push_back({value, 0, 0, 1});
    return image;
}

Image Image::rgb8(int width, int height, const std::vector<uint8_t>& bytes)
{
    Image image{width, height, {}};
    // Reads bytes three at a time; one or two trailing bytes are dropped.
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        image.texels.push_back({float(bytes[i]) / 255.0f, float(bytes[i + 1]) / 255.0f, float(bytes[i + 2]) / 255.0f, 1});
    return image;
}

Vec4 slmFragment(MaterialKey key, const SlmUniforms& u, const Fragment& fragment)
{
    if (key & kWireframe) {
        float linesmax = 0;
        for (int c = 0; c < 3; ++c)
            linesmax = std::max(linesmax, std::fabs(fragment.color[c] - 0.5f));
        // step(linesmax, 0.498) is 1 while linesmax ≤ 0.498, so the pixel is black unless some
        // channel lies within 0.002 of 0 or 1. In that case it is grey at 255/256.
        const float val = (1.0f - step(linesmax, 0.498f)) * (255.0f / 256.0f);
        return {val, val, val, 1.0f};
    }

    Vec4 color{0, 0, 0, 0};
    if (key & kDataTexture) {
        const Vec4 sampled = samplePossiblyUnbound(u.data, fragment.uv);
        for (int c = 0; c < 4; ++c)
            color[c] = (key & kPhaseValues) ? sampled[c] / u.phaseWrap : std::clamp(sampled[c], 0.0f, 0.9999f);
    }
    if (key & kColorTable) {
        // Red picks the table entry after rounding, so 0.5 gives index 128. An index outside the
        // table gives all zeros.
        const int index = int(color[0] * 255.0f + 0.5f);
        color = index >= 0 && size_t(index) < u.colorTable.size() ? u.colorTable[size_t(index)] : Vec4{};
    }
    if (key & kInvert)
        for (float& c : color)
            c = 1.0f - c;
    for (int c = 0; c < 4; ++c)
        color[c] *= fragment.color[c];

    // Turns the pixel shift into screen units: shiftX 96 on width 1920 gives 2 × 96 / 1920 = 0.1.
    const Vec4 transform{2.0f * float(u.shiftX) / u.width, 2.0f * float(u.shiftY) / u.height, u.scale, 0.0f};
    if (u.custom) {
        std::vector<Vec4> arguments;
        for (int argument : u.customArguments)
            arguments.push_back(u.colorTable.at(size_t(argument)));
        // Without kTransform the custom function gets no shift and a scale of 1.
        const Vec3 customTransform = (key & kTransform) ? Vec3{transform[0], transform[1], transform[2]} : Vec3{0, 0, 1};
        color = u.custom(fragment.uvScreen, fragment.uv, customTransform, color, arguments);
    }
    if (!(key & kPhaseValues))
        for (float& c : color)
            c *= 255.5f / 256.0f;
    Vec4 data = times(u.colorMatrix, color);
    applyOverlays(u.overlays, fragment.uvScreen, true, data);

    // Measures y in units of the width, so a circle stays round on a wide canvas.
    const Vec2 sscale{1.0f, u.height / u.width};
    if (key & kBeam) {
        // Adds the wrapped value of a linear ramp plus a quadratic in the distance from the
        // shifted centre to every channel.
        const Vec4 beam{u.beam[0] * 0.25f * u.width, u.beam[1] * 0.25f * u.height, u.beam[2] * 0.125f * u.width, 0};
        const Vec2 uv{fragment.uvScreen[0] - transform[0], fragment.uvScreen[1] - transform[1]};
        const Vec2 rel{uv[0] * sscale[0], uv[1] * sscale[1]};
        const float beamman = uv[0] * beam[0] + uv[1] * beam[1] + (rel[0] * rel[0] + rel[1] * rel[1]) * beam[2];
        for (float& c : data)
            c += fract(beamman);
    }
    if (key & kZernike) {
        // zernike[0] is a radius in pixels: 480 on width 1920 gives zr = 0.5, so the polynomial's
        // unit circle reaches half-way to each side.
        const float zr = u.zernike[0] / (u.width * 0.5f);
        const float x = fragment.uvScreen[0] / zr * sscale[0];
        const float y = fragment.uvScreen[1] / zr * sscale[1];
        const float opfuncs = zernikeSum(u.zernike, x, y);
        for (float& c : data)
            c += fract(opfuncs);
    }
    // Added after all phase terms and before any wrap, so it moves the whole pattern.
    for (float& c : data)
        c += u.cyclicShift;
    if (key & kDeferred)
        return data;
    data = bytemod(data);
    for (float& c : data)
        c = std::pow(c, 1.0f / u.gamma);
    // Alpha is always 1 on this path.
    return {data[0], data[1], data[2], 1.0f};
}

Vec4 deferredFragment(MaterialKey key, const DeferredCanvas& canvas, const std::vector<Overlay>& overlays,
                      Vec4 data, Vec2 uvScreen)
{
    applyOverlays(overlays, uvScreen, false, data);
    data = bytemod(data);
    for (float& c : data)
        c = std::pow(c, 1.0f / canvas.gamma);
    const bool colored = (key & kWavefrontColored) || (key & kWavefrontFive);
    if (colored) {
        // When both bits are set, the three-stop ramp wins.
        const bool five = !(key & kWavefrontColored) && (key & kWavefrontFive);
        const Vec3 colour = wavefrontColour(data[0], five);
        return {colour[0], colour[1], colour[2], 1.0f};
    }
    if (key & kZernikeRadius) {
        const float zr = canvas.radius / (canvas.width * 0.5f);
        const float x = uvScreen[0] / zr;
        const float y = uvScreen[1] / zr * (canvas.height / canvas.width);
        // Adds 0.5 to red wherever x² + y² ≥ 1, so everything outside the radius shows lighter.
        data[0] += step(1.0f, x * x + y * y) * 0.5f;
    }
    return {data[0], data[1], data[2], 1.0f};
}

void rasterise(const std::vector<SLMVertexDeclaration>& vertices, const std::vector<uint32_t>& indices, int width,
               int height, const std::function<void(int x, int y, const Fragment&)>& shade)
{
    // Only the first triangle to reach a pixel shades it, so the shared diagonal of a quad is
    // drawn once.
    std::vector<bool> shaded(size_t(width) * size_t(height), false);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const SLMVertexDeclaration* v[3] = {&vertices.at(indices[t]), &vertices.at(indices[t + 1]),
                                            &vertices.at(indices[t + 2])};
        // Twice the signed area. Zero marks a degenerate triangle, which is skipped. Dividing the
        // edge functions by it makes the inside weights positive for either winding.
        const double area = (double(v[1]->x) - v[0]->x) * (double(v[2]->y) - v[0]->y) -
                            (double(v[2]->x) - v[0]->x) * (double(v[1]->y) - v[0]->y);
        if (area == 0)
            continue;
        const double left = std::min({v[0]->x, v[1]->x, v[2]->x}), right = std::max({v[0]->x, v[1]->x, v[2]->x});
        const double top = std::min({v[0]->y, v[1]->y, v[2]->y}), bottom = std::max({v[0]->y, v[1]->y, v[2]->y});
        // Only the bounding box, clipped to the target, is scanned.
        const int x0 = std::max(0, int(std::floor(left))), x1 = std::min(width, int(std::ceil(right)));
        const int y0 = std::max(0, int(std::floor(top))), y1 = std::min(height, int(std::ceil(bottom)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                double w[3];
                for (int i = 0; i < 3; ++i) {
                    const SLMVertexDeclaration* a = v[(i + 1) % 3];
                    const SLMVertexDeclaration* b = v[(i + 2) % 3];
                    // w[i] is the edge function opposite vertex i over the area. A pixel exactly
                    // on an edge has weight 0 and counts as inside.
                    w[i] = ((double(b->x) - a->x) * (py - a->y) - (double(b->y) - a->y) * (px - a->x)) / area;
                }
                if (w[0] < 0 || w[1] < 0 || w[2] < 0 || shaded[size_t(y) * size_t(width) + size_t(x)])
                    continue;
                shaded[size_t(y) * size_t(width) + size_t(x)] = true;
                // From the first vertex on, so that equal values stay exact.
                const auto lerp = [&](float a0, float a1, float a2) {
                    return float(a0 + w[1] * (double(a1) - a0) + w[2] * (double(a2) - a0));
                };
                const Vec4 c0 = unpackColor(v[0]->color), c1 = unpackColor(v[1]->color), c2 = unpackColor(v[2]->color);
                Fragment fragment;
                for (size_t c = 0; c < 4; ++c)
                    fragment.color[c] = lerp(c0[c], c1[c], c2[c]);
                fragment.uv = {lerp(v[0]->u, v[1]->u, v[2]->u), lerp(v[0]->v, v[1]->v, v[2]->v)};
                fragment.uvScreen = {lerp(v[0]->screenX, v[1]->screenX, v[2]->screenX),
                                     lerp(v[0]->screenY, v[1]->screenY, v[2]->screenY)};
                shade(x, y, fragment);
            }
    }
}

std::vector<Vec4> drawSlm(MaterialKey key, const SlmUniforms& uniforms,
                          const std::vector<SLMVertexDeclaration>& vertices, const std::vector<uint32_t>& indices,
                          int width, int height, Vec4 clear)
{
    // Pixels that no triangle covers keep the clear value.
    std::vector<Vec4> image(size_t(width) * size_t(height), clear);
    rasterise(vertices, indices, width, height, [&](int x, int y, const Fragment& fragment) {
        image[size_t(y) * size_t(width) + size_t(x)] = slmFragment(key, uniforms, fragment);
    });
    return image;
}

float toHalf(float value)
{
    if (!std::isfinite(value) || value == 0.0f)
        return value;
    int exponent = 0;
    // For 1.0, frexp gives 0.5 × 2^1, so bits = 11 and the quantum is 2^-10.
    std::frexp(value, &exponent); // value = m * 2^exponent, 0.5 <= |m| < 1
    // 11 significant bits for normal halves; subnormals keep a fixed step.
    const int bits = exponent < -13 ? 24 + exponent : 11;
    const float quantum = std::ldexp(1.0f, exponent - bits);
    const float rounded = std::nearbyint(value / quantum) * quantum;
    // Anything beyond 65504 after rounding becomes an infinity with the input's sign. Zero,
    // infinities and NaN pass through unchanged.
    return std::fabs(rounded) > 65504.0f ? std::copysign(INFINITY, value) : rounded;
}

uint8_t toUnorm8(float value)
{
    // NaN, zero and negative input give 0, and anything above 1 gives 255. 0.5 gives 127.5, which
    // rounds to nearest even, 128.
    if (!(value > 0.0f))
        return 0;
    return uint8_t(std::nearbyint(std::min(value, 1.0f) * 255.0f));
}

int wrappedDistance(uint8_t a, uint8_t b)
{
    const int d = std::abs(int(a) - int(b));
    // Distance on a ring of 256: a = 250 and b = 3 differ by 247, so the result is 256 - 247 = 9.
    return std::min(d, 256 - d);
}

} // namespace slm_reference
