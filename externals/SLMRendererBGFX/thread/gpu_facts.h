#pragma once
// What the renderer tells about the graphics card and API: collected once on
// the render thread right after the graphics layer has started.

#include <bgfx/bgfx.h>

#include <string>

struct GpuFacts {
    std::string gpuName;
    std::string gpuVendor;
    std::string apiName;
    std::string apiVersionText;
    std::string driverVersion;
    float apiVersion = 0.0f;
};

// OpenGL: the context's vendor, renderer and version strings (the version
// also as the driver's); nothing for a layer of another type. Render thread.
GpuFacts collectGpuFacts(bgfx::RendererType::Enum type);
