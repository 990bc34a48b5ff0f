/*
 * Fills GpuFacts from the current GL context's strings, turning a null glGetString result into an
 * empty string. `apiVersion` stays 0.
 */
#include "gpu_facts.h"

#include <epoxy/gl.h>

namespace {

std::string glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

} // namespace

GpuFacts collectGpuFacts(bgfx::RendererType::Enum type)
{
    GpuFacts facts;
    // Other renderer types get facts whose strings are all empty.
    if (type != bgfx::RendererType::OpenGL && type != bgfx::RendererType::OpenGLES)
        return facts;
    facts.gpuVendor = glText(GL_VENDOR);
    facts.gpuName = glText(GL_RENDERER);
    facts.apiName = type == bgfx::RendererType::OpenGL ? "OpenGL" : "OpenGL ES";
    facts.apiVersionText = glText(GL_VERSION);
    facts.driverVersion = facts.apiVersionText;
    return facts;
}
