/*
 * Names the OpenGL renderer by opening a hidden GLFW window, making its context current and
 * joining the driver's vendor and renderer strings. The result is decoded as UTF-8 with a Latin-1
 * fallback.
 */
#include "opengl_renderer_name.h"

#include "process/support/text_encoding.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

std::string composeRendererName(const char* vendorText, const char* rendererText)
{
    std::string vendor = vendorText ? vendorText : "";
    const std::string renderer = rendererText ? rendererText : "";
    // For example, vendor "X Corporation" with renderer "Y 100" gives "X Y 100"; with renderer "X
    // Y 100" the renderer is returned as it is.
    if (const size_t corporation = vendor.find(" Corporation"); corporation != std::string::npos)
        vendor.erase(corporation);
    // An empty vendor is found in any renderer, so a null or empty vendor gives the renderer
    // alone.
    if (renderer.find(vendor) != std::string::npos || renderer.find("Intel ") != std::string::npos)
        return renderer;
    return vendor + " " + renderer;
}

bool openGLRendererName(wxString* out)
{
    if (!glfwInit())
        return false;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(640, 480, "Hello World", nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(window);
    const auto text = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
    const std::string name = composeRendererName(text(GL_VENDOR), text(GL_RENDERER));
    // glfwTerminate also destroys the window; the strings were already copied into name, so they
    // outlive the context.
    glfwTerminate();
    // Drivers write UTF-8, some an 8-bit code page: never the locale's guess.
    *out = wxString(utf8_to_wide_latin1_fallback(name));
    return true;
}
