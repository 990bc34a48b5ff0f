/*
 * Opens an override-redirect X window, which the window manager leaves alone, and starts bgfx on
 * it with a program that draws a texture's red channel as grey. started_ is true only when
 * XOpenDisplay and bgfx::init both succeeded, and the destructor frees only what those steps made.
 * Each drawFrame draws one of two R8 textures in turn. With the float image, it draws into that
 * image in view 0, then samples the image onto view 1 before bgfx::frame hands the frame over.
 * pace switches vsync through bgfx::reset.
 */
#include "quad_screen.h"

#include <bgfx_gl/x11.h>
#include <bx/math.h>

#include <X11/Xlib.h>

#include <chrono>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bgfx::ShaderHandle shader(char stage, const std::string& code)
{
    // Builds a bgfx shader binary in memory from GLSL source. It holds a fixed header whose first
    // byte is the stage letter, then the source length, the source and a closing NUL.
    std::vector<uint8_t> binary = {uint8_t(stage), 'S', 'H', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The length counts the NUL pushed after the source.
    const uint32_t size = uint32_t(code.size() + 1);
    // The length is written low byte first.
    for (int i = 0; i < 4; ++i)
        binary.push_back(uint8_t(size >> (8 * i)));
    binary.insert(binary.end(), code.begin(), code.end());
    binary.push_back(0);
    std::string error;
    const bgfx::ShaderHandle made = bgfx::createShader(bgfx::copy(binary.data(), uint32_t(binary.size())), &error);
    if (!error.empty())
        std::fprintf(stderr, "%s\n", error.c_str());
    return made;
}

struct Vertex {
    float x, y, u, v;
};

} // namespace

QuadScreen::QuadScreen(uint16_t width, uint16_t height, uint32_t refreshRate, bool throughFloatImage)
    : width_(width), height_(height)
{
    bgfx_gl::prepareX11();
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display_, window_);
    // XSync makes the server create and map the window before bgfx is given its handle.
    XSync(display_, False);

    bgfx::Init init;
    init.platformData.ndt = display_;
    init.platformData.nwh = reinterpret_cast<void*>(window_);
    init.resolution.width = width;
    init.resolution.height = height;
    init.resolution.refreshRate = refreshRate;
    // On failure nothing of bgfx is kept, and the destructor then closes only the window and the
    // display.
    started_ = bgfx::init(init);
    if (!started_)
        return;
    layout_.begin()
        .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
        .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
        .end();
    program_ = bgfx::createProgram(shader('V', R"(#version 110
attribute vec2 a_position;
attribute vec2 a_texcoord0;
varying vec2 uv;
uniform mat4 u_proj;
void main() { uv = a_texcoord0; gl_Position = u_proj * vec4(a_position, 0.0, 1.0); }
)"),
                                   shader('F', R"(#version 110
varying vec2 uv;
uniform sampler2D datatex;
void main() { gl_FragColor = vec4(texture2D(datatex, uv).rrr, 1.0); }
)"),
                                   true);
    sampler_ = bgfx::createUniform("datatex", bgfx::UniformType::Sampler);
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (bgfx::TextureHandle& texture : textures_) {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 + size_t(&texture - textures_));
        texture = bgfx::createTexture2D(width, height, false, 1, bgfx::TextureFormat::R8, 0x56A,
                                        bgfx::copy(pixels.data(), uint32_t(pixels.size())));
    }
    if (throughFloatImage) {
        // View 0 renders into the float image; view 1 keeps the window's back buffer.
        floatImage_ = bgfx::createFrameBuffer(width, height, bgfx::TextureFormat::RGBA32F, 0x56A);
        bgfx::setViewFrameBuffer(0, floatImage_);
    }
    // The screen starts unpaced; callers that want the refresh rate call pace(true) themselves.
    pace(false);
    drawFrame(); // first use of the program and texture
}

QuadScreen::~QuadScreen()
{
    if (started_) {
        if (bgfx::isValid(floatImage_))
            bgfx::destroy(floatImage_);
        for (bgfx::TextureHandle texture : textures_)
            bgfx::destroy(texture);
        bgfx::destroy(sampler_);
        bgfx::destroy(program_);
        // This frame lets bgfx carry out the queued destroys before shutdown.
        bgfx::frame();
        bgfx::shutdown();
    }
    if (display_) {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
}

void QuadScreen::pace(bool on)
{
    bgfx::reset(width_, height_, on ? BGFX_RESET_VSYNC | BGFX_RESET_FLUSH_AFTER_RENDER : BGFX_RESET_NONE);
}

void QuadScreen::drawQuad(bgfx::ViewId view, bgfx::TextureHandle texture)
{
    float proj[16];
    // The top edge is at 0, so y runs down in pixels, matching the corner coordinates below.
    bx::mtxOrtho(proj, 0, width_, height_, 0, 0, 1000, 0, bgfx::getCaps()->homogeneousDepth);
    bgfx::setViewTransform(view, nullptr, proj);
    bgfx::TransientVertexBuffer vertices;
    bgfx::allocTransientVertexBuffer(&vertices, 4, layout_);
    const float w = width_, h = height_;
    // Strip order is top-left, top-right, bottom-left, bottom-right. Texture (0,0) maps to the
    // window's top-left.
    const Vertex corners[4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {0, h, 0, 1}, {w, h, 1, 1}};
    std::memcpy(vertices.data, corners, sizeof corners);
    bgfx::setVertexBuffer(0, &vertices);
    bgfx::setTexture(0, sampler_, texture);
    bgfx::setState(BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A | BGFX_STATE_PT_TRISTRIP);
    bgfx::submit(view, program_);
}

void QuadScreen::drawFrame()
{
    // The parity of frame_ picks the texture. 2^32 is even, so wrapping keeps the alternation.
    drawQuad(0, textures_[frame_++ % 2]);
    if (bgfx::isValid(floatImage_))
        drawQuad(1, bgfx::getTexture(floatImage_));
    bgfx::frame();
}

double QuadScreen::run(int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        drawFrame();
    // With pacing on, the wall time includes the waits for vsync.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
