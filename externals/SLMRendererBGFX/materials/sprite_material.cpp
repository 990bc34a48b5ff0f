/*
 * Builds a sprite material's program in two phases. generate fills the defines, vertex and
 * fragment texts, their uniform lists and the attributes through the generate* hooks.
 * compileAndLink then compiles each stage with the defines in front and links the two. Each
 * failure is logged through failed and returned as its result code. Lean forms are variant
 * programs that reuse the vertex text with another fragment. Each is compiled on its first use and
 * cached until the next build or the destructor.
 */
#include "sprite_material.h"

#include "backend_preamble.h"
#include "process/support/log.h"
#include "shader_compiler.h"

namespace {

// The request points into `source`, `uniforms` and `attributes`, which outlive the compileShader
// call. sourceSize counts the zero.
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
    // compileProgram treats any non-empty error text as a failure, so the text must start empty.
    errorText.clear();
    dropLeanPrograms(); // made from the texts about to be replaced
    destroyProgram();
    // A kind of -1 fails only after the old programs are gone.
    if (kind == -1)
        return NoRendererKind;
    const int generated = generate(kind, customShader);
    return generated != Built ? generated : compileAndLink();
}

int SpriteMaterial::generate(int kind, const SLMCustomShader* customShader)
{
    // Everything is reset first, so a failing generator leaves nothing of the previous texts.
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
    // Direct3D needs the attribute list in the binary's tail, so an empty list fails here.
    if (isDirect3DKind(kind) && attributes.empty())
        return failed(VertexNotGenerated, "Generate Vertex: ", "No DXBC data.");
    if (!generateFragment(kind, customShader, shaderVersion, fragmentText, fragmentUniforms))
        return failed(FragmentNotGenerated, "Generate Fragment: ", errorText);
    return Built;
}

int SpriteMaterial::compileAndLink()
{
    const int result = compileProgram(fragmentText, program, errorText);
    if (result == VertexNotCompiled)
        return failed(result, "Vertex: ", errorText);
    if (result == FragmentNotCompiled)
        return failed(result, "Fragment: ", errorText);
    if (result == NotLinked)
        return failed(result, "Linker: ", errorText);
    return result;
}

int SpriteMaterial::compileProgram(const ShaderText& fragmentSource, bgfx::ProgramHandle& made, std::string& error)
{
    const UniformInfoList vertexInfo = collectUniformInfo(vertexUniforms);
    const UniformInfoList fragmentInfo = collectUniformInfo(fragmentUniforms);

    // The joined temporary lives until compileStage returns, so the request's pointer into it
    // stays valid while compiling.
    const bgfx::ShaderHandle vertex =
        compileStage('V', definesText + vertexText, vertexInfo, shaderVersion, attributes, error);
    // A valid shader that came with error text is destroyed and counts as failed.
    if (!bgfx::isValid(vertex) || !error.empty()) {
        if (bgfx::isValid(vertex))
            bgfx::destroy(vertex);
        return VertexNotCompiled;
    }

    const bgfx::ShaderHandle fragment =
        compileStage('F', definesText + fragmentSource, fragmentInfo, shaderVersion, {}, error);
    if (!bgfx::isValid(fragment) || !error.empty()) {
        bgfx::destroy(vertex);
        if (bgfx::isValid(fragment))
            bgfx::destroy(fragment);
        return FragmentNotCompiled;
    }

    // With true, the program takes ownership of the two shaders and destroys them with it.
    made = bgfx::createProgram(vertex, fragment, true, &error);
    if (!bgfx::isValid(made) || !error.empty()) {
        // A program that exists owns its shaders; destroying them as well
        // would release shaders that other programs share.
        if (bgfx::isValid(made)) {
            bgfx::destroy(made);
        } else {
            bgfx::destroy(vertex);
            bgfx::destroy(fragment);
        }
        made = BGFX_INVALID_HANDLE;
        return NotLinked;
    }
    return Built;
}

SpriteMaterial::~SpriteMaterial()
{
    dropLeanPrograms();
}

void SpriteMaterial::dropLeanPrograms()
{
    // Invalid entries mark forms that failed to compile, so they have nothing to destroy.
    for (const auto& [form, made] : leanPrograms_)
        if (bgfx::isValid(made))
            bgfx::destroy(made);
    leanPrograms_.clear();
    // Cleared so no destroyed handle stays selected.
    leanProgram = BGFX_INVALID_HANDLE;
}

bool SpriteMaterial::coversContent(const SpriteSLMBase&, const SLMDataBGFX*) const
{
    // The base material never claims to cover a sprite's content.
    return false;
}

ShaderText SpriteMaterial::leanFragment(LeanForm) const
{
    // The default empty text has size 1, so useLeanForm compiles nothing for it.
    return ShaderText();
}

void SpriteMaterial::useLeanForm(LeanForm form)
{
    leanProgram = BGFX_INVALID_HANDLE;
    // Form 0, a material without lean forms, or a missing full program selects no lean program,
    // and the full program serves.
    if (form == 0 || !leanForms || !bgfx::isValid(program))
        return;
    auto found = leanPrograms_.find(form);
    if (found == leanPrograms_.end()) {
        bgfx::ProgramHandle made BGFX_INVALID_HANDLE;
        const ShaderText fragment = leanFragment(form);
        std::string error;
        if (fragment.size() > 1)
            compileProgram(fragment, made, error); // stays invalid when it fails: the full program serves
        // Failures are cached as invalid handles, so a failing form is not compiled again on every
        // call.
        found = leanPrograms_.emplace(form, made).first;
    }
    leanProgram = found->second;
}

int SpriteMaterial::failed(int result, const char* stage, const std::string& message)
{
    // The log entry names the material and its shader version. The stage and message follow as a
    // separate entry.
    log_entry(log_level::error)
        .append(L"Failed to build material ")
        .append(name)
        .append(L" - version: ")
        .append(shaderVersion);
    log_debug(log_level::error, stage, message);
    return result;
}
