/*
 * Builds a bgfx shader binary in memory and turns it into a shader. writeHead writes the stage
 * byte, the 'S','H' magic, the format version, two zero hashes and a uniform table without
 * samplers, and leaves a zero size field. The renderer's code writer then appends either a DXBC
 * container from the Direct3D compiler or the GLSL text, and the size field is patched with the
 * code's byte length. Direct3D binaries then end with the attribute list and the constant buffer
 * size. compileShader passes the system compiler only to Direct3D renderers and hands bgfx a copy
 * of the bytes.
 */
#include "shader_compiler.h"

#include "byte_writer.h"
#include "dxbc_container.h"

#include <cstdio>
#include <cstring>

namespace {

// The version byte written right after the 'S','H' magic.
constexpr uint8_t kFormatVersion = 8;

// A register is one vec4 of 16 bytes, so Mat3 takes 3 and Mat4 takes 4. Any other type counts 0
// and takes no room in the offsets.
uint16_t registersPerElement(bgfx::UniformType::Enum type)
{
    switch (type) {
    case bgfx::UniformType::Vec4:
        return 1;
    case bgfx::UniformType::Mat3:
        return 3;
    case bgfx::UniformType::Mat4:
        return 4;
    default:
        return 0;
    }
}

// Header and uniform table; returns where the code size goes (written as 0).
size_t writeHead(ByteWriter& out, const ShaderCompileRequest& request)
{
    out.u8(uint8_t(request.stage));
    out.u8('S');
    out.u8('H');
    out.u8(kFormatVersion);
    out.u32(0); // input hash
    out.u32(0); // output hash

    // The count must skip samplers exactly as the entry loop below does, or the table's count and
    // its entries disagree.
    uint16_t count = 0;
    for (uint16_t i = 0; i < request.uniformCount; ++i)
        count += request.uniforms[i].type != bgfx::UniformType::Sampler;
    out.u16(count);

    uint16_t offset = 0;
    for (uint16_t i = 0; i < request.uniformCount; ++i) {
        const bgfx::UniformInfo& uniform = request.uniforms[i];
        if (uniform.type == bgfx::UniformType::Sampler)
            continue;
        // strnlen stops at sizeof name - 1, so a name without a terminating zero is never read
        // past its array.
        const size_t nameLength = strnlen(uniform.name, sizeof uniform.name - 1);
        const uint16_t registers = uint16_t(registersPerElement(uniform.type) * uniform.num);
        out.u8(uint8_t(nameLength));
        out.bytes(uniform.name, nameLength);
        out.u8(uint8_t(uniform.type));
        out.u8(uint8_t(uniform.num));
        out.u16(offset);
        out.u16(registers);
        out.u16(0); // texture info
        // Offsets run in bytes, 16 per register. For example, a Vec4 lands at 0, a Mat4 that
        // follows it at 16, and the next uniform at 16 + 4 × 16 = 80.
        offset = uint16_t(offset + 16 * registers);
    }

    // The size field's position is handed back so the caller can patch it once the code length is
    // known. The code starts right after these four bytes.
    const size_t sizeField = out.position();
    out.u32(0);
    return sizeField;
}

const char* direct3DProfile(char stage)
{
    switch (stage) {
    case 'V':
        return "vs_5_0";
    case 'F':
        return "ps_5_0";
    case 'C':
        return "cs_5_0";
    default:
        return nullptr;
    }
}

bool writeDirect3DCode(ByteWriter& out, const ShaderCompileRequest& request, const D3DCompiler* compiler,
                       std::string& errorText)
{
    const char* profile = direct3DProfile(request.stage);
    // A missing compiler or an unknown stage returns false without touching errorText.
    if (!compiler || !profile)
        return false;
    D3DCompileOutput compiled =
        compiler->compile(request.source, request.sourceSize, "\\", "main", profile, 0, 0);
    if (!compiled.succeeded) {
        if (compiled.errors)
            errorText = *compiled.errors;
        return false;
    }
    writeDxbcContainer(out, compiled.code);
    return true;
}

void writeDirect3DTail(ByteWriter& out, const ShaderCompileRequest& request)
{
    // Only Direct3D binaries carry this tail after the code: a count byte, each attribute as a
    // u16, then the constant buffer size.
    out.u8(request.attributeCount);
    for (uint8_t i = 0; i < request.attributeCount; ++i)
        out.u16(uint16_t(request.attributes[i]));
    out.u16(request.constantBufferSize);
}

void writeGlslCode(ByteWriter& out, const ShaderCompileRequest& request)
{
    // A version below 100 writes no "#version" line. "#version " followed by an int always fits
    // the 32 characters.
    if (request.version >= 100) {
        char line[32];
        const int length = std::snprintf(line, sizeof line, "#version %i\n", request.version);
        out.bytes(line, size_t(length));
    }
    // sourceSize counts the terminating zero, so the zero goes into the binary as well.
    out.bytes(request.source, request.sourceSize);
}

} // namespace

bool writeShaderBinary(const ShaderCompileRequest& request, bgfx::RendererType::Enum rendererType,
                       const D3DCompiler* compiler, std::vector<uint8_t>& binary, std::string& errorText)
{
    ByteWriter out;
    const size_t sizeField = writeHead(out, request);
    const size_t codeStart = out.position();
    switch (rendererType) {
    case bgfx::RendererType::Direct3D11:
    case bgfx::RendererType::Direct3D12:
        if (!writeDirect3DCode(out, request, compiler, errorText))
            return false;
        // The size is patched before the tail is written, so it counts only the DXBC bytes.
        out.patchU32(sizeField, uint32_t(out.position() - codeStart));
        writeDirect3DTail(out, request);
        break;
    case bgfx::RendererType::OpenGL:
    case bgfx::RendererType::OpenGLES:
        writeGlslCode(out, request);
        out.patchU32(sizeField, uint32_t(out.position() - codeStart));
        break;
    // Any other renderer fails and leaves `binary` as it was.
    default:
        return false;
    }
    // `binary` is assigned only on success.
    binary = out.data();
    return true;
}

bgfx::ShaderHandle compileShader(const ShaderCompileRequest& request, std::string& errorText)
{
    const bgfx::RendererType::Enum type = bgfx::getCaps()->rendererType;
    const bool direct3D = type == bgfx::RendererType::Direct3D11 || type == bgfx::RendererType::Direct3D12;
    std::vector<uint8_t> binary;
    if (!writeShaderBinary(request, type, direct3D ? systemD3DCompiler() : nullptr, binary, errorText))
        return BGFX_INVALID_HANDLE;
    // bgfx::copy gives bgfx its own copy of the bytes, so the local vector can go away on return.
    return bgfx::createShader(bgfx::copy(binary.data(), uint32_t(binary.size())), &errorText);
}
