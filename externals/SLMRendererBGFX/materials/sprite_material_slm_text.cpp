// The generated shader texts of the SLM material.

#include "sprite_material_slm.h"

#include "backend_preamble.h"
#include "custom_shader_splice.h"
#include "lean_forms.h"
#include "process/support/log.h"
#include "shader_main_declarations.h"
#include "slm_material_key.h"

namespace {

// Zernike coefficients arrive packed in four vec4 uniforms; these macros name fifteen of the
// sixteen slots, starting with the radius in zernike[0].x, so kBodyPhase reads each coefficient by
// name. zernike[3].w is not named. FEAT_ZERNIKE_COUNT sizes the uniform array declared in
// kFragmentUniforms, and the uniform table declares zernike with the same 4 elements.
const char* const kSharedFunctions = R"(#if FEAT_ZERNIKE
#define FEAT_ZERNIKE_COUNT 4
#define FEAT_ZERNIKE_RADIUS zernike[0].x
#define FEAT_ZERNIKE_TILT_X zernike[0].y
#define FEAT_ZERNIKE_TILT_Y zernike[0].z
#define FEAT_ZERNIKE_ASTIG_45 zernike[0].w
#define FEAT_ZERNIKE_DEFOCUS zernike[1].x
#define FEAT_ZERNIKE_ASTIG_0 zernike[1].y
#define FEAT_ZERNIKE_TRIFOIL_X zernike[1].z
#define FEAT_ZERNIKE_COMA_X zernike[1].w
#define FEAT_ZERNIKE_COMA_Y zernike[2].x
#define FEAT_ZERNIKE_TRIFOIL_Y zernike[2].y
#define FEAT_ZERNIKE_QUADRAFOIL_X zernike[2].z
#define FEAT_ZERNIKE_ASTIG_2ND_45 zernike[2].w
#define FEAT_ZERNIKE_SPHERICALABB zernike[3].x
#define FEAT_ZERNIKE_ASTIG_2ND_0 zernike[3].y
#define FEAT_ZERNIKE_QUADRAFOIL_Y zernike[3].z
#endif
)";

// These use a floor-based remainder, so negative phases wrap into [0, 1) rather than keeping their
// sign. For example, mod_sign_1(-0.25) = -0.25 - floor(-0.25) = -0.25 + 1 = 0.75. This holds on
// every backend, whereas HLSL's fmod truncates toward zero.
const char* const kSignFunctions = R"(vec4 mod_sign(vec4 v, vec4 b)
{
  return v - b * floor(v / b);
}
vec4 mod_sign_1(vec4 v)
{
  return v - floor(v);
}
float mod_sign_1(float v)
{
  return v - floor(v);
}
)";

// Each entry holds a preprocessor condition (null for none), the GLSL text and the HLSL parameter.
// The attributes follow SLMVertexDeclaration's layout order. The SV_POSITION output has no GLSL
// text because the u_proj entry defines vertex_position as gl_Position.
const std::vector<MainDeclaration> kVertexDeclarations = {
    {nullptr, "attribute vec2 a_position;\n", "float2 a_position :POSITION"},
    {nullptr, "attribute vec4 a_color0;\n", "float4 a_color0 :COLOR0"},
    {nullptr, "attribute vec2 a_texcoord0;\n", "float2 a_texcoord0 :TEXCOORD0"},
    {nullptr, "attribute vec2 a_texcoord1;\n", "float2 a_texcoord1 :TEXCOORD1"},
    {nullptr, "var_out vec4 vertex_color;\n", "out float4 vertex_color :COLOR0"},
    {nullptr, "var_out vec2 vertex_uv;\n", "out float2 vertex_uv :TEXCOORD0"},
    {nullptr, "var_out vec2 vertex_uv_screen;\n", "out float2 vertex_uv_screen :TEXCOORD1"},
    {nullptr, nullptr, "out float4 vertex_position :SV_POSITION"},
    {nullptr, "uniform mat4 u_proj;\n#define vertex_position gl_Position\n", "uniform mat4 u_proj"},
};

// The canvas-pixel position is projected through u_proj, and the colour, data coordinate and
// screen coordinate pass through unchanged. The closing brace ends the main that appendMainOpening
// opened.
const char* const kVertexBody = R"(  vec4 pos = proj(u_proj, a_position);
  vertex_position = pos;
  vertex_color = a_color0;
  vertex_uv = a_texcoord0;
  vertex_uv_screen = a_texcoord1;
}
)";

// In the order of the fragment uniform list.
struct FragmentUniform {
    // A single feature bit gates the uniform; 0 declares it in every variant of the shader.
    MaterialKey feature; // 0: always
    bool whenSet;        // declared when the feature is set (or clear)
    // When the feature test passes, generateFragment pushes this id into the returned uniform
    // list.
    UniformId id;
    // The condition string must express the same test as feature and whenSet. The text is filtered
    // by the preprocessor while the list is filtered in C++, so the two must select the same
    // uniforms.
    MainDeclaration declaration;
};

// The table feeds two places: every entry's declaration goes into the text, and only the selected
// ids go into the uniform list. For example, gamma is declared and listed only when FEAT_DEFERRED
// is clear.
const FragmentUniform kFragmentUniforms[] = {
    {FEAT_DATATEXTURE, true, UniformId::datatex,
     {"FEAT_DATATEXTURE", "uniform sampler2D datatex;\n", "uniform Texture2D datatex"}},
    {FEAT_COLORTABLE, true, UniformId::colortable,
     {"FEAT_COLORTABLE", "uniform vec4 colortable[256];\n", "uniform float4 colortable[256]"}},
    {0, true, UniformId::clrmat, {nullptr, "uniform mat4 clrmat;\n", "uniform float4x4 clrmat"}},
    {FEAT_PHASEVALUES, true, UniformId::phwrap,
     {"FEAT_PHASEVALUES", "uniform vec4 phwrap;\n", "uniform float4 phwrap"}},
    {FEAT_DEFERRED, false, UniformId::gamma, {"!FEAT_DEFERRED", "uniform vec4 gamma;\n", "uniform float4 gamma"}},
    {0, true, UniformId::cyclicShift, {nullptr, "uniform vec4 cyclicShift;\n", "uniform float4 cyclicShift"}},
    {FEAT_TRANSFORM, true, UniformId::transform,
     {"FEAT_TRANSFORM", "uniform vec4 transform;\n", "uniform float4 transform"}},
    {FEAT_BEAMMANIPULATION, true, UniformId::beamdata,
     {"FEAT_BEAMMANIPULATION", "uniform vec4 beamdata;\n", "uniform float4 beamdata"}},
    {FEAT_ZERNIKE, true, UniformId::zernike,
     {"FEAT_ZERNIKE", "uniform vec4 zernike[FEAT_ZERNIKE_COUNT];\n", "uniform float4 zernike[FEAT_ZERNIKE_COUNT]"}},
    {0, true, UniformId::slmsize, {nullptr, "uniform vec4 slmsize;\n", "uniform float4 slmsize"}},
};

// The varyings match the vertex outputs by semantic, and the colour output follows them. Every
// uniform in the table is then appended with its own condition, leaving the preprocessor to drop
// the ones the key does not select.
std::vector<MainDeclaration> fragmentDeclarations()
{
    std::vector<MainDeclaration> declarations = {
        {nullptr, "var_in vec4 vertex_color;\n", "float4 vertex_color :COLOR0"},
        {nullptr, "var_in vec2 vertex_uv;\n", "float2 vertex_uv :TEXCOORD0"},
        {nullptr, "var_in vec2 vertex_uv_screen;\n", "float2 vertex_uv_screen :TEXCOORD1"},
        {nullptr, kGlslOutColor, "out float4 out_color :SV_Target"},
    };
    for (const FragmentUniform& uniform : kFragmentUniforms)
        declarations.push_back(uniform.declaration);
    return declarations;
}

// Up to the custom shader's call: the wireframe, the sample and the colour.
const char* const kBodyColor = R"(#if FEAT_WIREFRAME
  vec3 lines = abs(vertex_color.rgb - 0.5);
  float linesmax = max(lines.x, max(lines.y, lines.z));
  float val = (1.0 - step(linesmax, 0.498)) * (255.0 / 256.0);
  out_color = vec4(val, val, val, 1.0);
#else
#if FEAT_DATATEXTURE
#if FEAT_PHASEVALUES
  vec4 color = sample_data(datatex, vertex_uv) / phwrap;
#else
  vec4 color = clamp(sample_data(datatex, vertex_uv), 0.0, 0.9999);
#endif
#else
  vec4 color = vec4(0.0, 0.0, 0.0, 0.0);
#endif
#if FEAT_COLORTABLE
  int coloridx = int(color.r * 255.0 + 0.5);
  color = colortable[coloridx];
#endif
#if FEAT_INVERT
  color = 1.0 - color;
#endif
  color *= vertex_color;
)";

// Up to the colour matrix (kColorMatrixLine), which the overlays follow.
const char* const kBodyScale = R"(#if !FEAT_PHASEVALUES
  color *= (255.5 / 256.0);
#endif
)";

// The phase terms, the shift, and the output.
const char* const kBodyPhase = R"(#if FEAT_BEAMMANIPULATION || FEAT_ZERNIKE
  vec2 sscale = vec2(1.0, slmsize.y / slmsize.x);
#endif
#if FEAT_BEAMMANIPULATION
  vec2 uv = vertex_uv_screen - transform.xy;
  vec2 rel = uv * sscale;
  float beamman = uv.x * beamdata.x + uv.y * beamdata.y + (rel.x * rel.x + rel.y * rel.y) * beamdata.z;
  data += mod_sign_1(beamman);
#endif
#if FEAT_ZERNIKE
  float zr = FEAT_ZERNIKE_RADIUS / (slmsize.x * 0.5);
  float x = vertex_uv_screen.x / zr * sscale.x;
  float y = vertex_uv_screen.y / zr * sscale.y;
  float x2 = x * x;
  float y2 = y * y;
  float opfuncs = FEAT_ZERNIKE_TILT_X * x
    + FEAT_ZERNIKE_TILT_Y * y
    + FEAT_ZERNIKE_ASTIG_45 * (2.0 * x * y)
    + FEAT_ZERNIKE_DEFOCUS * (1.0 - 2.0 * x2 - 2.0 * y2)
    + FEAT_ZERNIKE_ASTIG_0 * (y2 - x2)
    + FEAT_ZERNIKE_TRIFOIL_X * (3.0 * x * y2 - x2 * x)
    + FEAT_ZERNIKE_COMA_X * (-2.0 * x + 3.0 * x * y2 + 3.0 * x2 * x)
    + FEAT_ZERNIKE_COMA_Y * (-2.0 * y + 3.0 * y2 * y + 3.0 * x2 * y)
    + FEAT_ZERNIKE_TRIFOIL_Y * (y2 * y - 3.0 * x2 * y)
    + FEAT_ZERNIKE_QUADRAFOIL_X * (4.0 * y2 * y * x - 4.0 * x2 * x * y)
    + FEAT_ZERNIKE_ASTIG_2ND_45 * (-6.0 * x * y + 8.0 * y2 * y * x + 8.0 * x2 * x * y)
    + FEAT_ZERNIKE_SPHERICALABB * (1.0 - 6.0 * y2 - 6.0 * x2 + 6.0 * y2 * y2 + 12.0 * x2 * y2 + 6.0 * x2 * x2)
    + FEAT_ZERNIKE_ASTIG_2ND_0 * (-3.0 * y2 + 3.0 * x2 + 4.0 * y2 * y2 - 4.0 * x2 * y2 - 4.0 * x2 * x2)
    + FEAT_ZERNIKE_QUADRAFOIL_Y * (y2 * y2 - 6.0 * x2 * y2 + x2 * x2);
  data += mod_sign_1(opfuncs);
#endif
  data += cyclicShift;
#if FEAT_DEFERRED
  out_color = data;
#else
  data = bytemod(data);
)";

// The first #endif closes the FEAT_DEFERRED #else opened in kBodyPhase, and the second closes the
// FEAT_WIREFRAME #if from kBodyColor. The pieces therefore only form a valid shader when appended
// together and in order. Alpha is forced to 1 in the byte output.
const char* const kBodyEnd = R"(  out_color = vec4(data.rgb, 1.0);
#endif
#endif
}
)";

// The custom shader to splice in, when the key names one that can be used.
bool customShaderSplice(MaterialKey key, const SLMCustomShader* shader, CustomShaderSplice& splice)
{
    // No splice is made when the key selects custom shader index 0, when no shader is given, or
    // when its text is empty. In those cases generateFragment adds neither the function nor its
    // call.
    if (customShaderIndex(key) == 0 || !shader || shader->text.empty())
        return false;
    // spliceCustomShader can still refuse the shader, and its result alone decides whether
    // generateFragment treats it as custom.
    return spliceCustomShader(*shader, key, splice);
}

} // namespace

// There is one #define per set key bit, named by slmFeatureName; for example, a key with bits 0
// and 3 set yields two lines. Unset features stay undefined, which #if evaluates as 0. The defines
// come before the backend preamble, which receives the fixed version 110.
bool SpriteMaterialSLM::generateDefines(int kind, ShaderText& text, int& version)
{
    version = 110;
    for (int bit = 0; bit < SLMFeatureCount; ++bit)
        if (key & (MaterialKey(1) << bit))
            text.append("#define ").append(slmFeatureName(bit)).append(" 1\n");
    appendBackendPreamble(kind, version, text);
    return true;
}

// This returns false for kinds without generated shaders. u_proj is requested even though
// uniformHandle never creates it. Only Direct3D kinds get an explicit attribute list, given in the
// vertex layout's order.
bool SpriteMaterialSLM::generateVertex(int kind, int, ShaderText& text, std::vector<UniformId>& uniforms,
                                       std::vector<bgfx::Attrib::Enum>& attributeList)
{
    if (!hasGeneratedShaders(kind))
        return false;
    uniforms.push_back(UniformId::u_proj);
    if (isDirect3DKind(kind))
        attributeList = {bgfx::Attrib::Position, bgfx::Attrib::Color0, bgfx::Attrib::TexCoord0,
                         bgfx::Attrib::TexCoord1};
    appendMainDeclarations(kind, kVertexDeclarations, text);
    appendMainOpening(kind, text);
    text.append(kVertexBody);
    return true;
}

// The helper functions come first and the custom function after them, so that main can call both.
// The uniforms are filtered by the same rule their declarations are guarded with. The overlay
// declarations go before main and the overlay body after the colour-matrix line.
bool SpriteMaterialSLM::generateFragment(int kind, const SLMCustomShader* customShader, int, ShaderText& text,
                                         std::vector<UniformId>& uniforms)
{
    if (!hasGeneratedShaders(kind))
        return false;
    CustomShaderSplice splice;
    const bool custom = customShaderSplice(key, customShader, splice);

    text.append(kSharedFunctions).append(kBytemodFunction).append(kSignFunctions);
    if (custom)
        text.append(splice.function.c_str()).append("\n");

    // For example, with FEAT_DEFERRED clear, gamma's test is bool(0) == false, so it is listed;
    // with FEAT_DEFERRED set, it is not.
    for (const FragmentUniform& uniform : kFragmentUniforms)
        if (uniform.feature == 0 || bool(key & uniform.feature) == uniform.whenSet)
            uniforms.push_back(uniform.id);
    appendMainDeclarations(kind, fragmentDeclarations(), text);
    ShaderText overlayDeclarations, overlayBody;
    // The overlay generator may add its own uniform ids to the same list, after those from the
    // table.
    generateOverlayCode(kind, key, true, uniforms, overlayDeclarations, overlayBody);
    text.append(overlayDeclarations);
    appendMainOpening(kind, text);

    text.append(kBodyColor);
    if (custom)
        appendCustomShaderCall(key, splice, text);
    // kColorMatrixLine and kSlmGammaLine are appended as whole lines of their own so that
    // leanFragment can find and replace them verbatim in the stored text.
    text.append(kBodyScale).append(kColorMatrixLine).append(overlayBody).append(kBodyPhase).append(kSlmGammaLine)
        .append(kBodyEnd);
    return true;
}

// This starts from the stored fragment text. Any colour-selection bits swap the colour-matrix line
// for the matching selection line, and kWithoutSlmGammaPower removes the gamma line. Both rely on
// replaceLine finding the lines exactly as generateFragment appended them.
ShaderText SpriteMaterialSLM::leanFragment(LeanForm form) const
{
    ShaderText text = fragmentText;
    const LeanForm selection = form & kColorSelectionBits;
    if (selection != 0)
        text = replaceLine(text, kColorMatrixLine, colorSelectionLine(selection));
    if (form & kWithoutSlmGammaPower)
        text = replaceLine(text, kSlmGammaLine, "");
    return text;
}
