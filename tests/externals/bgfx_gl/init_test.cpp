// Starting and stopping the layer: renderer types, refusals, capabilities,
// and calls made while it is not running.

#include "gl_test_support.h"

#include <epoxy/gl.h>

namespace {

class InitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bgfx_gl::prepareX11();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 32, 32, 0, 0, 0);
        XSync(display, False);
    }

    void TearDown() override
    {
        bgfx::shutdown();
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    bgfx::Init initFor(bgfx::RendererType::Enum type)
    {
        bgfx::Init init;
        init.type = type;
        init.platformData.ndt = display;
        init.platformData.nwh = reinterpret_cast<void*>(window);
        return init;
    }

    Display* display = nullptr;
    Window window = 0;
};

TEST_F(InitTest, OpenGlRendersWhateverDesktopApiIsAskedFor)
{
    using Type = bgfx::RendererType;
    const struct {
        Type::Enum asked;
        bool starts;
    } cases[] = {{Type::OpenGL, true},    {Type::Direct3D11, true}, {Type::Direct3D12, true},
                 {Type::Vulkan, true},    {Type::Metal, true},      {Type::Count, true},
                 {Type::OpenGLES, false}, {Type::Noop, false}};
    for (const auto& each : cases) {
        EXPECT_EQ(bgfx::init(initFor(each.asked)), each.starts) << each.asked;
        EXPECT_EQ(bgfx::getRendererType(), each.starts ? Type::OpenGL : Type::Noop) << each.asked;
        bgfx::shutdown();
    }
}

TEST_F(InitTest, RefusesWithoutAUsableWindowAndWhenRunning)
{
    bgfx::Init init = initFor(bgfx::RendererType::OpenGL);
    init.platformData.nwh = nullptr;
    EXPECT_FALSE(bgfx::init(init));
    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_FALSE(bgfx::init(initFor(bgfx::RendererType::OpenGL)));
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 32, 32, 0, 0, 0);
    XSync(display, False);
    EXPECT_TRUE(bgfx::init(initFor(bgfx::RendererType::OpenGL)));
    EXPECT_FALSE(bgfx::init(initFor(bgfx::RendererType::OpenGL)));
}

TEST_F(InitTest, CapabilitiesDescribeTheOpenGlRenderer)
{
    ASSERT_TRUE(bgfx::init(initFor(bgfx::RendererType::Direct3D11)));
    const bgfx::Caps& caps = *bgfx::getCaps();
    EXPECT_EQ(caps.rendererType, bgfx::RendererType::OpenGL);
    EXPECT_TRUE(caps.supported & BGFX_CAPS_SWAP_CHAIN);
    EXPECT_TRUE(caps.originBottomLeft);
    EXPECT_TRUE(caps.homogeneousDepth);
    using Format = bgfx::TextureFormat;
    for (Format::Enum format : {Format::R8, Format::R32F, Format::RGB8, Format::RGBA8, Format::RGBA16F,
                                Format::RGBA32F, Format::D24S8})
        EXPECT_TRUE(caps.formats[format] & BGFX_CAPS_FORMAT_TEXTURE_2D) << format;
    for (Format::Enum format : {Format::RGBA8, Format::RGBA16F, Format::RGBA32F})
        EXPECT_TRUE(caps.formats[format] & BGFX_CAPS_FORMAT_TEXTURE_FRAMEBUFFER) << format;
    EXPECT_EQ(caps.formats[Format::Unknown], 0);
    EXPECT_GE(caps.limits.maxTextureSize, 4096u);
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    EXPECT_EQ(std::u16string(caps.adapterDescription), std::u16string(renderer.begin(), renderer.end()));
}

void countRelease(void*, void* userData)
{
    ++*static_cast<int*>(userData);
}

TEST_F(InitTest, CallsWhileNotRunningDoNothingAndLoseNothing)
{
    EXPECT_EQ(bgfx::frame(), 0u);
    EXPECT_EQ(bgfx::getCaps()->rendererType, bgfx::RendererType::Noop);
    EXPECT_EQ(bgfx::getCaps()->limits.maxTextureSize, 0u);
    int released = 0;
    uint8_t data[16] = {};
    EXPECT_FALSE(bgfx::isValid(bgfx::createTexture2D(4, 4, false, 1, bgfx::TextureFormat::R8, 0,
                                                     bgfx::makeRef(data, 16, countRelease, &released))));
    EXPECT_EQ(released, 1);
    bgfx::destroy(bgfx::TextureHandle{0});
    bgfx::touch(0);
    bgfx::submit(0, bgfx::ProgramHandle{0});
    bgfx::shutdown();
}

} // namespace
