#include "sprite_material_slm.h"

#include "canvas/sprite_canvas.h"
#include "data/color_table.h"
#include "data/slm_data_bgfx.h"
#include "slm_material_key.h"
#include "slm_quad_layout.h"

#include <algorithm>
#include <array>

namespace {

using Vec4 = std::array<float, 4>;

Vec4 splat(float value)
{
    return {value, value, value, value};
}

void setVec4(UniformId id, const Vec4& value)
{
    bgfx::setUniform(uniformHandle(id), value.data());
}

// The handle's colour table; a table gone by now gives one black entry, and
// the handle is drawn again with the key that its missing table asks for.
void setColorTable(SLMDataBGFX& handle)
{
    const std::shared_ptr<SLMData::ColorTable> table = handle.colorTable();
    if (table && table->count > 0) {
        const uint16_t count = uint16_t(std::min<int32_t>(table->count, 256));
        bgfx::setUniform(uniformHandle(UniformId::colortable), table->entries(), count);
        return;
    }
    const Vec4 black{};
    bgfx::setUniform(uniformHandle(UniformId::colortable), black.data(), 1);
    handle.markDisplayParametersChanged();
}

int32_t colorMatrixTarget(const SLMDataBGFX& handle)
{
    const int32_t format = handle.size().format;
    return format == SLMData::RGB24 || format == SLMData::RGBA32 ? 1 : SpriteSLMCanvasBase::GreyMatrix;
}

// Whether the colour that meets the matrix is finite and never -0, so that
// picking channels gives exactly the bits that multiplying by ones and zeros
// gives: 8-bit textures (or none), divided by a phase wrap whose quotients
// stay normal, and no colour table or custom function in between.
bool plainColorAtMatrix(MaterialKey key, const SLMDataBGFX& handle, float phaseWrap)
{
    if ((key & FEAT_COLORTABLE) || customShaderIndex(key) != 0)
        return false;
    const int32_t format = handle.size().format;
    if ((key & FEAT_DATATEXTURE) &&
        format != SLMData::Grayscale8 && format != SLMData::RGB24 && format != SLMData::RGBA32)
        return false;
    return !(key & FEAT_PHASEVALUES) || (phaseWrap >= 1e-30f && phaseWrap <= 1e30f);
}

// The power to 1 / 1 turns each grey level of the byte wrap into itself within
// far less than the output's step. The deferred output and the wireframe
// take no power, so a form without it would only be another program.
bool withoutGammaPower(MaterialKey key, float gamma)
{
    return gamma == 1.0f && !(key & (FEAT_DEFERRED | FEAT_WIREFRAME));
}

QuadSize textureSize(const SLMDataBGFX& handle)
{
    if (handle.image.width >= 1 && handle.image.height >= 1)
        return {int32_t(handle.image.width), int32_t(handle.image.height)};
    const SLMData::Size size = handle.size();
    return {size.width, size.height};
}

} // namespace

bool SpriteMaterialSLM::draw(const MaterialRenderState& renderState, SpriteSLMBase& sprite, SLMDataBGFX* handle)
{
    auto* canvas = dynamic_cast<SpriteSLMCanvas*>(&sprite);
    if (!canvas)
        return false;
    if (!handle) {
        bgfx::touch(renderState.view);
        return true;
    }
    const float width = float(canvas->content.width), height = float(canvas->content.height);

    bgfx::TextureHandle texture BGFX_INVALID_HANDLE;
    if (const std::shared_ptr<SLMDataBGFX::TextureReference> reference = handle->texture())
        texture = reference->handle;
    bgfx::setTexture(0, uniformHandle(UniformId::datatex), texture, uniformDecl(UniformId::datatex).samplerFlags);
    if (key & FEAT_COLORTABLE)
        setColorTable(*handle);

    const SpriteSLMCanvasBase::Matrix matrix = canvas->matrix(colorMatrixTarget(*handle));
    bgfx::setUniform(uniformHandle(UniformId::clrmat), matrix.data());
    const float phaseWrap = handle->phaseWrap.load();
    if (key & FEAT_PHASEVALUES)
        setVec4(UniformId::phwrap, splat(phaseWrap));
    const float gamma = handle->gamma.load();
    useLeanForm((plainColorAtMatrix(key, *handle, phaseWrap) ? colorMatrixSelection(matrix) : 0) |
                (withoutGammaPower(key, gamma) ? kWithoutSlmGammaPower : 0));
    setOverlayUniforms(key, *canvas, 1);
    if (!(key & FEAT_DEFERRED))
        setVec4(UniformId::gamma, splat(gamma));
    setVec4(UniformId::cyclicShift, splat(handle->cyclicShift.load()));

    const SLMData::Transform transform = handle->transform.load();
    if (key & FEAT_TRANSFORM)
        setVec4(UniformId::transform,
                {2.0f * transform.shiftX / width, 2.0f * transform.shiftY / height, transform.scale, 0.0f});
    if (key & FEAT_BEAMMANIPULATION) {
        const SLMData::Beam beam = handle->beam();
        setVec4(UniformId::beamdata, {beam.steerX * 0.25f * width, beam.steerY * 0.25f * height,
                                      beam.lens * 0.125f * width, 0.0f});
    }
    setVec4(UniformId::slmsize, {width, height, 0.0f, 0.0f});
    if (key & FEAT_ZERNIKE) {
        const SpriteSLMCanvas::ZernikeValues values = canvas->zernikeValues();
        std::array<float, 16> zernike{};
        std::copy(values.begin(), values.end(), zernike.begin());
        bgfx::setUniform(uniformHandle(UniformId::zernike), zernike.data(), 4);
    }

    const SLMData::Size data = handle->size();
    const uint32_t showFlags = handle->showFlags.load();
    return layoutSLMQuads(*this, renderState, {canvas->content.width, canvas->content.height}, textureSize(*handle),
                          {data.width, data.height}, showFlags, transform.scale,
                          showFlags & SLMData::FlipHorizontal, showFlags & SLMData::FlipVertical,
                          {transform.shiftX, transform.shiftY}, true);
}

bool SpriteMaterialSLM::coversContent(const SpriteSLMBase& sprite, const SLMDataBGFX* handle) const
{
    // The quads and bars that the draw laid out: tiles spaced wider than
    // they are, or moved, leave gaps that only the clear fills.
    return handle && quadsCoverCanvas(*this, {sprite.content.width, sprite.content.height});
}
