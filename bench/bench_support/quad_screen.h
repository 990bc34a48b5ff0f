#pragma once
// A window of the simulated SLM's size with the rendering layer started on
// it, paced at its refresh rate, and a plain textured quad over the whole
// window: the reference that frames of the SLM image are measured against,
// drawn through the same present path.

#include <bgfx/bgfx.h>

#include <cstdint>

struct _XDisplay;

class QuadScreen {
public:
    QuadScreen(uint16_t width, uint16_t height, uint32_t refreshRate);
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
    uint16_t width_, height_;
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    bool started_ = false;
    bgfx::VertexLayout layout_;
    bgfx::ProgramHandle program_ BGFX_INVALID_HANDLE;
    bgfx::UniformHandle sampler_ BGFX_INVALID_HANDLE;
    bgfx::TextureHandle texture_ BGFX_INVALID_HANDLE;
};
