#pragma once
// A test window with the rendering layer running on it, shader binaries,
// and drawing of rectangles in pixel coordinates.

#include <gtest/gtest.h>

#include "x11_pixels.h"

#include <bgfx/bgfx.h>
#include <bgfx_gl/x11.h>
#include <bx/math.h>

#include <cstring>
#include <string>
#include <vector>

// A shader binary as the run-time shader compiler writes it for OpenGL.
inline std::vector<uint8_t> shaderBinary(char stage, const std::string& code)
{
    std::vector<uint8_t> binary = {uint8_t(stage), 'S', 'H', 8};
    binary.insert(binary.end(), 8, 0); // input and output hash
    binary.insert(binary.end(), 2, 0); // no uniform table entries
    const uint32_t size = static_cast<uint32_t>(code.size() + 1);
    for (int i = 0; i < 4; ++i)
        binary.push_back(uint8_t(size >> (8 * i)));
    binary.insert(binary.end(), code.begin(), code.end());
    binary.push_back(0);
    return binary;
}

inline bgfx::ShaderHandle makeShader(char stage, const std::string& code, std::string* errorText = nullptr)
{
    const std::vector<uint8_t> binary = shaderBinary(stage, code);
    return bgfx::createShader(bgfx::copy(binary.data(), uint32_t(binary.size())), errorText);
}

// Vertex shader of every pixel-space test: positions through u_proj,
// texture coordinates passed on.
inline const char* kQuadVertexShader = R"(#version 130
in vec2 a_position;
in vec2 a_texcoord0;
out vec2 uv;
uniform mat4 u_proj;
void main()
{
    uv = a_texcoord0;
    gl_Position = u_proj * vec4(a_position, 0.0, 1.0);
}
)";

inline const char* kTextureFragmentShader = R"(#version 130
in vec2 uv;
uniform sampler2D tex;
out vec4 fragColor;
void main()
{
    fragColor = vec4(texture(tex, uv).rgb, 1.0);
}
)";

inline const char* kColorFragmentShader = R"(#version 130
uniform vec4 color;
out vec4 fragColor;
void main()
{
    fragColor = color;
}
)";

inline bgfx::ProgramHandle makeProgram(const std::string& vertex, const std::string& fragment)
{
    std::string error;
    const bgfx::ShaderHandle vsh = makeShader('V', vertex, &error);
    EXPECT_EQ(error, "");
    const bgfx::ShaderHandle fsh = makeShader('F', fragment, &error);
    EXPECT_EQ(error, "");
    const bgfx::ProgramHandle program = bgfx::createProgram(vsh, fsh, true, &error);
    EXPECT_EQ(error, "");
    return program;
}

struct QuadVertex {
    float x, y, u, v;
};

inline const bgfx::VertexLayout& quadLayout()
{
    static const bgfx::VertexLayout layout = [] {
        bgfx::VertexLayout made;
        made.begin()
            .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
            .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
            .end();
        return made;
    }();
    return layout;
}

struct UvRange {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Submits a rectangle (pixels of the view's projection) with texture
// coordinates from (u0, v0) at its top-left corner to (u1, v1), from
// transient buffers; its two triangles wind clockwise on the screen unless
// asked otherwise.
inline void submitRect(bgfx::ViewId view, bgfx::ProgramHandle program, float x, float y, float width, float height,
                       uint64_t state = BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A, UvRange uv = {},
                       bool clockwise = true)
{
    bgfx::TransientVertexBuffer vertices;
    bgfx::TransientIndexBuffer indices;
    bgfx::allocTransientVertexBuffer(&vertices, 4, quadLayout());
    bgfx::allocTransientIndexBuffer(&indices, 6);
    ASSERT_NE(vertices.data, nullptr);
    ASSERT_NE(indices.data, nullptr);
    const QuadVertex corners[4] = {{x, y, uv.u0, uv.v0},
                                   {x + width, y, uv.u1, uv.v0},
                                   {x, y + height, uv.u0, uv.v1},
                                   {x + width, y + height, uv.u1, uv.v1}};
    const uint16_t clockwiseOrder[6] = {0, 1, 2, 1, 3, 2}, otherOrder[6] = {0, 2, 1, 1, 2, 3};
    std::memcpy(vertices.data, corners, sizeof corners);
    std::memcpy(indices.data, clockwise ? clockwiseOrder : otherOrder, sizeof clockwiseOrder);
    bgfx::setVertexBuffer(0, &vertices);
    bgfx::setIndexBuffer(&indices);
    bgfx::setState(state);
    bgfx::submit(view, program);
}

// Maps pixels of a width x height target one to one, rows from the top.
inline void setPixelProjection(bgfx::ViewId view, float width, float height, float left = 0, float top = 0)
{
    float proj[16];
    bx::mtxOrtho(proj, left, left + width, top + height, top, 0.0f, 1000.0f, 0.0f,
                 bgfx::getCaps()->homogeneousDepth);
    bgfx::setViewTransform(view, nullptr, proj);
}

// An override-redirect window of its own at (x, y) with the layer on it.
class GlTest : public ::testing::Test {
protected:
    static constexpr int kX = 100, kY = 50, kWidth = 64, kHeight = 48;

    void SetUp() override
    {
        bgfx_gl::prepareX11();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        window = createWindow(DefaultRootWindow(display), kX, kY, kWidth, kHeight);
        bgfx::Init init;
        init.type = bgfx::RendererType::OpenGL;
        init.platformData.ndt = display;
        init.platformData.nwh = reinterpret_cast<void*>(window);
        init.resolution.width = kWidth;
        init.resolution.height = kHeight;
        init.resolution.refreshRate = 60;
        ASSERT_TRUE(bgfx::init(init));
    }

    void TearDown() override
    {
        bgfx::shutdown();
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    Window createWindow(Window parent, int x, int y, int width, int height)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const Window made = XCreateWindow(display, parent, x, y, unsigned(width), unsigned(height), 0,
                                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect,
                                          &attributes);
        XMapRaised(display, made);
        XSync(display, False);
        return made;
    }

    // The window's pixels as the screen shows them.
    std::vector<Rgb> grabWindow() { return grabScreen(display, kX, kY, kWidth, kHeight); }
    Rgb windowPixel(int x, int y) { return screenPixel(display, kX + x, kY + y); }

    Display* display = nullptr;
    Window window = 0;
};
