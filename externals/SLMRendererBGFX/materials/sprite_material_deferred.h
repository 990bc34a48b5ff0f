#pragma once
// The second pass of deferred rendering: turns the offscreen image of
// unwrapped phase sums into grey levels with each canvas's gamma, one quad
// per canvas (one draw per canvas, or all in one draw), and can outline the
// Zernike radius or colour the wavefront instead.

#include "canvas/slm_canvas_map.h"
#include "sprite_material_shared_data.h"
#include "sprite_material_t.h"
#include "vertex_declarations.h"

#include <array>
#include <vector>

// Feature bits of a deferred material's key.
constexpr MaterialKey FEAT_SINGLEDRAWCALL = 0x1;
constexpr MaterialKey FEAT_ZERNIKE_RADIUS = 0x2;
constexpr MaterialKey FEAT_WAVEFRONT_COLORED = 0x4;
constexpr MaterialKey FEAT_WAVEFRONT_COLORED_FIVE = 0x8;

class SpriteMaterialDeferred : public SpriteMaterialT<DeferredVertexDeclaration>, public SpriteMaterialSharedData {
public:
    // Every canvas that can exist has its entry in the shader's data.
    static constexpr int CanvasLimit = 1 + SLMCanvasMap::FreeViewCount;

    SpriteMaterialDeferred(MaterialKey key, std::string name);

    // OpenGL: version 130 with one draw for all canvases (integer inputs),
    // 110 without.
    bool generateDefines(int kind, ShaderText& text, int& version) override;
    bool generateVertex(int kind, int version, ShaderText& text, std::vector<UniformId>& uniforms,
                        std::vector<bgfx::Attrib::Enum>& attributes) override;
    bool generateFragment(int kind, const SLMCustomShader* customShader, int version, ShaderText& text,
                          std::vector<UniformId>& uniforms) override;
    // Draws the sprite's texture (the offscreen image) canvas by canvas; false
    // without canvases or texture. The handle is not used.
    bool draw(const MaterialRenderState& renderState, SpriteSLMBase& sprite, SLMDataBGFX* handle) override;
    // When the canvases it draws together cover the sprite.
    bool coversContent(const SpriteSLMBase& sprite, const SLMDataBGFX* handle) const override;

    // Per canvas in id order: (width, height, Zernike radius / (width / 2), gamma).
    std::vector<std::array<float, 4>> slmData;
    // Set by the render thread before each draw.
    const SLMCanvasMap::Map* canvases = nullptr;
    bool zoomed = false; // the preview is scaled: filtered sampling

protected:
    // kWithoutGammaPower: the text without the gamma line.
    ShaderText leanFragment(LeanForm form) const override;

private:
    void rebuildSlmData();
};

// A quad over the canvas rectangle (x, y, w, h) of a sprite of size W x H:
// texture coordinates in the sprite, -1 to 1 across the canvas, the index.
void addDeferredQuad(SpriteMaterialT<DeferredVertexDeclaration>& material, float x, float y, float w, float h,
                     float spriteWidth, float spriteHeight, int index);
