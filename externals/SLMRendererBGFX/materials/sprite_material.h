#pragma once
// A material whose program comes from three generated texts: the defines
// (feature lines and the backend preamble), put in front of the vertex text
// and of the fragment text when each is compiled.

#include "material.h"
#include "shader_text.h"
#include "uniform_table.h"

#include <bgfx/bgfx.h>

#include <vector>

class SLMDataBGFX;
class SpriteSLMBase;

class SpriteMaterial : public Material {
public:
    using Material::Material;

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

    int shaderVersion = -1;
    std::vector<bgfx::Attrib::Enum> attributes; // Direct3D only
    ShaderText definesText;
    ShaderText vertexText;
    ShaderText fragmentText;
    std::vector<UniformId> vertexUniforms;   // in declaration order
    std::vector<UniformId> fragmentUniforms; // in declaration order

private:
    int generate(int kind, const SLMCustomShader* customShader);
    int compileAndLink();
    int failed(int result, const char* stage, const std::string& message);
};
