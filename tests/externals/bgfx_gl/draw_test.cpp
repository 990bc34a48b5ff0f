// Draws: u_proj from the ortho helper, the two vertex layouts of the
// renderer, uniform kinds and arrays, and the state word.

#include "gl_test_support.h"

#include <cstring>

namespace {

using DrawTest = GlTest;

constexpr Rgb kClear{0x40, 0x40, 0x40};

uint32_t rgba(const Rgb& pixel)
{
    return uint32_t(pixel.r) << 24 | uint32_t(pixel.g) << 16 | uint32_t(pixel.b) << 8 | 0xFF;
}

void clearWindow(bgfx::ViewId view = 0)
{
    bgfx::setViewClear(view, BGFX_CLEAR_COLOR, rgba(kClear));
    bgfx::touch(view);
}

// Every pixel of the window is `inside` within the rectangle, kClear elsewhere.
void expectRect(const std::vector<Rgb>& pixels, int width, int x0, int y0, int w, int h, const Rgb& inside)
{
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int x = int(i) % width, y = int(i) / width;
        const bool in = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
        ASSERT_EQ(pixels[i], in ? inside : kClear) << "pixel " << x << ", " << y;
    }
}

// A GLSL 1.10 pair, as the renderer's materials write them.
const char* kLegacyVertexShader = R"(#version 110
attribute vec2 a_position;
uniform mat4 u_proj;
void main()
{
    gl_Position = u_proj * vec4(a_position, 0.0, 1.0);
}
)";
const char* kLegacyFragmentShader = R"(#version 110
uniform vec4 color;
void main()
{
    gl_FragColor = color;
}
)";

TEST_F(DrawTest, OrthoProjectionMapsContentPixelsOntoTheView)
{
    const struct {
        float left, top;      // content pixel at the view's top-left corner
        float x, y, w, h;     // rectangle in content pixels
        int screenX, screenY; // where it must appear in the window
    } cases[] = {
        {0, 0, 5, 3, 10, 4, 5, 3},
        {100, 20, 105, 23, 10, 4, 5, 3},
        {-8, -2, 0, 0, 6, 6, 8, 2},
    };
    const bgfx::ProgramHandle program = makeProgram(kLegacyVertexShader, kLegacyFragmentShader);
    const bgfx::UniformHandle color = bgfx::createUniform("color", bgfx::UniformType::Vec4);
    const float white[4] = {1, 1, 1, 1};
    for (const auto& each : cases) {
        clearWindow();
        setPixelProjection(0, kWidth, kHeight, each.left, each.top);
        bgfx::setUniform(color, white);
        submitRect(0, program, each.x, each.y, each.w, each.h);
        bgfx::frame();
        SCOPED_TRACE(testing::Message() << "view from " << each.left << ", " << each.top);
        expectRect(grabWindow(), kWidth, each.screenX, each.screenY, int(each.w), int(each.h), {255, 255, 255});
    }
    bgfx::destroy(color);
    bgfx::destroy(program);
}

// The vertex of the SLM quads: position, normalised colour bytes, two
// texture coordinates; 28 bytes.
struct SlmVertex {
    float x, y;
    uint8_t color[4];
    float u0, v0, u1, v1;
};

// The vertex of the deferred quads: position, two texture coordinates and a
// pair of 16-bit integers; 28 bytes.
struct DeferredVertex {
    float x, y, u0, v0, u1, v1;
    int16_t index[2];
};

template <typename Vertex>
void submitQuads(const std::vector<Vertex>& vertices, const bgfx::VertexLayout& layout, bgfx::ProgramHandle program)
{
    std::vector<uint16_t> indices;
    for (uint16_t first = 0; first < vertices.size(); first += 4)
        for (uint16_t corner : {0, 1, 2, 1, 3, 2})
            indices.push_back(uint16_t(first + corner));
    const bgfx::VertexBufferHandle vb = bgfx::createVertexBuffer(
        bgfx::copy(vertices.data(), uint32_t(vertices.size() * sizeof(Vertex))), layout);
    const bgfx::IndexBufferHandle ib =
        bgfx::createIndexBuffer(bgfx::copy(indices.data(), uint32_t(indices.size() * 2)));
    bgfx::setVertexBuffer(0, vb);
    bgfx::setIndexBuffer(ib);
    bgfx::setState(BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A);
    bgfx::submit(0, program);
    bgfx::destroy(vb);
    bgfx::destroy(ib);
}

template <typename Vertex, typename Fill>
std::vector<Vertex> quad(float x, float y, float w, float h, Fill fill)
{
    std::vector<Vertex> corners(4);
    const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        corners[i].x = xs[i];
        corners[i].y = ys[i];
        fill(corners[i]);
    }
    return corners;
}

TEST_F(DrawTest, SlmLayoutFeedsNormalisedColourBytes)
{
    bgfx::VertexLayout layout;
    layout.begin()
        .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
        .add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Uint8, true)
        .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
        .add(bgfx::Attrib::TexCoord1, 2, bgfx::AttribType::Float)
        .end();
    ASSERT_EQ(layout.getStride(), sizeof(SlmVertex));
    const bgfx::ProgramHandle program = makeProgram(R"(#version 110
attribute vec2 a_position;
attribute vec4 a_color0;
attribute vec2 a_texcoord0;
attribute vec2 a_texcoord1;
varying vec4 vertex_color;
uniform mat4 u_proj;
void main()
{
    vertex_color = a_color0 + vec4(a_texcoord0 + a_texcoord1, 0.0, 0.0);
    gl_Position = u_proj * vec4(a_position, 0.0, 1.0);
}
)",
                                                    R"(#version 110
varying vec4 vertex_color;
void main()
{
    gl_FragColor = vertex_color;
}
)");
    clearWindow();
    setPixelProjection(0, kWidth, kHeight);
    submitQuads(quad<SlmVertex>(2, 4, 6, 5,
                                [](SlmVertex& v) {
                                    const uint8_t color[4] = {17, 200, 99, 255};
                                    std::memcpy(v.color, color, 4);
                                    v.u0 = v.v0 = v.u1 = v.v1 = 0;
                                }),
                layout, program);
    bgfx::frame();
    expectRect(grabWindow(), kWidth, 2, 4, 6, 5, {17, 200, 99});
    bgfx::destroy(program);
}

// An integer input must get the integers themselves, not their float bits.
TEST_F(DrawTest, DeferredLayoutFeedsIntegerAttributes)
{
    bgfx::VertexLayout layout;
    layout.begin()
        .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
        .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
        .add(bgfx::Attrib::TexCoord1, 2, bgfx::AttribType::Float)
        .add(bgfx::Attrib::TexCoord2, 2, bgfx::AttribType::Int16, false, true)
        .end();
    ASSERT_EQ(layout.getStride(), sizeof(DeferredVertex));
    const bgfx::ProgramHandle program = makeProgram(R"(#version 130
in vec2 a_position;
in ivec2 a_texcoord2;
flat out int slm_index;
uniform mat4 u_proj;
void main()
{
    slm_index = a_texcoord2.x + a_texcoord2.y;
    gl_Position = u_proj * vec4(a_position, 0.0, 1.0);
}
)",
                                                    R"(#version 130
flat in int slm_index;
uniform vec4 colors[4];
out vec4 out_color;
void main()
{
    out_color = colors[slm_index];
}
)");
    const bgfx::UniformHandle colors = bgfx::createUniform("colors", bgfx::UniformType::Vec4, 4);
    const float values[16] = {1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    auto withIndex = [](int16_t a, int16_t b) {
        return [a, b](DeferredVertex& v) {
            v.u0 = v.v0 = v.u1 = v.v1 = 0;
            v.index[0] = a;
            v.index[1] = b;
        };
    };
    std::vector<DeferredVertex> vertices = quad<DeferredVertex>(0, 0, 10, 10, withIndex(3, 0));
    const std::vector<DeferredVertex> second = quad<DeferredVertex>(20, 0, 10, 10, withIndex(-1, 2));
    vertices.insert(vertices.end(), second.begin(), second.end());
    setPixelProjection(0, kWidth, kHeight);
    bgfx::setUniform(colors, values, 4);
    submitQuads(vertices, layout, program);
    bgfx::frame();
    EXPECT_EQ(windowPixel(5, 5), (Rgb{0, 0, 255}));
    EXPECT_EQ(windowPixel(25, 5), (Rgb{255, 0, 0}));
    bgfx::destroy(colors);
    bgfx::destroy(program);
}

// Mat3 and mat4 values are taken as stored, column-major; arrays by element.
TEST_F(DrawTest, UniformKindsAndArraysReachTheShader)
{
    const bgfx::ProgramHandle program = makeProgram(kQuadVertexShader, R"(#version 130
uniform vec4 pick;
uniform vec4 colors[3];
uniform mat3 turn;
uniform mat4 moves[2];
out vec4 out_color;
void main()
{
    out_color = pick.x * colors[2] + pick.y * vec4(turn * vec3(0.0, 1.0, 0.0), 1.0)
              + pick.z * (moves[1] * vec4(0.0, 0.0, 0.0, 1.0));
}
)");
    const bgfx::UniformHandle pick = bgfx::createUniform("pick", bgfx::UniformType::Vec4);
    const bgfx::UniformHandle colors = bgfx::createUniform("colors", bgfx::UniformType::Vec4, 3);
    const bgfx::UniformHandle turn = bgfx::createUniform("turn", bgfx::UniformType::Mat3);
    const bgfx::UniformHandle moves = bgfx::createUniform("moves", bgfx::UniformType::Mat4, 2);
    const float colorValues[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0.2f, 0.4f, 0.6f, 1};
    const float turnValues[9] = {0, 0, 0, 0.8f, 0.6f, 0.4f, 0, 0, 0}; // second column
    float moveValues[32] = {};
    moveValues[16 + 12] = 0.6f; // translation of the second matrix
    moveValues[16 + 13] = 0.2f;
    moveValues[16 + 14] = 1.0f;
    moveValues[16 + 15] = 1.0f;
    const struct {
        float pick[4];
        Rgb expected;
    } cases[] = {
        {{1, 0, 0, 0}, {51, 102, 153}},
        {{0, 1, 0, 0}, {204, 153, 102}},
        {{0, 0, 1, 0}, {153, 51, 255}},
    };
    for (const auto& each : cases) {
        clearWindow();
        setPixelProjection(0, kWidth, kHeight);
        bgfx::setUniform(pick, each.pick);
        bgfx::setUniform(colors, colorValues, 3);
        bgfx::setUniform(turn, turnValues);
        bgfx::setUniform(moves, moveValues, 2);
        submitRect(0, program, 0, 0, 8, 8);
        bgfx::frame();
        EXPECT_EQ(windowPixel(4, 4), each.expected) << each.pick[0] << each.pick[1] << each.pick[2];
    }
    for (bgfx::UniformHandle uniform : {pick, colors, turn, moves})
        bgfx::destroy(uniform);
    bgfx::destroy(program);
}

TEST_F(DrawTest, StateWordWritesBlendsAndCullsOnlyWhenAsked)
{
    constexpr Rgb kColor{0x80, 0x20, 0xFF};
    const struct {
        const char* what;
        uint64_t state;
        bool clockwise;
        Rgb expected;
    } cases[] = {
        {"colour", BGFX_STATE_WRITE_RGB, true, kColor},
        {"red only", BGFX_STATE_WRITE_R, true, {0x80, 0x40, 0x40}},
        {"nothing", BGFX_STATE_NONE, true, kClear},
        {"added", BGFX_STATE_WRITE_RGB | BGFX_STATE_BLEND_FUNC(BGFX_STATE_BLEND_ONE, BGFX_STATE_BLEND_ONE), true,
         {0xC0, 0x60, 0xFF}},
        {"cull clockwise, drawn clockwise", BGFX_STATE_WRITE_RGB | BGFX_STATE_CULL_CW, true, kClear},
        {"cull clockwise, drawn anticlockwise", BGFX_STATE_WRITE_RGB | BGFX_STATE_CULL_CW, false, kColor},
        {"cull anticlockwise, drawn clockwise", BGFX_STATE_WRITE_RGB | BGFX_STATE_CULL_CCW, true, kColor},
        {"cull anticlockwise, drawn anticlockwise", BGFX_STATE_WRITE_RGB | BGFX_STATE_CULL_CCW, false, kClear},
        {"no culling, drawn anticlockwise", BGFX_STATE_WRITE_RGB, false, kColor},
    };
    const bgfx::ProgramHandle program = makeProgram(kQuadVertexShader, kColorFragmentShader);
    const bgfx::UniformHandle color = bgfx::createUniform("color", bgfx::UniformType::Vec4);
    const float value[4] = {0x80 / 255.0f, 0x20 / 255.0f, 1, 1};
    for (const auto& each : cases) {
        clearWindow();
        setPixelProjection(0, kWidth, kHeight);
        bgfx::setUniform(color, value);
        submitRect(0, program, 0, 0, kWidth, kHeight, each.state, {}, each.clockwise);
        bgfx::frame();
        EXPECT_EQ(windowPixel(10, 10), each.expected) << each.what;
    }
    bgfx::destroy(color);
    bgfx::destroy(program);
}

} // namespace
