#pragma once
// A material whose program comes from three generated texts: the defines
// (feature lines and the backend preamble), put in front of the vertex text
// and of the fragment text when each is compiled.

#include "lean_forms.h"
#include "material.h"
#include "shader_text.h"
#include "uniform_table.h"

#include <bgfx/bgfx.h>

#include <map>
#include <vector>

class SLMDataBGFX;
class SpriteSLMBase;

class SpriteMaterial : public Material {
public:
    using Material::Material;
    ~SpriteMaterial() override;

    // A BuildResult. Failures are logged ("Failed to build material ...",
    // and the stage's message with debug logging on); nothing is thrown.
    int build(int kind, const SLMCustomShader* customShader) override;

    // The generators append to empty texts and lists; false fails the build.
    // generateDefines sets the shader version.
    virtual bool generateDefines(int kind, ShaderText& text, int& version) = 0;
    virtual bool generateVertex(int kind, int version, ShaderText& text, std::vector<UniformId>& uniforms,
                                std::vector<bgfx::Attrib::Enum>& attributes) = 0;
    virtual bool generateFragment(int kind, const SLMCustomShader* customShader, int version, ShaderText& text,
                                  std::vector<UniformId>& uniforms) = 0;
    // Sets textures and uniforms for the sprite (and its handle, if any)
    // and submits.
    virtual bool draw(const MaterialRenderState& renderState, SpriteSLMBase& sprite, SLMDataBGFX* handle) = 0;
    // Whether a draw of the sprite (with the handle) writes every pixel of
    // its content, on every channel, so that a clear before it shows nowhere.
    virtual bool coversContent(const SpriteSLMBase& sprite, const SLMDataBGFX* handle) const;

    int shaderVersion = -1;
    std::vector<bgfx::Attrib::Enum> attributes; // Direct3D only
    ShaderText definesText;
    ShaderText vertexText;
    ShaderText fragmentText;
    std::vector<UniformId> vertexUniforms;   // in declaration order
    std::vector<UniformId> fragmentUniforms; // in declaration order

    // Off, every draw uses the full program (tests compare the two).
    bool leanForms = true;

protected:
    // The fragment text of a lean form; empty when the form has none.
    virtual ShaderText leanFragment(LeanForm form) const;
    // Makes the next submit use the program of `form` (0: the full one),
    // compiled on first use; a form that does not compile stays unused.
    void useLeanForm(LeanForm form);

private:
    int generate(int kind, const SLMCustomShader* customShader);
    int compileAndLink();
    // Compiles the defines, the vertex text and `fragment`; a BuildResult.
    int compileProgram(const ShaderText& fragment, bgfx::ProgramHandle& made, std::string& error);
    void dropLeanPrograms();

    std::map<LeanForm, bgfx::ProgramHandle> leanPrograms_;
    int failed(int result, const char* stage, const std::string& message);
};
