#include "copy_materials.h"

#include "canvas/slm_canvas.h"
#include "data/slm_data_bgfx.h"
#include "materials/backend_preamble.h"
#include "materials/slm_quad_layout.h"

namespace {

// Key bits of the stand-in SLM material.
constexpr MaterialKey kTexture = 0x1;
// The bit set by slmKey when the SLM canvas draws offscreen.
constexpr MaterialKey kDeferred = 0x10;
// The bit set by slmKey for every format other than RGB24 and RGBA32.
constexpr MaterialKey kGrey = 0x100;

// Passes the vertex colour and the first texture coordinate on unchanged.
const char* const kVertex = R"(attribute vec2 a_position;
attribute vec4 a_color0;
attribute vec2 a_texcoord0;
attribute vec2 a_texcoord1;
var_out vec4 vertex_color;
var_out vec2 vertex_uv;
uniform mat4 u_proj;
void main()
{
  gl_Position = proj(u_proj, a_position);
  vertex_color = a_color0;
  vertex_uv = a_texcoord0;
}
)";

// Samples datatex and multiplies it by the vertex colour. With the offscreen feature and
// BOTTOM_LEFT it flips v, and with the grey feature it repeats red in all three channels. Alpha is
// always 1.
const char* const kFragment = R"(var_in vec4 vertex_color;
var_in vec2 vertex_uv;
#if VERSION > 120
out vec4 out_color;
#else
#define out_color gl_FragColor
#endif
uniform sampler2D datatex;
void main()
{
  vec2 uv = vertex_uv;
#if FEAT_OFFSCREEN && BOTTOM_LEFT
  uv.y = 1.0 - uv.y;
#endif
  vec4 color = texture2D(datatex, uv);
#if FEAT_GREY
  color = vec4(color.r, color.r, color.r, 1.0);
#endif
  out_color = vec4(color.rgb * vertex_color.rgb, 1.0);
}
)";

class CopyMaterial : public SLMQuadMaterial {
public:
    // Keeps a reference to counts, so counts must outlive every material the factory makes.
    // deferred chooses the draw path for the material's whole life.
    CopyMaterial(MaterialKey key, std::string name, CopyMaterialCounts& counts, bool deferred)
        : SLMQuadMaterial(key, std::move(name)), counts_(counts), deferred_(deferred)
    {
    }

    bool generateDefines(int kind, ShaderText& text, int& version) override
    {
        // Only colour SLM materials fail while failColourBuilds is set. Grey and deferred builds
        // go on.
        if (!deferred_ && !(key & kGrey) && counts_.failColourBuilds.load())
            return false;
        version = 110;
        // The feature defines go in before the backend preamble.
        if (deferred_)
            text.append("#define FEAT_OFFSCREEN 1\n");
        if (key & kGrey)
            text.append("#define FEAT_GREY 1\n");
        appendBackendPreamble(kind, version, text);
        return true;
    }
    bool generateVertex(int, int, ShaderText& text, std::vector<UniformId>& uniforms,
                        std::vector<bgfx::Attrib::Enum>&) override
    {
        uniforms.push_back(UniformId::u_proj);
        text.append(kVertex);
        return true;
    }
    bool generateFragment(int, const SLMCustomShader*, int, ShaderText& text, std::vector<UniformId>& uniforms) override
    {
        uniforms.push_back(UniformId::datatex);
        text.append(kFragment);
        return true;
    }
    bool draw(const MaterialRenderState& state, SpriteSLMBase& sprite, SLMDataBGFX* handle) override
    {
        if (deferred_)
            return drawImage(state, sprite);
        // Counted before the handle check, so handleless draws count too.
        ++counts_.slmDraws;
        if (!handle) {
            // Touching the view keeps it in the frame, so it is still cleared with nothing drawn.
            bgfx::touch(state.view);
            return true;
        }
        const std::shared_ptr<SLMDataBGFX::TextureReference> texture = handle->texture();
        const bgfx::TextureHandle none BGFX_INVALID_HANDLE;
        // A handle with no texture binds an invalid handle in slot 0.
        bgfx::setTexture(0, uniformHandle(UniformId::datatex), texture ? texture->handle : none);
        const SLMData::Size size = handle->size();
        // The atomics are read once each, so the layout below uses one value of the flags and of
        // the transform.
        const uint32_t flags = handle->showFlags.load();
        const SLMData::Transform transform = handle->transform.load();
        return layoutSLMQuads(*this, state, {sprite.content.width, sprite.content.height},
                              {int32_t(handle->image.width), int32_t(handle->image.height)}, {size.width, size.height}, flags,
                              transform.scale, flags & SLMData::FlipHorizontal, flags & SLMData::FlipVertical,
                              {transform.shiftX, transform.shiftY}, true);
    }

private:
    bool drawImage(const MaterialRenderState& state, SpriteSLMBase& sprite)
    {
        // Counted before the texture check, so refused draws count as well.
        ++counts_.deferredDraws;
        if (!bgfx::isValid(sprite.texture))
            return false;
        bgfx::setTexture(0, uniformHandle(UniformId::datatex), sprite.texture);
        // Clears the previous draw's geometry so that only this quad is submitted.
        vertices.clear();
        indices.clear();
        const QuadSize size{sprite.content.width, sprite.content.height};
        // Maps the whole texture (uv 0 to 1) onto the content rectangle with white vertex colour,
        // so the texels reach the target unchanged.
        addSLMQuad(*this, {0, 0, 1, 1}, {0, 0, float(size.width), float(size.height)}, size, 0xFFFFFFFF, false,
                   false, false);
        return submit(state);
    }

    CopyMaterialCounts& counts_;
    const bool deferred_;
};

} // namespace

FrameMaterials copyMaterials(CopyMaterialCounts& counts)
{
    FrameMaterials materials;
    // Captures counts by reference. The returned factory is only usable while counts lives.
    materials.factory = [&counts](uint32_t type, MaterialKey key, std::string name) -> std::unique_ptr<Material> {
        // Any other material type gets no material.
        if (type != MaterialTypeSLM && type != MaterialTypeDeferred)
            return nullptr;
        return std::make_unique<CopyMaterial>(key, std::move(name), counts, type == MaterialTypeDeferred);
    };
    materials.slmKey = [](SLMCanvas&, SLMDataBGFX& handle, bool, bool deferred) {
        const int32_t format = handle.size().format;
        MaterialKey key = kTexture;
        if (deferred)
            key |= kDeferred;
        // Any format other than the two colour ones counts as grey, so the shader repeats its red
        // channel.
        if (format != SLMData::RGB24 && format != SLMData::RGBA32)
            key |= kGrey;
        return key;
    };
    return materials;
}
