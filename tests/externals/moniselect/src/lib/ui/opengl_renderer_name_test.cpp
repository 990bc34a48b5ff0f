// The OpenGL renderer-name probe: how the vendor and renderer texts make a
// name, and the probe on the test's X server and without one.

#include "opengl_renderer_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Each row pairs a vendor and a renderer text with the expected name. Some rows drop the vendor
// and some put it in front. A null text acts as an empty one, except that a null renderer still
// leaves the space after the vendor.
TEST(RendererName, Composition)
{
    const struct {
        const char* vendor;
        const char* renderer;
        std::string name;
    } cases[] = {
        {"NVIDIA Corporation", "NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA GeForce RTX 3060/PCIe/SSE2"},
        {"NVIDIA Corporation", "GeForce GTX 1080", "NVIDIA GeForce GTX 1080"},
        {"A Corporation B Corporation", "A chip", "A chip"},
        {"ACorporation", "chip", "ACorporation chip"},
        {"Mesa", "Intel HD Graphics 630", "Intel HD Graphics 630"},
        {"Mesa", "Intel(R) UHD Graphics", "Mesa Intel(R) UHD Graphics"},
        {"ATI Technologies Inc.", "AMD Radeon RX 6600", "ATI Technologies Inc. AMD Radeon RX 6600"},
        {"", "llvmpipe (LLVM 15.0.6, 256 bits)", "llvmpipe (LLVM 15.0.6, 256 bits)"},
        {nullptr, "llvmpipe", "llvmpipe"},
        {"Mesa", nullptr, "Mesa "},
        {nullptr, nullptr, ""},
    };
    // Null texts are printed as "(null)", since streaming a null char pointer is undefined.
    for (const auto& c : cases)
        EXPECT_EQ(composeRendererName(c.vendor, c.renderer), c.name)
            << (c.vendor ? c.vendor : "(null)") << " / " << (c.renderer ? c.renderer : "(null)");
}

TEST(RendererName, ProbesTheSoftwareRendererEveryTime)
{
    // Two calls show that the probe succeeds again after its first use.
    for (int call = 0; call < 2; ++call) {
        wxString name = "unchanged";
        ASSERT_TRUE(openGLRendererName(&name)) << "call " << call;
        EXPECT_TRUE(name.Contains("llvmpipe")) << name;
    }
}

TEST(RendererName, WithoutADisplayNothingChanges)
{
    // Saves DISPLAY, or an empty text if it is unset, so it can be set again afterwards.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    wxString name = "kept";
    // With no display, the probe fails and leaves the passed name untouched.
    EXPECT_FALSE(openGLRendererName(&name));
    EXPECT_EQ(name, "kept");
    ::setenv("DISPLAY", display.c_str(), 1);
    // GLFW starts again once a display is there.
    EXPECT_TRUE(openGLRendererName(&name));
}

} // namespace
