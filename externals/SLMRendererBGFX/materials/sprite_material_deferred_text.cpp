// The generated shader texts of the deferred material.

#include "sprite_material_deferred.h"

#include "backend_preamble.h"
#include "lean_forms.h"
#include "shader_main_declarations.h"

namespace {

// Each entry gives the define that gates it (null for none), then its GLSL text, then its Direct3D
// text. GLSL has no text for `vertex_position` because the last entry maps it to `gl_Position`.
const std::vector<MainDeclaration> kVertexDeclarations = {
    {nullptr, "attribute vec2 a_position;\n", "float2 a_position :POSITION"},
    {nullptr, "attribute vec2 a_texcoord0;\n", "float2 a_texcoord0 :TEXCOORD0"},
    {nullptr, "attribute vec2 a_texcoord1;\n", "float2 a_texcoord1 :TEXCOORD1"},
    {"FEAT_SINGLEDRAWCALL", "attribute int2 a_texcoord2;\n", "int2 a_texcoord2 :TEXCOORD2"},
    {nullptr, "var_out vec2 vertex_uv;\n", "out float2 vertex_uv :TEXCOORD0"},
    {nullptr, "var_out vec2 vertex_uv_screen;\n", "out float2 vertex_uv_screen :TEXCOORD1"},
    // An integer pair: GLSL has no .x of a plain int.
    {"FEAT_SINGLEDRAWCALL", "flat out int2 slm_index;\n", "flat out int2 slm_index :TEXCOORD2"},
    {nullptr, nullptr, "out float4 vertex_position :SV_POSITION"},
    {nullptr, "uniform mat4 u_proj;\n#define vertex_position gl_Position\n", "uniform mat4 u_proj"},
};

// With BOTTOM_LEFT set, v is flipped so row 0 of the offscreen image is still read at the top. The
// closing brace ends the `main` opened by `appendMainOpening`.
const char* const kVertexBody = R"(  vec4 pos = proj(u_proj, a_position);
  vertex_position = pos;
#if BOTTOM_LEFT
  vertex_uv = vec2(a_texcoord0.x, 1.0 - a_texcoord0.y);
#else
  vertex_uv = a_texcoord0;
#endif
  vertex_uv_screen = a_texcoord1;
#if FEAT_SINGLEDRAWCALL
  slm_index = a_texcoord2;
#endif
}
)";

// Swizzle names for a `slmdata` row, matching the (width, height, radius ratio, gamma) order of
// `rebuildSlmData`.
const char* const kSlmDataFields = R"(#define SLM_SIZE xy
#define SLM_ZRADIUS z
#define SLM_GAMMA w
)";

// `slm_index` is a flat integer input in the single-draw form and a vec4 uniform otherwise;
// `kBodyWrap` reads both through `int(slm_index.x)`.
const std::vector<MainDeclaration> kFragmentDeclarations = {
    {nullptr, "var_in vec2 vertex_uv;\n", "float2 vertex_uv :TEXCOORD0"},
    {nullptr, "var_in vec2 vertex_uv_screen;\n", "float2 vertex_uv_screen :TEXCOORD1"},
    {"FEAT_SINGLEDRAWCALL", "flat in int2 slm_index;\n", "flat int2 slm_index :TEXCOORD2"},
    {"!FEAT_SINGLEDRAWCALL", "uniform vec4 slm_index;\n", "uniform float4 slm_index"},
    {nullptr, kGlslOutColor, "out float4 out_color :SV_Target"},
    {nullptr, "uniform sampler2D datatex;\n", "uniform Texture2D datatex"},
    {nullptr, "uniform vec4 slmdata[17];\n", "uniform float4 slmdata[17]"},
};
// The array size is written into the text, so a change to the canvas limit must change it too.
static_assert(SpriteMaterialDeferred::CanvasLimit == 17, "slmdata is declared with an entry per canvas");

// The overlay lines are appended after this one, so they mix into `data` before `bytemod`.
const char* const kBodyStart = R"(  vec4 data = sample_data(datatex, vertex_uv);
)";

// Around the gamma line (kDeferredGammaLine).
const char* const kBodyWrap = R"(  int slm = int(slm_index.x);
#if FEAT_ZERNIKE_RADIUS && !FEAT_WAVEFRONT_COLORED
  vec2 sscale = vec2(1.0, slmdata[slm].y / slmdata[slm].x);
  float zr = slmdata[slm].SLM_ZRADIUS;
  float x = vertex_uv_screen.x / zr * sscale.x;
  float y = vertex_uv_screen.y / zr * sscale.y;
#endif
  data = bytemod(data);
)";

// The three-colour ramp goes blue to green below 0.5 and green to red above: r = 0.6 gives
// lerp(mid, high, 0.2). The five-colour ramp uses quarter bands instead. Otherwise, the radius
// outline adds 0.5 to red wherever x² + y² is at least 1, i.e. on and outside the scaled circle.
const char* const kBodyEnd = R"(#if FEAT_WAVEFRONT_COLORED
  float r = data.r;
  vec3 low = vec3(0.2, 0.2, 0.9);
  vec3 mid = vec3(0.2, 0.9, 0.2);
  vec3 high = vec3(0.9, 0.2, 0.2);
#if FEAT_WAVEFRONT_COLORED_FIVE
  vec3 low2 = vec3(0.2, 0.9, 0.9);
  vec3 mid2 = vec3(0.9, 0.9, 0.2);
  float from0 = step(0.0, r);
  float from1 = step(0.25, r);
  float from2 = step(0.5, r);
  float from3 = step(0.75, r);
  vec3 colour = (from0 - from1) * lerp(low, low2, r * 4.0)
    + (from1 - from2) * lerp(low2, mid, (r - 0.25) * 4.0)
    + (from2 - from3) * lerp(mid, mid2, (r - 0.5) * 4.0)
    + from3 * lerp(mid2, high, (r - 0.75) * 4.0);
#else
  float upper = step(0.5, r);
  vec3 colour = (1.0 - upper) * lerp(low, mid, r * 2.0) + upper * lerp(mid, high, r * 2.0 - 1.0);
#endif
  out_color = vec4(colour, 1.0);
#else
#if FEAT_ZERNIKE_RADIUS
  data.r += step(1.0, x * x + y * y) * 0.5;
#endif
  out_color = vec4(data.rgb, 1.0);
#endif
}
)";

} // namespace

bool SpriteMaterialDeferred::generateDefines(int kind, ShaderText& text, int& version)
{
    // Only OpenGL kinds change the version; other kinds keep the value passed in.
    if (isOpenGLKind(kind))
        version = (key & FEAT_SINGLEDRAWCALL) ? 130 : 110;
    if (key & FEAT_SINGLEDRAWCALL)
        text.append("#define FEAT_SINGLEDRAWCALL 1\n");
    if (key & FEAT_ZERNIKE_RADIUS)
        text.append("#define FEAT_ZERNIKE_RADIUS 1\n");
    // The three-colour bit wins when both wavefront bits are set; the five-colour bit alone
    // defines both names, because the body tests FEAT_WAVEFRONT_COLORED first.
    if (key & FEAT_WAVEFRONT_COLORED)
        text.append("#define FEAT_WAVEFRONT_COLORED 1\n");
    else if (key & FEAT_WAVEFRONT_COLORED_FIVE)
        text.append("#define FEAT_WAVEFRONT_COLORED 1\n#define FEAT_WAVEFRONT_COLORED_FIVE 1\n");
    // The preamble comes after the feature lines and uses the version just chosen.
    appendBackendPreamble(kind, version, text);
    return true;
}

bool SpriteMaterialDeferred::generateVertex(int kind, int, ShaderText& text, std::vector<UniformId>& uniforms,
                                            std::vector<bgfx::Attrib::Enum>& attributeList)
{
    // Returning false fails the build for kinds without generated shaders.
    if (!hasGeneratedShaders(kind))
        return false;
    uniforms.push_back(UniformId::u_proj);
    if (isDirect3DKind(kind)) {
        // The list follows the order of the vertex inputs in `kVertexDeclarations`.
        attributeList = {bgfx::Attrib::Position, bgfx::Attrib::TexCoord0, bgfx::Attrib::TexCoord1};
        if (key & FEAT_SINGLEDRAWCALL)
            attributeList.push_back(bgfx::Attrib::TexCoord2);
    }
    appendMainDeclarations(kind, kVertexDeclarations, text);
    appendMainOpening(kind, text);
    text.append(kVertexBody);
    return true;
}

bool SpriteMaterialDeferred::generateFragment(int kind, const SLMCustomShader*, int, ShaderText& text,
                                              std::vector<UniformId>& uniforms)
{
    if (!hasGeneratedShaders(kind))
        return false;
    text.append(kSlmDataFields).append(kBytemodFunction);
    // Uniforms are pushed in the same order as `kFragmentDeclarations` declares them, with the
    // overlay ones after.
    if (!(key & FEAT_SINGLEDRAWCALL))
        uniforms.push_back(UniformId::slm_index);
    uniforms.push_back(UniformId::datatex);
    uniforms.push_back(UniformId::slmdata);
    appendMainDeclarations(kind, kFragmentDeclarations, text);
    ShaderText overlayDeclarations, overlayBody;
    // `flip` is false, so overlay coordinates follow the screen pair unchanged.
    generateOverlayCode(kind, key, false, uniforms, overlayDeclarations, overlayBody);
    text.append(overlayDeclarations);
    appendMainOpening(kind, text);
    // The assembled order is: sample, mix overlays, set up the radius coordinates, `bytemod`, the
    // gamma line, then colour or output.
    text.append(kBodyStart).append(overlayBody).append(kBodyWrap).append(kDeferredGammaLine).append(kBodyEnd);
    return true;
}

ShaderText SpriteMaterialDeferred::leanFragment(LeanForm form) const
{
    // The lean text is cut from the already-generated `fragmentText`, so it is only valid after a
    // build. Any other form gets an empty text and stays unused.
    return form == kWithoutGammaPower ? replaceLine(fragmentText, kDeferredGammaLine, "") : ShaderText();
}
