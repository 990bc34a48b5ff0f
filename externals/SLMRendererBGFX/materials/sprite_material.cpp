#include "sprite_material.h"

#include "backend_preamble.h"
#include "process/support/log.h"
#include "shader_compiler.h"

namespace {

bgfx::ShaderHandle compileStage(char stage, const ShaderText& source, const UniformInfoList& uniforms,
                                int version, const std::vector<bgfx::Attrib::Enum>& attributes,
                                std::string& errorText)
{
    ShaderCompileRequest request;
    request.stage = stage;
    request.source = source.data();
    request.sourceSize = source.size();
    request.uniforms = uniforms.infos.data();
    request.uniformCount = uint16_t(uniforms.infos.size());
    request.version = version;
    request.attributes = attributes.data();
    request.attributeCount = uint8_t(attributes.size());
    request.constantBufferSize = uniforms.constantBufferSize;
    return compileShader(request, errorText);
}

} // namespace

int SpriteMaterial::build(int kind, const SLMCustomShader* customShader)
{
    errorText.clear();
    if (kind == -1)
        return NoRendererKind;
    const int generated = generate(kind, customShader);
    return generated != Built ? generated : compileAndLink();
}

int SpriteMaterial::generate(int kind, const SLMCustomShader* customShader)
{
    shaderVersion = 0;
    attributes.clear();
    definesText.clear();
    vertexText.clear();
    fragmentText.clear();
    vertexUniforms.clear();
    fragmentUniforms.clear();

    if (!generateDefines(kind, definesText, shaderVersion))
        return failed(DefinesNotGenerated, "Generate Defines: ", errorText);
    if (!generateVertex(kind, shaderVersion, vertexText, vertexUniforms, attributes))
        return failed(VertexNotGenerated, "Generate Vertex: ", errorText);
    if (isDirect3DKind(kind) && attributes.empty())
        return failed(VertexNotGenerated, "Generate Vertex: ", "No DXBC data.");
    if (!generateFragment(kind, customShader, shaderVersion, fragmentText, fragmentUniforms))
        return failed(FragmentNotGenerated, "Generate Fragment: ", errorText);
    return Built;
}

int SpriteMaterial::compileAndLink()
{
    const UniformInfoList vertexInfo = collectUniformInfo(vertexUniforms);
    const UniformInfoList fragmentInfo = collectUniformInfo(fragmentUniforms);

    const bgfx::ShaderHandle vertex =
        compileStage('V', definesText + vertexText, vertexInfo, shaderVersion, attributes, errorText);
    if (!bgfx::isValid(vertex) || !errorText.empty()) {
        if (bgfx::isValid(vertex))
            bgfx::destroy(vertex);
        return failed(VertexNotCompiled, "Vertex: ", errorText);
    }

    const bgfx::ShaderHandle fragment =
        compileStage('F', definesText + fragmentText, fragmentInfo, shaderVersion, {}, errorText);
    if (!bgfx::isValid(fragment) || !errorText.empty()) {
        bgfx::destroy(vertex);
        if (bgfx::isValid(fragment))
            bgfx::destroy(fragment);
        return failed(FragmentNotCompiled, "Fragment: ", errorText);
    }

    program = bgfx::createProgram(vertex, fragment, true, &errorText);
    if (!bgfx::isValid(program) || !errorText.empty()) {
        // A program that exists owns its shaders; destroying them as well
        // would release shaders that other programs share.
        if (bgfx::isValid(program)) {
            bgfx::destroy(program);
        } else {
            bgfx::destroy(vertex);
            bgfx::destroy(fragment);
        }
        program = BGFX_INVALID_HANDLE;
        return failed(NotLinked, "Linker: ", errorText);
    }
    return Built;
}

int SpriteMaterial::failed(int result, const char* stage, const std::string& message)
{
    log_entry(log_level::error)
        .append(L"Failed to build material ")
        .append(name)
        .append(L" - version: ")
        .append(shaderVersion);
    log_debug(log_level::error, stage, message);
    return result;
}
