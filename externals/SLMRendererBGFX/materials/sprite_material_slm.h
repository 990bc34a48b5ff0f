#pragma once
// The material that turns one data handle on one canvas into the pixels the
// SLM shows: phase wrap or grey levels, colour table, inversion, colour
// matrix, overlays, beam manipulation, Zernike terms and cyclic shift, then
// the byte wrap and gamma (or, drawing into the deferred target, the
// unwrapped sum). Its key (slm_material_key.h) chooses the features; the
// values come from the handle and the canvas at every draw.

#include "sprite_material_shared_data.h"
#include "sprite_material_t.h"
#include "vertex_declarations.h"

class SpriteMaterialSLM : public SpriteMaterialT<SLMVertexDeclaration>, public SpriteMaterialSharedData {
public:
    using SpriteMaterialT<SLMVertexDeclaration>::SpriteMaterialT;

    // Version 110 for every backend.
    bool generateDefines(int kind, ShaderText& text, int& version) override;
    bool generateVertex(int kind, int version, ShaderText& text, std::vector<UniformId>& uniforms,
                        std::vector<bgfx::Attrib::Enum>& attributes) override;
    bool generateFragment(int kind, const SLMCustomShader* customShader, int version, ShaderText& text,
                          std::vector<UniformId>& uniforms) override;
    // `sprite` is the canvas (a SpriteSLMCanvas); false for any other sprite.
    // Without a handle the view is only cleared.
    bool draw(const MaterialRenderState& renderState, SpriteSLMBase& sprite, SLMDataBGFX* handle) override;
    // With a handle, after its draw: whether the quads and bars laid out
    // fill the canvas.
    bool coversContent(const SpriteSLMBase& sprite, const SLMDataBGFX* handle) const override;

protected:
    // A colour selection (lean_forms.h): the text with that selection in
    // place of the colour matrix.
    ShaderText leanFragment(LeanForm form) const override;
};
