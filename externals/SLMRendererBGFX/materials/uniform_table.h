#pragma once
// The uniforms every material draws from. Each has one declaration; its
// handle is created on first use, by any thread (only the render thread asks
// in practice), and destroyed by destroyUniforms when the render thread ends,
// after which a second renderer in the same process creates it again.

#include <bgfx/bgfx.h>

#include <cstdint>
#include <vector>

enum class UniformId {
    datatex,
    slmdata,
    slm_index,
    colortable,
    clrmat,
    phwrap,
    gamma,
    cyclicShift,
    transform,
    beamdata,
    zernike,
    slmsize,
    ofuncclrmat,
    ofuncweights,
    ofunctrans,
    ofuncdata0,
    ofuncdata1,
    ofuncdata2,
    ofuncdata3,
    u_proj, // the layer's own projection: declared, never created here
    Count
};

struct UniformDecl {
    bgfx::UniformInfo info;
    uint32_t samplerFlags; // samplers only: 0x56A, clamp with point filtering
};

const UniformDecl& uniformDecl(UniformId id);

// Invalid for u_proj, and while the layer cannot create it (not running).
bgfx::UniformHandle uniformHandle(UniformId id);

// Destroys the handles created so far; the next use creates them again.
void destroyUniforms();

// The uniform table of a shader binary, in list order, and the constant
// buffer it describes: 16 bytes per vec4 element, 64 per mat4 element,
// nothing for samplers, rounded up to whole 16 bytes.
struct UniformInfoList {
    std::vector<bgfx::UniformInfo> infos;
    uint16_t constantBufferSize = 0;
};
UniformInfoList collectUniformInfo(const std::vector<UniformId>& uniforms);
