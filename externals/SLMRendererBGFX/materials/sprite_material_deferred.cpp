/*
 * Builds the second deferred pass at draw time. Each draw rebuilds one data row per canvas from
 * the canvas map and picks a program form from those rows. It then binds the offscreen texture and
 * the row array, and lays out one quad per canvas, either all in one submit or one submit per
 * canvas. `canvases` must be set before `draw` or `coversContent` is called. Both walk the map in
 * the same order and stop at `CanvasLimit`, so quad indices, data rows and the rectangles checked
 * for cover all match.
 */
#include "sprite_material_deferred.h"

#include <utility>

namespace {

constexpr uint32_t kPointSampling = 0x56A;       // clamp, point filtering
constexpr uint32_t kAnisotropicSampling = 0x2AA; // clamp, anisotropic filtering

// Without a gamma other than 1 the power changes a grey level by far less
// than the output's step, so it can go, unless the ring or the wavefront
// colours, which may fall on a rounding boundary, follow it.
LeanForm leanFormOf(MaterialKey key, const std::vector<std::array<float, 4>>& slmData)
{
    if (key & (FEAT_ZERNIKE_RADIUS | FEAT_WAVEFRONT_COLORED | FEAT_WAVEFRONT_COLORED_FIVE))
        return 0;
    // Any canvas with a gamma other than exactly 1 keeps the full program; an empty list falls
    // through to the lean form, but then nothing is drawn.
    for (const std::array<float, 4>& entry : slmData)
        if (entry[3] != 1.0f)
            return 0;
    return kWithoutGammaPower;
}

} // namespace

SpriteMaterialDeferred::SpriteMaterialDeferred(MaterialKey key, std::string name)
    : SpriteMaterialT<DeferredVertexDeclaration>(key, std::move(name))
{
    // Reserving the cap up front means `rebuildSlmData` never reallocates while it fills the rows.
    slmData.reserve(CanvasLimit);
}

void SpriteMaterialDeferred::rebuildSlmData()
{
    slmData.clear();
    // The map's iteration order fixes each canvas's row index, which the quads later carry;
    // canvases past `CanvasLimit` get no row and are not drawn.
    for (const auto& [id, canvas] : *canvases) {
        if (int(slmData.size()) == CanvasLimit)
            break;
        const float width = float(canvas->content.width), height = float(canvas->content.height);
        // The first Zernike value is the radius; dividing it by half the width gives, for example,
        // 200 / (800 * 0.5) = 0.5.
        const float radius = canvas->zernikeValues()[0];
        // A canvas without a render state gets gamma 1.
        const auto* state = static_cast<const SpriteSLMCanvas::RenderStateCanvas*>(canvas->renderState.get());
        slmData.push_back({width, height, radius / (width * 0.5f), state ? state->gamma : 1.0f});
    }
}

bool SpriteMaterialDeferred::draw(const MaterialRenderState& renderState, SpriteSLMBase& sprite, SLMDataBGFX*)
{
    if (!canvases || !bgfx::isValid(sprite.texture))
        return false;
    const uint32_t sampling = zoomed ? kAnisotropicSampling : kPointSampling;
    const float spriteWidth = float(sprite.content.width), spriteHeight = float(sprite.content.height);
    rebuildSlmData();
    // The form is chosen from this draw's rows, so a gamma change on any canvas switches programs
    // on the next submit.
    useLeanForm(leanFormOf(key, slmData));
    // There are at most 17 rows, so the count fits the 16-bit uniform count.
    const uint16_t entries = uint16_t(slmData.size());
    if (entries == 0) {
        // Nothing to draw; the view is still cleared.
        bgfx::touch(renderState.view);
        return true;
    }

    // bgfx drops bound textures and uniforms at each submit, so the per-canvas path calls this
    // again before every quad.
    auto bindShared = [&] {
        bgfx::setTexture(0, uniformHandle(UniformId::datatex), sprite.texture, sampling);
        bgfx::setUniform(uniformHandle(UniformId::slmdata), slmData.data(), entries);
    };
    auto addCanvasQuad = [&](const SLMCanvas& canvas, int index) {
        const SpriteRect& rect = canvas.content;
        addDeferredQuad(*this, float(rect.x), float(rect.y), float(rect.width), float(rect.height), spriteWidth,
                        spriteHeight, index);
    };

    // In the single-draw form, every quad goes into one vertex buffer and the shader finds each
    // quad's row through the index stored in its vertices.
    if (key & FEAT_SINGLEDRAWCALL) {
        vertices.clear();
        indices.clear();
        bindShared();
        // Stage 0 holds `datatex`, so overlay textures are bound from stage 1.
        setOverlayUniforms(key, sprite, 1);
        int index = 0;
        for (const auto& [id, canvas] : *canvases) {
            // Stopping at `entries` keeps quad indices inside the rows that `rebuildSlmData`
            // wrote.
            if (index == entries)
                break;
            addCanvasQuad(*canvas, index++);
        }
        return submit(renderState);
    }

    int index = 0;
    for (const auto& [id, canvas] : *canvases) {
        if (index == entries)
            break;
        vertices.clear();
        indices.clear();
        bindShared();
        // The index is splatted into a vec4 uniform because the shader reads `slm_index.x` in both
        // forms.
        const float slot = float(index);
        const float slmIndex[4] = {slot, slot, slot, slot};
        bgfx::setUniform(uniformHandle(UniformId::slm_index), slmIndex);
        setOverlayUniforms(key, sprite, 1);
        addCanvasQuad(*canvas, index++);
        submit(renderState);
    }
    return true;
}

bool SpriteMaterialDeferred::coversContent(const SpriteSLMBase& sprite, const SLMDataBGFX*) const
{
    if (!canvases || !bgfx::isValid(sprite.texture))
        return false;
    // The same capped list of canvas rectangles that `draw` lays out, in the same order.
    std::vector<SpriteRect> drawn;
    for (const auto& [id, canvas] : *canvases) {
        if (int(drawn.size()) == CanvasLimit)
            break;
        drawn.push_back(canvas->content);
    }
    return rectanglesCover(drawn, sprite.content);
}

void addDeferredQuad(SpriteMaterialT<DeferredVertexDeclaration>& material, float x, float y, float w, float h,
                     float spriteWidth, float spriteHeight, int index)
{
    // `n` is the first new vertex's position, so this quad's indices follow those of quads already
    // appended.
    const uint32_t n = uint32_t(material.vertices.size());
    const struct {
        float x, y, screenX, screenY;
    } corners[4] = {{x, y, -1, -1}, {x, y + h, -1, 1}, {x + w, y, 1, -1}, {x + w, y + h, 1, 1}};
    for (const auto& corner : corners) {
        DeferredVertexDeclaration vertex;
        vertex.x = corner.x;
        vertex.y = corner.y;
        // Texture coordinates are in sprite units: for example, x = 100 in a 400-wide sprite gives
        // u = 0.25.
        vertex.u = corner.x / spriteWidth;
        vertex.v = corner.y / spriteHeight;
        vertex.screenX = corner.screenX;
        vertex.screenY = corner.screenY;
        // The shader declares an int2, so the second component is filled with zero.
        vertex.index[0] = int16_t(index);
        vertex.index[1] = 0;
        material.vertices.push_back(vertex);
    }
    // Triangles (0, 1, 3) and (0, 3, 2) share the diagonal from corner 0 to corner 3.
    const uint32_t order[6] = {0, 1, 3, 0, 3, 2};
    for (uint32_t each : order)
        material.indices.push_back(n + each);
}
