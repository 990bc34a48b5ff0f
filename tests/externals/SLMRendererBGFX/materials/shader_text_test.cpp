// Shader texts: the container's operations, the backend preambles by kind
// and version, and the two 28-byte vertex layouts.

#include "materials/backend_preamble.h"
#include "materials/shader_text.h"
#include "materials/vertex_declarations.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

namespace {

// Builds a text through append alone, so every case below starts from contents that only append
// has touched.
ShaderText textOf(const char* chars)
{
    ShaderText text;
    text.append(chars);
    return text;
}

TEST(ShaderText, NewTextHoldsOnlyItsZeroByte)
{
    // A new text already counts its terminating zero byte in size(), so size is 1 while view() is
    // empty.
    const ShaderText text;
    EXPECT_EQ(text.size(), 1u);
    EXPECT_EQ(text.data()[0], '\0');
    EXPECT_EQ(text.view(), "");
}

TEST(ShaderText, Operations)
{
    // Printf conversions passed as an argument and not as the format, so the formatted case shows
    // they are copied literally and not expanded.
    const char* const clientText = "%s%n%d";
    const struct {
        const char* name;
        std::function<bool(ShaderText&)> operation;
        bool result;
        std::string after; // from "abc"
    } cases[] = {
        {"append", [](ShaderText& t) { t.append("def"); return true; }, true, "abcdef"},
        {"append null", [](ShaderText& t) { t.append(nullptr); return true; }, true, "abc"},
        {"append text", [](ShaderText& t) { t.append(textOf("xy")); return true; }, true, "abcxy"},
        {"range", [](ShaderText& t) { return t.appendRange("hello", 1, 3); }, true, "abcell"},
        {"range to the end", [](ShaderText& t) { return t.appendRange("hello", 2, -1); }, true, "abcllo"},
        {"range cut at the source's end", [](ShaderText& t) { return t.appendRange("hello", 3, 10); }, true, "abclo"},
        {"range starting past the end", [](ShaderText& t) { return t.appendRange("hel", 5, -1); }, false, "abc"},
        {"range starting at the end", [](ShaderText& t) { return t.appendRange("hello", 5, 1); }, false, "abc"},
        {"range of length 0", [](ShaderText& t) { return t.appendRange("hello", 0, 0); }, false, "abc"},
        {"range with negative start", [](ShaderText& t) { return t.appendRange("hello", -1, 2); }, false, "abc"},
        {"range of null", [](ShaderText& t) { return t.appendRange(nullptr, 0, -1); }, false, "abc"},
        {"formatted", [](ShaderText& t) { return t.appendFormatted(16, "%d-%s", 42, "x"); }, true, "abc42-x"},
        {"formatted, cut at the maximum",
         [](ShaderText& t) { return t.appendFormatted(4, "%s", "123456789"); }, true, "abc1234"},
        {"formatted client text stays literal",
         [&](ShaderText& t) { return t.appendFormatted(16, "%s", clientText); }, true, "abc%s%n%d"},
        {"formatting error", [](ShaderText& t) { return t.appendFormatted(16, "%ls", L"\x110000"); }, false, "abc"},
    };
    // Each case starts again from "abc" and then checks the returned flag, the contents, a size of
    // one more than the length, and that the last byte is zero. The terminator must therefore
    // survive failed calls too. For example, appendRange("hello", 1, 3) takes three characters
    // from index 1, "ell", giving "abcell" and a size of 7.
    for (const auto& each : cases) {
        ShaderText text = textOf("abc");
        EXPECT_EQ(each.operation(text), each.result) << each.name;
        EXPECT_EQ(text.view(), each.after) << each.name;
        // Unlike the case after it, this catches a size that drifts from the contents.
        EXPECT_EQ(text.size(), each.after.size() + 1) << each.name;
        EXPECT_EQ(text.data()[text.size() - 1], '\0') << each.name;
    }
}

TEST(ShaderText, ConcatenationAndClear)
{
    ShaderText first = textOf("ab");
    const ShaderText second = textOf("cd");
    // Joining builds a new text and leaves the operand untouched. Its size of 5 is four characters
    // plus one zero byte, not the two terminators of the operands.
    const ShaderText joined = first + second;
    EXPECT_EQ(joined.view(), "abcd");
    EXPECT_EQ(joined.size(), 5u);
    EXPECT_EQ(first.view(), "ab");
    // Clearing returns the text to the one-byte state of a new text, and joining that with another
    // text gives just the other text.
    first.clear();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ((first + second).view(), "cd");
}

// The cases show how kind and version choose a preamble. Kinds 0 and 1 get the HLSL lines. Kind 2
// with version 100 or 110 gets the GLSL 110 lines, while version 120, or kind 3 at 130, gets the
// 130 lines. Kinds 4 and -1 get nothing. A requested bottom-left origin always comes first.
TEST(BackendPreamble, ByKindAndVersion)
{
    const std::string hlsl = "#define vec2 float2\n#define vec3 float3\n";
    const std::string glsl110 = "#define VERSION 110\n#define var_in varying\n#define var_out varying\n\n#define int2";
    const std::string glsl130 =
        "#define VERSION 130\n#define attribute in\n#define var_in in\n#define var_out out\n\n#define int2";
    const std::string bottomLeft = "#define BOTTOM_LEFT 1\n\n";
    const struct {
        int kind;
        int version;
        bool originBottomLeft;
        std::string start;
    } cases[] = {
        {0, 0, false, hlsl},
        {1, 0, false, hlsl},
        {1, 0, true, bottomLeft + hlsl},
        {2, 100, false, glsl110},
        {2, 110, false, glsl110},
        {2, 120, false, glsl130},
        {3, 130, false, glsl130},
        {2, 110, true, bottomLeft + glsl110},
        {4, 130, false, ""},
        {4, 130, true, bottomLeft},
        {-1, 110, false, ""},
    };
    for (const auto& each : cases) {
        // Starts from existing text so the test also proves the preamble is appended and does not
        // replace what is there.
        ShaderText text = textOf("// defines\n");
        appendBackendPreamble(each.kind, each.version, each.originBottomLeft, text);
        // Skips the 11 characters of "// defines\n" so that only the appended part is compared.
        const std::string appended(text.view().substr(11));
        EXPECT_EQ(appended.substr(0, each.start.size()), each.start) << each.kind << " " << each.version;
        // Only the empty and bottom-left-only results are checked in full. The other cases are
        // checked as prefixes, because those preambles continue past the expected start.
        if (each.start.empty() || each.start == bottomLeft) {
            EXPECT_EQ(appended, each.start) << each.kind;
        }
    }
}

TEST(BackendPreamble, TheHlslSamplerAndTheGlslHelpers)
{
    ShaderText hlsl, glsl;
    appendBackendPreamble(0, 0, false, hlsl);
    appendBackendPreamble(2, 130, false, glsl);
    EXPECT_NE(hlsl.view().find("SamplerState DataSampler { Filter = D3D11_FILTER_MIN_MAG_MIP_POINT; AddressU = Clamp; "
                               "AddressV = Clamp; };\n"),
              std::string::npos);
    // The HLSL text gets GLSL-named helpers and maps flat to nointerpolation, so shared shader
    // bodies can use one vocabulary.
    for (const char* helper : {"vec4 mod_glsl(vec4 x, float y)", "float4 proj(float4x4 m, float2 pos)",
                               "float4 sample_data(Texture2D tex, float2 uv)", "#define flat nointerpolation\n"})
        EXPECT_NE(hlsl.view().find(helper), std::string::npos) << helper;
    // The GLSL text goes the other way, defining mul and the other helpers and mapping mod_glsl to
    // the built-in mod.
    for (const char* helper : {"vec4 mul(vec4 v, mat4 m)", "vec4 pow1(vec4 v, float p)", "vec4 proj(mat4 m, vec2 pos)",
                               "vec4 sample_data(sampler2D tex, vec2 uv)", "#define mod_glsl mod\n"})
        EXPECT_NE(glsl.view().find(helper), std::string::npos) << helper;
}

TEST(BackendPreamble, NoRendererMeansNoBottomLeftLine)
{
    ShaderText text;
    // The overload without an origin flag writes no BOTTOM_LEFT line. The text starts directly
    // with the 20 characters of the VERSION line.
    appendBackendPreamble(2, 110, text);
    EXPECT_EQ(text.view().substr(0, 20), "#define VERSION 110\n");
}

TEST(VertexLayouts, TwentyEightBytesWithTheAttributesInPlace)
{
    using A = bgfx::Attrib;
    using T = bgfx::AttribType;
    const bgfx::VertexLayout& slm = SLMVertexDeclaration::layout();
    const bgfx::VertexLayout& deferred = DeferredVertexDeclaration::layout();
    const struct {
        const bgfx::VertexLayout* layout;
        A::Enum attribute;
        uint8_t num;
        T::Enum type;
        bool normalized;
        uint16_t offset;
        size_t memberOffset;
    } cases[] = {
        {&slm, A::Position, 2, T::Float, false, 0, offsetof(SLMVertexDeclaration, x)},
        {&slm, A::Color0, 4, T::Uint8, true, 8, offsetof(SLMVertexDeclaration, color)},
        {&slm, A::TexCoord0, 2, T::Float, false, 12, offsetof(SLMVertexDeclaration, u)},
        {&slm, A::TexCoord1, 2, T::Float, false, 20, offsetof(SLMVertexDeclaration, screenX)},
        {&deferred, A::Position, 2, T::Float, false, 0, offsetof(DeferredVertexDeclaration, x)},
        {&deferred, A::TexCoord0, 2, T::Float, false, 8, offsetof(DeferredVertexDeclaration, u)},
        {&deferred, A::TexCoord1, 2, T::Float, false, 16, offsetof(DeferredVertexDeclaration, screenX)},
        {&deferred, A::TexCoord2, 2, T::Int16, false, 24, offsetof(DeferredVertexDeclaration, index)},
    };
    // For each attribute, bgfx's element is compared against the struct's offsetof. A reordered
    // member or layout entry then fails here rather than corrupting vertices on the GPU.
    for (const auto& each : cases) {
        const auto& element = each.layout->element(each.attribute);
        EXPECT_EQ(element.num, each.num) << each.attribute;
        EXPECT_EQ(element.type, each.type) << each.attribute;
        EXPECT_EQ(element.normalized, each.normalized) << each.attribute;
        EXPECT_EQ(element.offset, each.offset) << each.attribute;
        EXPECT_EQ(each.memberOffset, each.offset) << each.attribute;
    }
    // Each layout must hold only its own attributes: TexCoord2 belongs only to the deferred layout
    // and Color0 only to the SLM layout.
    EXPECT_FALSE(slm.has(A::TexCoord2));
    EXPECT_FALSE(deferred.has(A::Color0));
    // The deferred index is two Int16 values that must reach the shader as integers. Without
    // asInt, bgfx would hand them over converted.
    EXPECT_TRUE(deferred.element(A::TexCoord2).asInt);
    // Worked out from the offsets: SLM is 8 for position, 4 for colour, then 8 and 8 for the two
    // coordinates, making 28. Deferred is 8, 8 and 8, then 4 for the Int16 pair, also 28.
    EXPECT_EQ(slm.getStride(), 28);
    EXPECT_EQ(deferred.getStride(), 28);
    EXPECT_EQ(sizeof(SLMVertexDeclaration), 28u);
    EXPECT_EQ(sizeof(DeferredVertexDeclaration), 28u);
}

} // namespace
