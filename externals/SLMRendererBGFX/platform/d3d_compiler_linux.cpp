#include "d3d_compiler.h"

// Linux has no HLSL compiler: Direct3D shaders are never made here.
const D3DCompiler* systemD3DCompiler()
{
    return nullptr;
}
