#pragma once
// A material: a shader program generated for one combination of features,
// with the vertex data of what it draws. Render thread only, apart from the
// build state, which MaterialMap guards for other threads.

#include "material_key.h"

#include <bgfx/bgfx.h>

#include <cstdint>
#include <string>

struct SLMCustomShader;

// Where a material draws: the view to submit to and the layer's state word.
struct MaterialRenderState {
    bgfx::ViewId view = 0;
    uint64_t state = 0;
};

class Material {
public:
    enum BuildResult : int {
        NotBuilt = -1,
        Built = 0,
        NoRendererKind = 1,
        DefinesNotGenerated = 2,
        VertexNotGenerated = 3, // also a Direct3D vertex text without attributes
        FragmentNotGenerated = 4,
        VertexNotCompiled = 5,
        FragmentNotCompiled = 6,
        NotLinked = 7,
    };

    Material(MaterialKey key, std::string name);
    // Destroys the program.
    virtual ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Generates, compiles and links the program for a renderer kind (see
    // backend_preamble.h); customShader may be null.
    virtual int build(int kind, const SLMCustomShader* customShader) = 0;
    // Draws the vertex and index buffers with the lean program when the
    // draw chose one, else with the program.
    virtual bool submit(const MaterialRenderState& renderState);

    MaterialKey key;
    std::string name;
    bool needsBuild = true;
    int buildResult = NotBuilt;
    std::string errorText; // the last compiler or linker message
    bgfx::VertexBufferHandle vertexBuffer BGFX_INVALID_HANDLE;
    bgfx::IndexBufferHandle indexBuffer BGFX_INVALID_HANDLE;
    // Owned: destroyed with the material, and before a build makes a new one.
    bgfx::ProgramHandle program BGFX_INVALID_HANDLE;
    // A program of a lean form (lean_forms.h) that gives this draw's pixels
    // with less work; invalid for the full program.
    bgfx::ProgramHandle leanProgram BGFX_INVALID_HANDLE;

protected:
    void destroyProgram();
};
