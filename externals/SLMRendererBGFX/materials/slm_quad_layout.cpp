/*
 * Lays out a data handle's quads on its canvas and submits them. layoutSLMQuads clears the
 * material's lists and derives a quad size and origin from the show flags: fit to screen, fit with
 * or without bars, centred, or tiled. It then adds one quad per tile through addSLMQuad, adds the
 * bars of colour 0, and submits. quadsCoverCanvas reads those same lists back afterwards to test,
 * by pixel centres, whether they fill the canvas. addSLMQuad writes each vertex in canvas pixels
 * and in clip coordinates.
 */
#include "slm_quad_layout.h"

#include "canvas/sprite.h"
#include "data/slm_data.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr uint32_t kDataColor = 0xFFFFFFFF;
constexpr uint32_t kBarColor = 0;
// Corner colours of wireframe quads, in vertex order.
constexpr uint32_t kWireframeColors[4] = {0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF, 0xFF000000};
// A smaller tile is widened by a whole factor of itself. A width of 10 becomes 60 and 30 becomes
// 60, while 40 stays 40 because 64 / 40 is 1.
constexpr int64_t kMinimumTile = 64;

// Sizes after scaling stay within [1, 32767], whatever the scale.
int64_t scaled(int64_t size, float scale)
{
    // A NaN product fails the test and gives 1.
    const double result = std::round(double(size) * double(scale));
    if (!(result >= 1.0))
        return 1;
    return result > 32767.0 ? 32767 : int64_t(result);
}

int64_t tileCount(int64_t canvas, int64_t tile, int16_t shift)
{
    // Rounds up, plus one tile when shifted. A canvas of 100 with a tile of 30 gives 4 tiles, or 5
    // with a shift.
    return canvas / tile + (canvas % tile != 0) + (shift != 0);
}

// The offset that centres `size` on `canvas`; tiled with room to spare, an
// odd number of tiles so that one lies in the middle.
int64_t centred(int64_t size, int64_t canvas, bool tiled, int64_t& tiles)
{
    // Centring examples: an untiled size of 120 on a canvas of 100 gives -10, and 60 gives 20. A
    // tiled size of 30 with 4 tiles is bumped to 5 tiles and gives (100 - 150) / 2 = -25. Tiled
    // data at least as large as the canvas uses the untiled formula.
    if (size == canvas)
        return 0;
    if (tiled && canvas > size) {
        tiles += tiles % 2 == 0;
        return (canvas - tiles * size) / 2;
    }
    return -((size - canvas) / 2);
}

// The first tile starts in (-tile, 0].
int64_t folded(int64_t offset, int64_t tile)
{
    // Examples with a tile of 30: an offset of 10 gives -20, -40 gives -10, and 0 gives 0.
    return ((offset % tile) - tile) % tile;
}

// The first pixel whose centre lies at or beyond `edge`, kept near the
// canvas so that it fits a rectangle.
int64_t pixelFrom(float edge, int64_t size)
{
    // An edge at 10.5 gives pixel 10, whose centre is 10.5. An edge at 10.6 gives 11. The clamp
    // keeps the result within int32 range.
    const double first = std::ceil(double(edge) - 0.5);
    return int64_t(std::clamp(first, -1.0, double(size) + 1.0));
}

void addBar(SLMQuadMaterial& material, float x, float y, float width, float height, QuadSize canvas)
{
    addSLMQuad(material, QuadRect{}, QuadRect{x, y, width, height}, canvas, kBarColor, false, false, false);
}

} // namespace

bool layoutSLMQuads(SLMQuadMaterial& material, const MaterialRenderState& renderState, QuadSize canvas,
                    QuadSize texture, QuadSize data, uint32_t showFlags, float scale, bool flipHorizontal,
                    bool flipVertical, QuadShift shift, bool bars)
{
    material.vertices.clear();
    material.indices.clear();
    // A canvas without area submits nothing and still succeeds.
    if (canvas.width <= 0 || canvas.height <= 0)
        return true;
    const int64_t cw = canvas.width, ch = canvas.height;
    if (texture.width <= 0 || texture.height <= 0 || data.width <= 0 || data.height <= 0) {
        if (bars)
            addBar(material, 0, 0, float(cw), float(ch), canvas);
        return material.submit(renderState);
    }

    const bool transposed = showFlags & SLMData::TransposeData;
    const bool tiled = showFlags & SLMData::PresentTiledCentered;
    const bool fitScreen = showFlags & SLMData::PresentFitScreen;
    const bool withBars = showFlags & SLMData::PresentFitWithBars;
    const bool fit = withBars || (showFlags & SLMData::PresentFitNoBars);
    // The fit modes ignore the scale.
    if (fitScreen || fit)
        scale = 1.0f;

    int64_t tw = texture.width, th = texture.height, dw = data.width, dh = data.height;
    // Transposed data is laid out in the screen's orientation, so both sizes swap.
    if (transposed) {
        std::swap(tw, th);
        std::swap(dw, dh);
    }
    // A scale within 0.001 of 1 is treated as 1.
    if (std::fabs(1.0f - scale) > 0.001f) {
        tw = scaled(tw, scale);
        th = scaled(th, scale);
        dw = scaled(dw, scale);
        dh = scaled(dh, scale);
    }

    int64_t nx = 1, ny = 1;
    if (tiled) {
        if (dw < kMinimumTile)
            dw *= kMinimumTile / dw;
        if (dh < kMinimumTile)
            dh *= kMinimumTile / dh;
        nx = tileCount(cw, dw, shift.x);
        ny = tileCount(ch, dh, shift.y);
    }

    // The sizes were swapped for transposed data, so these ratios swap back and give the data's
    // share along the texture's own u and v axes.
    const float uMax = transposed ? float(dh) / float(th) : float(dw) / float(tw);
    const float vMax = transposed ? float(dw) / float(tw) : float(dh) / float(th);
    // Each quad takes 4 vertices and 6 indices. There are up to 4 bars.
    const size_t quads = size_t(nx * ny + (bars ? 4 : 0));
    material.vertices.reserve(quads * 4);
    material.indices.reserve(quads * 6);

    int64_t qw = dw, qh = dh, x = 0, y = 0;
    if (fitScreen) {
        qw = cw;
        qh = ch;
    } else if (fit) {
        // hFit is the height when the width fills the canvas, and wFit is the width when the
        // height fills it. For a 1920×1080 canvas and 1000×1000 data, hFit is 1920. With bars the
        // quad is 1080×1080 at x = 420. Without bars it is 1920×1920 at y = -420, cropped.
        const int64_t hFit = dh * cw / dw;
        const int64_t wFit = ch * dw / dh;
        if ((ch <= hFit) != withBars) {
            qw = cw;
            qh = hFit;
        } else {
            qw = wFit;
            qh = ch;
        }
        x = (cw - qw) / 2;
        y = (ch - qh) / 2;
    } else {
        // Tiled centring may raise nx or ny to an odd count.
        x = centred(dw, cw, tiled, nx);
        y = centred(dh, ch, tiled, ny);
    }
    x += shift.x;
    y += shift.y;
    // Folding after the shift moves the first tile into (-tile, 0]. The extra tile from tileCount
    // covers the gap a shift opens.
    if (tiled) {
        x = folded(x, dw);
        y = folded(y, dh);
    }

    for (int64_t i = 0; i < nx; ++i)
        for (int64_t j = 0; j < ny; ++j)
            addSLMQuad(material, QuadRect{0, 0, uMax, vMax},
                       QuadRect{float(x + i * dw), float(y + j * dh), float(qw), float(qh)}, canvas, kDataColor,
                       transposed, flipHorizontal, flipVertical);

    if (bars) {
        // The bars meet the image itself, not the padded texture around it.
        const int64_t ew = tiled ? nx * dw : qw;
        const int64_t eh = tiled ? ny * dh : qh;
        const float left = float(x), right = float(x + ew), top = float(y), bottom = float(y + eh);
        const float width = float(cw), height = float(ch);
        // The left and right bars span the full height. The top and bottom bars span only between
        // them, so no pixel is covered twice.
        if (left > 0)
            addBar(material, 0, 0, left, height, canvas);
        if (right < width)
            addBar(material, right, 0, width - right, height, canvas);
        if (bottom < height)
            addBar(material, left, bottom, right - left, height - bottom, canvas);
        if (top > 0)
            addBar(material, left, 0, right - left, top, canvas);
    }
    return material.submit(renderState);
}

bool quadsCoverCanvas(const SLMQuadMaterial& material, QuadSize canvas)
{
    std::vector<SpriteRect> quads;
    quads.reserve(material.vertices.size() / 4);
    // Corners 0 and 3 of each quad span it.
    for (size_t i = 0; i + 3 < material.vertices.size(); i += 4) {
        const SLMVertexDeclaration& first = material.vertices[i];
        const SLMVertexDeclaration& last = material.vertices[i + 3];
        // With min and max, a quad's extent holds whatever the corner order. The span is
        // half-open: a quad from 0 to 10.5 covers pixels 0 to 9.
        const int64_t x0 = pixelFrom(std::min(first.x, last.x), canvas.width);
        const int64_t x1 = pixelFrom(std::max(first.x, last.x), canvas.width);
        const int64_t y0 = pixelFrom(std::min(first.y, last.y), canvas.height);
        const int64_t y1 = pixelFrom(std::max(first.y, last.y), canvas.height);
        quads.push_back({int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)});
    }
    return rectanglesCover(quads, {0, 0, canvas.width, canvas.height});
}

void addSLMQuad(SLMQuadMaterial& material, QuadRect uv, QuadRect position, QuadSize canvas, uint32_t color,
                bool transposed, bool flipHorizontal, bool flipVertical)
{
    // A flip swaps the start and end of the uv range.
    const float uStart = flipHorizontal ? uv.x + uv.width : uv.x;
    const float uEnd = flipHorizontal ? uv.x : uv.x + uv.width;
    const float vStart = flipVertical ? uv.y + uv.height : uv.y;
    const float vEnd = flipVertical ? uv.y : uv.y + uv.height;
    const float w = float(canvas.width), h = float(canvas.height);
    const bool wireframe = material.key & FEAT_WIREFRAME;
    const uint32_t n = uint32_t(material.vertices.size());

    struct Corner {
        float x, y, u, v;
    };
    // Corners in canvas pixels, y downward: top-left, bottom-left, top-right, bottom-right.
    // Transposition swaps the uv of corners 1 and 2 so the texture's axes run crosswise on screen.
    // Corners 0 and 3 keep theirs.
    const Corner corners[4] = {
        {position.x, position.y, uStart, vStart},
        {position.x, position.y + position.height, transposed ? uEnd : uStart, transposed ? vStart : vEnd},
        {position.x + position.width, position.y, transposed ? uStart : uEnd, transposed ? vEnd : vStart},
        {position.x + position.width, position.y + position.height, uEnd, vEnd},
    };
    for (int i = 0; i < 4; ++i) {
        SLMVertexDeclaration vertex;
        vertex.x = corners[i].x;
        vertex.y = corners[i].y;
        vertex.color = wireframe ? kWireframeColors[i] : color;
        vertex.u = corners[i].u;
        vertex.v = corners[i].v;
        // Clip coordinates: x runs from -1 at 0 to 1 at w, and y runs from 1 at the top to -1 at
        // h.
        vertex.screenX = corners[i].x / w * 2.0f - 1.0f;
        vertex.screenY = (1.0f - corners[i].y / h) * 2.0f - 1.0f;
        material.vertices.push_back(vertex);
    }
    // Two triangles share the diagonal between corners 1 and 2. `n` offsets the indices past the
    // vertices already in the list.
    const uint32_t order[6] = {1, 0, 2, 1, 2, 3};
    for (uint32_t index : order)
        material.indices.push_back(n + index);
}
