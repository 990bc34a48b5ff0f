#pragma once
// Run-time shader compilation: a generated shader text becomes a shader
// binary (header, uniform table, code and, for Direct3D, the attribute list
// and the constant buffer size) and then a shader of the rendering layer.
// Render thread only.

#include "platform/d3d_compiler.h"

#include <bgfx/bgfx.h>

#include <cstdint>
#include <string>
#include <vector>

struct ShaderCompileRequest {
    char stage = 'V';             // 'V' vertex, 'F' fragment, 'C' compute
    const char* source = nullptr; // the text ...
    uint32_t sourceSize = 0;      // ... counted with its terminating zero
    // Samplers are left out of the binary's table: they bind by texture stage.
    // The register offsets assume the uniforms lie in the constant buffer in
    // list order, so the list follows the declaration order of the text.
    const bgfx::UniformInfo* uniforms = nullptr;
    uint16_t uniformCount = 0;
    int version = 0; // GLSL version; below 100 no "#version" line
    // Direct3D only:
    const bgfx::Attrib::Enum* attributes = nullptr;
    uint8_t attributeCount = 0;
    uint16_t constantBufferSize = 0;
};

// The binary for a renderer type. False when none can be made: a renderer
// without run-time shaders, a Direct3D compiler that is missing (the error
// text is left alone) or that failed (its error blob becomes the error text).
bool writeShaderBinary(const ShaderCompileRequest& request, bgfx::RendererType::Enum rendererType,
                       const D3DCompiler* compiler, std::vector<uint8_t>& binary, std::string& errorText);

// The shader for the running renderer; invalid when none was made. A text
// that does not compile leaves the compiler's log in the error text.
bgfx::ShaderHandle compileShader(const ShaderCompileRequest& request, std::string& errorText);
