#pragma once
// How the tests start a render thread on OpenGL in a window of their own.

#include "platform/native_window.h"

#include <bgfx/bgfx.h>

// The record the render thread starts the layer with: OpenGL on `window`,
// a back buffer of that size, paced at the refresh rate.
inline bgfx::Init openGLOn(const NativeWindow& window, uint32_t width, uint32_t height)
{
    bgfx::Init init;
    init.type = bgfx::RendererType::OpenGL;
    init.platformData.ndt = nativeWindowDisplay();
    init.platformData.nwh = window.handle;
    init.resolution.width = width;
    init.resolution.height = height;
    init.resolution.reset = BGFX_RESET_VSYNC;
    return init;
}
