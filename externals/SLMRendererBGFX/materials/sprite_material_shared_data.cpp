/*
 * Encodes each overlay slot's mode into the upper bytes of a material key, generates the shader
 * lines that read those codes, and sets the matching uniforms and textures at draw time. The key's
 * codes must be set before the material is built, so the generated shader and the uniforms set at
 * draw time see the same slots. Subtract and divide reuse the add and multiply lines, with weights
 * negated or inverted on the CPU.
 */
#include "sprite_material_shared_data.h"

#include "backend_preamble.h"
#include "canvas/overlay_function.h"

#include <bgfx/bgfx.h>

#include <algorithm>
#include <string>

namespace {

// Bit flags; the inverse bit combines with add or multiply.
constexpr uint8_t kCodeAdd = 0x1;
constexpr uint8_t kCodeMultiply = 0x2;
constexpr uint8_t kCodeInverse = 0x4; // subtract or divide

constexpr UniformId kOverlaySamplers[SpriteSLMBase::OverlaySlots] = {
    UniformId::ofuncdata0, UniformId::ofuncdata1, UniformId::ofuncdata2, UniformId::ofuncdata3};

const char* samplerName(int slot)
{
    return uniformDecl(kOverlaySamplers[slot]).info.name;
}

// Subtracting becomes adding negated weights and dividing becomes multiplying by reciprocals: a
// weight of 4 in mode 3 becomes 0.25.
std::array<float, 4> codedWeights(const OverlayFunction& overlay, uint8_t code)
{
    std::array<float, 4> weights = overlay.weights;
    for (float& weight : weights) {
        if ((code & kCodeInverse) && (code & kCodeAdd))
            weight = -weight;
        else if ((code & kCodeInverse) && (code & kCodeMultiply))
            weight = 1.0f / weight;
    }
    return weights;
}

} // namespace

uint8_t overlayModeCode(int32_t mode)
{
    switch (mode) {
    case 0:
        return kCodeAdd;
    case 1:
        return kCodeInverse | kCodeAdd;
    case 2:
        return kCodeMultiply;
    case 3:
        return kCodeInverse | kCodeMultiply;
    default:
        return 0;
    }
}

void appendOverlayModeCodes(MaterialKey& key, const OverlaySlotArray& overlays, int32_t count)
{
    // Keeps the low 32 bits and clears any earlier codes; empty slots and slots at or past `count`
    // stay 0.
    key &= 0xFFFFFFFFu;
    for (int slot = 0; slot < SpriteSLMBase::OverlaySlots && slot < count; ++slot)
        if (overlays[slot])
            key |= MaterialKey(overlayModeCode(overlays[slot]->mode)) << (32 + 8 * slot);
}

int overlayRunLength(MaterialKey key)
{
    int length = 0;
    // The first zero code ends the run, so later slots are never read by the shader even if they
    // have codes.
    while (length < SpriteSLMBase::OverlaySlots && overlayCode(key, length) != 0)
        ++length;
    return length;
}

std::array<float, 4> overlayTransform(const OverlayFunction& overlay, int32_t width, int32_t height)
{
    const float w = float(width), h = float(height);
    // For example, an overlay at x = 100 with width 200 on a 400-wide sprite gives 0.25 and 0.5.
    return {float(overlay.x) / w, float(overlay.y) / h, float(overlay.width) / w, float(overlay.height) / h};
}

bool SpriteMaterialSharedData::generateOverlayCode(int kind, MaterialKey key, bool flip,
                                                   std::vector<UniformId>& uniforms, ShaderText& declarations,
                                                   ShaderText& body)
{
    const int slots = overlayRunLength(key);
    if (slots == 0)
        return false;
    const bool direct3D = isDirect3DKind(kind);

    uniforms.push_back(UniformId::ofuncclrmat);
    uniforms.push_back(UniformId::ofuncweights);
    uniforms.push_back(UniformId::ofunctrans);
    // Direct3D declarations become parameters of `main`, hence the leading comma and the comma
    // after every sampler but the last.
    if (direct3D)
        declarations.append(",uniform mat4 ofuncclrmat[4],\n uniform float4 ofuncweights[4],\n"
                            " uniform float4 ofunctrans[4],\n");
    else
        declarations.append("uniform mat4 ofuncclrmat[4];\nuniform vec4 ofuncweights[4];\n"
                            "uniform vec4 ofunctrans[4];\n");

    // Maps the -1 to 1 screen pair to 0 to 1 across the sprite.
    body.append("  vec2 ofunc_uv = (vertex_uv_screen + 1.0) * 0.5;\n");
    if (flip)
        body.append("  ofunc_uv.y = 1.0 - ofunc_uv.y;\n");

    for (int slot = 0; slot < slots; ++slot) {
        uniforms.push_back(kOverlaySamplers[slot]);
        const char* name = samplerName(slot);
        if (direct3D)
            declarations.appendFormatted(64, " uniform Texture2D %s%s\n", name, slot + 1 < slots ? "," : "");
        else
            declarations.appendFormatted(64, "uniform sampler2D %s;\n", name);

        // Only the add bit chooses the operator; the inverse bit acts through the weights that
        // `codedWeights` sets.
        const char* op = (overlayCode(key, slot) & kCodeAdd) ? "+=" : "*=";
        const std::string index = "[" + std::to_string(slot) + "]";
        const std::string trans = "ofunctrans" + index;
        body.appendFormatted(128, "  data %s mul(sample_data(%s, ofunc_uv + %s.xy * %s.zw), %s) * %s;\n", op, name,
                             trans.c_str(), trans.c_str(), ("ofuncclrmat" + index).c_str(),
                             ("ofuncweights" + index).c_str());
    }
    declarations.append("\n");
    return true;
}

bool SpriteMaterialSharedData::setOverlayUniforms(MaterialKey key, const SpriteSLMBase& sprite, uint8_t firstStage)
{
    float matrices[SpriteSLMBase::OverlaySlots][16];
    float weights[SpriteSLMBase::OverlaySlots][4];
    float transforms[SpriteSLMBase::OverlaySlots][4];
    int used = 0;
    // The first empty slot ends the uniform arrays, matching the run the shader reads.
    for (; used < SpriteSLMBase::OverlaySlots && sprite.overlays[used]; ++used) {
        const OverlayFunction& overlay = *sprite.overlays[used];
        std::copy(overlay.colorMatrix.begin(), overlay.colorMatrix.end(), matrices[used]);
        const std::array<float, 4> coded = codedWeights(overlay, overlayCode(key, used));
        std::copy(coded.begin(), coded.end(), weights[used]);
        const std::array<float, 4> transform = overlayTransform(overlay, sprite.content.width, sprite.content.height);
        std::copy(transform.begin(), transform.end(), transforms[used]);
    }
    if (used == 0)
        return false;

    bgfx::setUniform(uniformHandle(UniformId::ofuncclrmat), matrices, uint16_t(used));
    bgfx::setUniform(uniformHandle(UniformId::ofuncweights), weights, uint16_t(used));
    bgfx::setUniform(uniformHandle(UniformId::ofunctrans), transforms, uint16_t(used));
    uint8_t stage = firstStage;
    // The stage advances only for non-empty slots, so textures take consecutive stages from
    // `firstStage`.
    for (int slot = 0; slot < SpriteSLMBase::OverlaySlots; ++slot) {
        const std::shared_ptr<const OverlayFunction>& overlay = sprite.overlays[slot];
        if (!overlay)
            continue;
        // An overlay without a texture binds an invalid handle to its sampler.
        bgfx::TextureHandle texture BGFX_INVALID_HANDLE;
        if (overlay->texture)
            texture = overlay->texture->handle;
        bgfx::setTexture(stage++, uniformHandle(kOverlaySamplers[slot]), texture,
                         uniformDecl(kOverlaySamplers[slot]).samplerFlags);
    }
    return true;
}
