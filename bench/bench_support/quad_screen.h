#pragma once
// A window of the simulated SLM's size with the rendering layer started on
// it, paced at its refresh rate, and a plain textured quad over the whole
// window: the reference that frames of the SLM image are measured against,
// drawn through the same present path. Drawn through an RGBA32F image, the
// quad goes into that image first and the image into the window, as the two
// full-screen passes of an SLM frame at the default deferred mode do, with
// the plain shader in both: the least such a frame can cost.

#include <bgfx/bgfx.h>

#include <cstdint>

struct _XDisplay;

class QuadScreen {
public:
    QuadScreen(uint16_t width, uint16_t height, uint32_t refreshRate, bool throughFloatImage = false);
    ~QuadScreen();
    QuadScreen(const QuadScreen&) = delete;
    QuadScreen& operator=(const QuadScreen&) = delete;

    // False when the window or the rendering layer did not start.
    bool ok() const { return started_; }
    // Pacing at the refresh rate on or off.
    void pace(bool on);
    // Draws the quad and hands the frame over.
    void drawFrame();
    // Frames back to back; the wall seconds they took.
    double run(int frames);

private:
    void drawQuad(bgfx::ViewId view, bgfx::TextureHandle texture);

    uint16_t width_, height_;
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    bool started_ = false;
    bgfx::VertexLayout layout_;
    bgfx::ProgramHandle program_ BGFX_INVALID_HANDLE;
    bgfx::UniformHandle sampler_ BGFX_INVALID_HANDLE;
    // Two images in turn, so that no frame repeats the last one.
    bgfx::TextureHandle textures_[2] = {BGFX_INVALID_HANDLE, BGFX_INVALID_HANDLE};
    uint32_t frame_ = 0;
    bgfx::FrameBufferHandle floatImage_ BGFX_INVALID_HANDLE;
};
