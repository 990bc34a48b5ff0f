// Frame rate and texture upload throughput of the rendering layer, each
// printed beside a reference measured in the same run: the refresh period
// for frames, a plain memory copy of the same bytes for uploads.

#include <bgfx/bgfx.h>
#include <bgfx_gl/x11.h>
#include <bx/math.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr uint32_t kRefreshRate = 60;

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

bgfx::ShaderHandle shader(char stage, const std::string& code)
{
    std::vector<uint8_t> binary = {uint8_t(stage), 'S', 'H', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t size = uint32_t(code.size() + 1);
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

// One frame as the SLM window gets it: a textured quad over the whole window.
class QuadFrames {
public:
    QuadFrames()
    {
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
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7);
        texture_ = bgfx::createTexture2D(kWidth, kHeight, false, 1, bgfx::TextureFormat::R8, 0x56A,
                                         bgfx::copy(pixels.data(), uint32_t(pixels.size())));
    }

    ~QuadFrames()
    {
        bgfx::destroy(texture_);
        bgfx::destroy(sampler_);
        bgfx::destroy(program_);
        bgfx::frame();
    }

    void submit()
    {
        float proj[16];
        bx::mtxOrtho(proj, 0, kWidth, kHeight, 0, 0, 1000, 0, bgfx::getCaps()->homogeneousDepth);
        bgfx::setViewTransform(0, nullptr, proj);
        bgfx::TransientVertexBuffer vertices;
        bgfx::allocTransientVertexBuffer(&vertices, 4, layout_);
        const Vertex corners[4] = {{0, 0, 0, 0}, {kWidth, 0, 1, 0}, {0, kHeight, 0, 1}, {kWidth, kHeight, 1, 1}};
        std::memcpy(vertices.data, corners, sizeof corners);
        bgfx::setVertexBuffer(0, &vertices);
        bgfx::setTexture(0, sampler_, texture_);
        bgfx::setState(BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A | BGFX_STATE_PT_TRISTRIP);
        bgfx::submit(0, program_);
    }

private:
    bgfx::VertexLayout layout_;
    bgfx::ProgramHandle program_;
    bgfx::UniformHandle sampler_;
    bgfx::TextureHandle texture_;
};

void measureFrames(uint32_t resetFlags, int frames, const char* what)
{
    bgfx::reset(kWidth, kHeight, resetFlags);
    QuadFrames quad;
    quad.submit();
    bgfx::frame(); // first use of the program and texture
    const double cpuStart = cpuSeconds();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        quad.submit();
        bgfx::frame();
    }
    const double wall = seconds(Clock::now() - start), cpu = cpuSeconds() - cpuStart;
    std::printf("%-34s %7.1f frames/s (%6.2f ms a frame, processor %3.0f%% of it); refresh period at %u Hz: %.2f ms\n",
                what, frames / wall, 1000 * wall / frames, 100 * cpu / wall, kRefreshRate, 1000.0 / kRefreshRate);
}

void measureUpload(bgfx::TextureFormat::Enum format, uint16_t width, uint16_t height, uint32_t bytesPerPixel,
                   const char* what)
{
    const size_t bytes = size_t(width) * height * bytesPerPixel;
    std::vector<uint8_t> source(bytes, 0x5A), copy(bytes);
    constexpr int kRounds = 10;

    Clock::time_point start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        source[size_t(i)] = uint8_t(i);
        std::memcpy(copy.data(), source.data(), bytes);
    }
    const double copySeconds = seconds(Clock::now() - start) / kRounds;

    // Creation uploads at once; the frame that frees each texture is not timed.
    bgfx::reset(kWidth, kHeight, BGFX_RESET_NONE);
    Clock::duration uploading{};
    for (int i = 0; i < kRounds; ++i) {
        start = Clock::now();
        const bgfx::TextureHandle texture = bgfx::createTexture2D(width, height, false, 1, format, 0x56A,
                                                                  bgfx::makeRef(source.data(), uint32_t(bytes)));
        uploading += Clock::now() - start;
        bgfx::destroy(texture);
        bgfx::frame();
    }
    const double uploadSeconds = seconds(uploading) / kRounds;
    const double megabytes = double(bytes) / (1 << 20);
    std::printf("upload %-27s %7.0f MiB/s (%6.2f ms each); memcpy of the same bytes: %7.0f MiB/s (%6.2f ms)\n", what,
                megabytes / uploadSeconds, 1000 * uploadSeconds, megabytes / copySeconds, 1000 * copySeconds);
}

} // namespace

int main()
{
    bgfx_gl::prepareX11();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(display, window);
    XSync(display, False);

    bgfx::Init init;
    init.platformData.ndt = display;
    init.platformData.nwh = reinterpret_cast<void*>(window);
    init.resolution.width = kWidth;
    init.resolution.height = kHeight;
    init.resolution.refreshRate = kRefreshRate;
    if (!bgfx::init(init)) {
        std::fprintf(stderr, "the rendering layer did not start\n");
        return 1;
    }
    measureFrames(BGFX_RESET_NONE, 60, "1920x1080 textured quad, unpaced:");
    measureFrames(BGFX_RESET_VSYNC, 30, "1920x1080 textured quad, paced:");
    measureUpload(bgfx::TextureFormat::R8, 1920, 1080, 1, "1920x1080 R8:");
    measureUpload(bgfx::TextureFormat::R32F, 3840, 2160, 4, "3840x2160 R32F:");
    bgfx::shutdown();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
