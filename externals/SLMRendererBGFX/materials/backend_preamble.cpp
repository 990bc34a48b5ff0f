/*
 * Puts macros and helper functions in front of a generated shader text, picked by renderer kind,
 * so that one GLSL-like source compiles as HLSL or GLSL; an optional BOTTOM_LEFT define goes
 * first.
 */
#include "backend_preamble.h"

#include <bgfx/bgfx.h>

namespace {

// mod_glsl uses floor so that negative inputs wrap as GLSL mod does: mod_glsl(-1, 3) gives -1 - 3
// * floor(-1/3) = 2. Data textures are sampled with point filtering and clamped edges.
const char* const kHlslPreamble = R"(#define vec2 float2
#define vec3 float3
#define vec4 float4
#define mat3 float3x3
#define mat4 float4x4
#define flat nointerpolation
#define pow1 pow
vec4 mod_glsl(vec4 x, float y)
{
  return x - y * floor(x / y);
}
float4 proj(float4x4 m, float2 pos)
{
  return mul(m, float4(pos, 0.0, 1.0));
}
SamplerState DataSampler { Filter = D3D11_FILTER_MIN_MAG_MIP_POINT; AddressU = Clamp; AddressV = Clamp; };
float4 sample_data(Texture2D tex, float2 uv)
{
  return tex.Sample(DataSampler, uv);
}
)";

const char* const kGlsl110Defines = R"(#define VERSION 110
#define var_in varying
#define var_out varying

)";

const char* const kGlsl130Defines = R"(#define VERSION 130
#define attribute in
#define var_in in
#define var_out out

)";

const char* const kGlslPreamble = R"(#define int2 ivec2
#define lerp mix
#define mod_glsl mod
vec4 mul(vec4 v, mat4 m)
{
  return v * m;
}
vec4 pow1(vec4 v, float p)
{
  return pow(v, vec4(p));
}
vec4 proj(mat4 m, vec2 pos)
{
  return m * vec4(pos, 0.0, 1.0);
}
vec4 sample_data(sampler2D tex, vec2 uv)
{
  return texture2D(tex, uv);
}
)";

} // namespace

void appendBackendPreamble(int kind, int version, ShaderText& text)
{
    appendBackendPreamble(kind, version, bgfx::getCaps()->originBottomLeft, text);
}

void appendBackendPreamble(int kind, int version, bool originBottomLeft, ShaderText& text)
{
    if (originBottomLeft)
        text.append("#define BOTTOM_LEFT 1\n\n");
    if (isDirect3DKind(kind)) {
        text.append(kHlslPreamble);
    } else if (isOpenGLKind(kind)) {
        // Version 110 and below keep varying; later versions map attribute and the varyings to in
        // and out.
        text.append(version <= 110 ? kGlsl110Defines : kGlsl130Defines);
        text.append(kGlslPreamble);
    }
}
