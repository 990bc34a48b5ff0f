// Shader binaries as the run-time compiler writes them: header and uniform
// table, the GLSL code with its version line, and the Direct3D branch
// against a fake compiler (profiles, entry point, error text, container and
// tail).

#include "materials/shader_compiler.h"
#include "materials/uniform_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes first by value and appends second to it, so byte sequences chain with +.
Bytes operator+(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes text(const std::string& chars)
{
    return Bytes(chars.begin(), chars.end());
}

// Little-endian, low byte first.
Bytes u32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

std::vector<bgfx::UniformInfo> infos(const std::vector<UniformId>& ids)
{
    return collectUniformInfo(ids).infos;
}

// The request borrows source and uniforms, so both must outlive it. sourceSize counts the
// terminating zero.
ShaderCompileRequest request(char stage, const std::string& source, const std::vector<bgfx::UniformInfo>& uniforms,
                             int version)
{
    ShaderCompileRequest made;
    made.stage = stage;
    made.source = source.c_str();
    made.sourceSize = uint32_t(source.size() + 1);
    made.uniforms = uniforms.data();
    made.uniformCount = uint16_t(uniforms.size());
    made.version = version;
    return made;
}

TEST(ShaderBinary, HeaderAndUniformTable)
{
    const auto uniforms = infos({UniformId::datatex, UniformId::clrmat, UniformId::colortable, UniformId::gamma});
    const std::string source = "x";
    Bytes binary;
    std::string error;
    ASSERT_TRUE(writeShaderBinary(request('F', source, uniforms, 99), bgfx::RendererType::OpenGL, nullptr, binary,
                                  error));

    // The count is 3 because datatex is a sampler.
    const Bytes expected = Bytes{'F', 'S', 'H', 8} + u32(0) + u32(0) // magic, input and output hash
                           + Bytes{3, 0}                             // the sampler is not counted
                           + Bytes{6} + text("clrmat") + Bytes{4, 1, 0, 0, 4, 0, 0, 0} // mat4: offset 0, 4 registers
                           + Bytes{10} + text("colortable") + Bytes{2, 0x00, 64, 0, 0, 1, 0, 0} // 256 elements
                           + Bytes{5} + text("gamma") + Bytes{2, 1, 0x40, 0x10, 1, 0, 0, 0} // offset 64 + 4096
                           + u32(2) + Bytes{'x', 0};                                          // code, no tail
    EXPECT_EQ(binary, expected);
    EXPECT_EQ(error, "");
}

// With only samplers the table is empty, and the empty source still gives one code byte, its
// terminating zero.
TEST(ShaderBinary, OnlySamplersGiveAnEmptyTable)
{
    const auto uniforms = infos({UniformId::datatex, UniformId::ofuncdata0});
    Bytes binary;
    std::string error;
    ASSERT_TRUE(writeShaderBinary(request('V', "", uniforms, 99), bgfx::RendererType::OpenGL, nullptr, binary, error));
    EXPECT_EQ(binary, (Bytes{'V', 'S', 'H', 8} + u32(0) + u32(0) + Bytes{0, 0} + u32(1) + Bytes{0}));
}

TEST(ShaderBinary, GlslVersionLineAndCodeSize)
{
    const std::string source = "void main() {}";
    // Versions below 100 get no version line; from 100 up, the line is "#version N" ahead of the
    // source.
    const struct {
        bgfx::RendererType::Enum type;
        int version;
        std::string line;
    } cases[] = {
        {bgfx::RendererType::OpenGL, 0, ""},
        {bgfx::RendererType::OpenGL, 99, ""},
        {bgfx::RendererType::OpenGL, 100, "#version 100\n"},
        {bgfx::RendererType::OpenGL, 110, "#version 110\n"},
        {bgfx::RendererType::OpenGLES, 130, "#version 130\n"},
    };
    const Bytes head = Bytes{'F', 'S', 'H', 8} + u32(0) + u32(0) + Bytes{0, 0};
    for (const auto& each : cases) {
        Bytes binary;
        std::string error;
        ASSERT_TRUE(writeShaderBinary(request('F', source, {}, each.version), each.type, nullptr, binary, error));
        // For version 100 this is 13 bytes of line, 14 of source and 1 zero, so the code size is
        // 28.
        const Bytes code = text(each.line + source) + Bytes{0}; // the terminating zero counts
        EXPECT_EQ(binary, head + u32(uint32_t(code.size())) + code) << each.version;
    }
}

TEST(ShaderBinary, RenderersWithoutRunTimeShadersGetNone)
{
    // These renderers yield false and leave binary and error exactly as they were.
    for (auto type : {bgfx::RendererType::Vulkan, bgfx::RendererType::Metal, bgfx::RendererType::Noop}) {
        Bytes binary = {1, 2, 3};
        std::string error = "kept";
        EXPECT_FALSE(writeShaderBinary(request('F', "x", {}, 110), type, nullptr, binary, error)) << type;
        EXPECT_EQ(binary, Bytes({1, 2, 3}));
        EXPECT_EQ(error, "kept");
    }
}

// Records the last call and how many calls there were, then returns output. The members are
// mutable because compile is const.
class FakeD3DCompiler : public D3DCompiler {
public:
    D3DCompileOutput compile(const char* source, size_t size, const char* sourceName, const char* entryPoint,
                             const char* profile, uint32_t flags1, uint32_t flags2) const override
    {
        ++calls;
        seen = {std::string(source, size), sourceName, entryPoint, profile, flags1, flags2};
        return output;
    }

    struct Call {
        std::string source; // with every byte handed over
        std::string sourceName, entryPoint, profile;
        uint32_t flags1 = 0, flags2 = 0;
    };
    mutable Call seen;
    mutable int calls = 0;
    D3DCompileOutput output;
};

// "DXBC", checksum, version 1, total size, two chunks: "Aon9" empty, then
// "SHDR" with version word 0, its length in words and the padded code.
Bytes container(const Bytes& code)
{
    // Pads the code to a multiple of 4 bytes: 5 bytes of code become 8, so shader is 16 and the
    // total size is 48 + 8 + 16 = 72.
    Bytes padded = code;
    padded.resize((code.size() + 3) / 4 * 4, 0);
    const uint32_t shader = uint32_t(8 + padded.size());
    // A 32-byte header plus two chunk offsets puts the first chunk at 40. The empty Aon9 chunk
    // takes 8 bytes, so SHDR starts at 48.
    return text("DXBC") + Bytes(16, 0) + u32(1) + u32(48 + 8 + shader) + u32(2) + u32(40) + u32(48) + text("Aon9") +
           u32(0) + text("SHDR") + u32(shader) + u32(0) + u32(shader / 4) + padded;
}

TEST(ShaderBinary, Direct3DCompilesWithTheStagesProfile)
{
    const std::string source = "float4 main() : SV_Target { return 1; }";
    const bgfx::Attrib::Enum attributes[] = {bgfx::Attrib::Position, bgfx::Attrib::Color0, bgfx::Attrib::TexCoord0,
                                             bgfx::Attrib::TexCoord1};
    const struct {
        char stage;
        const char* profile;
    } cases[] = {{'V', "vs_5_0"}, {'F', "ps_5_0"}, {'C', "cs_5_0"}};
    for (const auto& each : cases) {
        FakeD3DCompiler compiler;
        compiler.output.succeeded = true;
        compiler.output.code = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5};
        compiler.output.errors = "warning X3206: dropped"; // warnings of a success are dropped
        ShaderCompileRequest made = request(each.stage, source, {}, 110);
        made.attributes = attributes;
        made.attributeCount = 4;
        made.constantBufferSize = 64;
        Bytes binary;
        std::string error;
        ASSERT_TRUE(writeShaderBinary(made, bgfx::RendererType::Direct3D11, &compiler, binary, error));

        // Because sourceSize counts the terminator, the compiler receives the source with its
        // trailing zero.
        EXPECT_EQ(compiler.seen.source, source + '\0');
        EXPECT_EQ(compiler.seen.sourceName, "\\");
        EXPECT_EQ(compiler.seen.entryPoint, "main");
        EXPECT_EQ(compiler.seen.profile, each.profile);
        EXPECT_EQ(compiler.seen.flags1, 0u);
        EXPECT_EQ(compiler.seen.flags2, 0u);
        const Bytes code = container(compiler.output.code);
        const Bytes head = Bytes{uint8_t(each.stage), 'S', 'H', 8} + u32(0) + u32(0) + Bytes{0, 0};
        const Bytes tail = Bytes{4, 0, 0, 1, 0, 2, 0, 3, 0} + Bytes{64, 0}; // attributes, constant buffer size
        // The code size is that of the whole container, and the tail follows the code.
        EXPECT_EQ(binary, head + u32(uint32_t(code.size())) + code + tail) << each.stage;
        EXPECT_EQ(error, "");
    }
}

TEST(ShaderBinary, Direct3DFailures)
{
    // Written as the compiler's error blob in the case that has one.
    const char* const message = "\\(1,8): error X3000: syntax error: unexpected token '{'\n";
    const struct {
        const char* name;
        bool compilerPresent;
        char stage;
        bool errorBlob;
        std::string error; // after the attempt, from "kept"
        int calls;
    } cases[] = {
        {"no compiler", false, 'F', false, "kept", 0},
        {"no profile for the stage", true, 'X', false, "kept", 0},
        {"error blob copied", true, 'F', true, message, 1},
        {"no error blob", true, 'F', false, "kept", 1},
    };
    for (const auto& each : cases) {
        FakeD3DCompiler compiler;
        if (each.errorBlob)
            compiler.output.errors = message;
        Bytes binary;
        std::string error = "kept";
        EXPECT_FALSE(writeShaderBinary(request(each.stage, "x", {}, 0), bgfx::RendererType::Direct3D12,
                                       each.compilerPresent ? &compiler : nullptr, binary, error))
            << each.name;
        EXPECT_EQ(error, each.error) << each.name;
        EXPECT_EQ(compiler.calls, each.calls) << each.name;
        // Every failure leaves binary empty.
        EXPECT_TRUE(binary.empty()) << each.name;
    }
}

TEST(ShaderBinary, ThisSystemHasNoDirect3DCompilerAndNoShadersWithoutARenderer)
{
    // No Direct3D compiler exists here. Without a renderer, compileShader returns an invalid
    // handle and leaves error empty.
    EXPECT_EQ(systemD3DCompiler(), nullptr);
    std::string error;
    EXPECT_FALSE(bgfx::isValid(compileShader(request('F', "void main() {}", {}, 110), error)));
    EXPECT_EQ(error, "");
}

} // namespace
