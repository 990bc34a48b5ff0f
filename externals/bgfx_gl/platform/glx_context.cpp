/*
 * Brings up the rendering layer's GLX context on an X connection it opens itself, and answers
 * questions about the windows it draws into. create opens the connection, then chooseConfig picks
 * a framebuffer configuration matching the main window's visual, then createContext asks for a 4.5
 * compatibility context, and the context is made current on the main window before the version is
 * checked. Any failed step leaves an error text and a destroyed object. Requests whose failure the
 * server reports later run under an XErrorTrap, so the failure shows at the call. current_ caches
 * the bound window for makeCurrent, and destroy resets it.
 */
#include "glx_context.h"

#include <bgfx_gl/fault.h>
#include <bgfx_gl/x11.h>

#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

namespace bgfx::detail {

namespace {

// Major and minor packed as two digits: createContext asks for 45 / 10 = 4 and 45 % 10 = 5, and
// epoxy_gl_version reports in the same form, so a 4.6 context reads 46 and passes the check in
// create.
constexpr int kRequiredGlVersion = 45;

// Written by refuseContexts from any thread and read at each createContext, so it affects the next
// creation only, never a context already made.
std::atomic<bool> contextsRefused{false};
constexpr char kContextRefused[] = "the X server refused an OpenGL context";

// A failed query leaves value at 0, so the filters in chooseConfig treat an unanswered attribute
// as absent.
int configAttrib(Display* display, GLXFBConfig config, int attribute)
{
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

// Values wider than 16 bits cannot be PCI ids and become 0, which rendererIds treats as no id
// reported.
uint16_t pciIdOf(unsigned int value)
{
    // Software renderers report all ones.
    return value > 0xFFFF ? 0 : static_cast<uint16_t>(value);
}

// Substring match on the GL_VENDOR text: a string containing "AMD" gives 0x1002; null or unknown
// vendors give 0.
uint16_t vendorIdFromName(const char* vendor)
{
    if (!vendor)
        return 0;
    if (std::strstr(vendor, "NVIDIA"))
        return 0x10DE;
    if (std::strstr(vendor, "AMD") || std::strstr(vendor, "ATI"))
        return 0x1002;
    if (std::strstr(vendor, "Intel"))
        return 0x8086;
    return 0;
}

// Threads that the OpenGL driver starts while it sets up the display
// (llvmpipe's compute pool, which it leaves unnamed) would carry the name of
// the thread that asked, as if they were that thread's own: for that time the
// asking thread is called after the driver.
class DriverThreadsNamed {
public:
    // pthread names hold at most 16 bytes with the terminator, hence own_'s size.
    DriverThreadsNamed()
    {
        pthread_getname_np(pthread_self(), own_, sizeof own_);
        pthread_setname_np(pthread_self(), "gl-driver");
    }
    // Runs on every return of create, so the thread gets its name back whether creation succeeded
    // or not.
    ~DriverThreadsNamed() { pthread_setname_np(pthread_self(), own_); }
    DriverThreadsNamed(const DriverThreadsNamed&) = delete;
    DriverThreadsNamed& operator=(const DriverThreadsNamed&) = delete;

private:
    char own_[16] = {};
};

} // namespace

// Calls destroy first so a repeated create starts clean. The connection is a new one to the server
// that display names, not display itself. Only makeCurrent fails without setting a text, hence the
// generic one. The version check must follow makeCurrent because epoxy_gl_version reads the
// current context.
bool GlxContext::create(_XDisplay* display, XWindowId window, std::string& error)
{
    destroy();
    // Held for the whole of create, so threads the driver starts in XOpenDisplay or context
    // creation take the name "gl-driver".
    const DriverThreadsNamed driverThreads;
    display_ = XOpenDisplay(display ? DisplayString(display) : nullptr);
    if (!display_) {
        error = "cannot connect to the X server";
        return false;
    }
    // Set before makeCurrent, which falls back to mainWindow_ when binding fails.
    mainWindow_ = window;
    if (!chooseConfig(window, error) || !createContext(error) || !makeCurrent(window)) {
        if (error.empty())
            error = "cannot make the OpenGL context current on the window";
        destroy();
        return false;
    }
    if (epoxy_gl_version() < kRequiredGlVersion) {
        error = "OpenGL 4.5 is not available; the context offers ";
        error += reinterpret_cast<const char*>(glGetString(GL_VERSION));
        destroy();
        return false;
    }
    return true;
}

bool GlxContext::chooseConfig(XWindowId window, std::string& error)
{
    XWindowAttributes attributes{};
    {
        // A missing window raises BadWindow; the trap turns it into a false result here instead of
        // an error logged later.
        bgfx_gl::XErrorTrap trap(display_);
        if (!XGetWindowAttributes(display_, window, &attributes) || !trap.ok()) {
            error = "the window does not exist";
            return false;
        }
    }
    // visualId_ is kept for acceptsWindow's comparison; screen_ for the extension queries and
    // refreshRate.
    visualId_ = XVisualIDFromVisual(attributes.visual);
    screen_ = XScreenNumberOfScreen(attributes.screen);

    int count = 0;
    // XFree releases the array on both returns below.
    std::unique_ptr<GLXFBConfig, int (*)(void*)> configs(glXGetFBConfigs(display_, screen_, &count), XFree);
    // Starts below any score so the first matching config is taken even with score 0; config_ is
    // null after destroy, so it stays null when nothing matches.
    int bestScore = -1;
    for (int i = 0; i < count; ++i) {
        GLXFBConfig config = configs.get()[i];
        if (static_cast<unsigned long>(configAttrib(display_, config, GLX_VISUAL_ID)) != visualId_ ||
            !configAttrib(display_, config, GLX_DOUBLEBUFFER) ||
            !(configAttrib(display_, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) ||
            !(configAttrib(display_, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT))
            continue;
        // Depth is worth 2 and stencil 1, so depth outweighs stencil: a depth-only config (2)
        // beats a stencil-only one (1). The strict comparison keeps the first of equal scores.
        const int score = (configAttrib(display_, config, GLX_DEPTH_SIZE) >= 24 ? 2 : 0) +
                          (configAttrib(display_, config, GLX_STENCIL_SIZE) >= 8 ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            config_ = config;
        }
    }
    if (!config_) {
        error = "no double-buffered OpenGL configuration matches the window's visual";
        return false;
    }
    return true;
}

// Tries a 4.5 compatibility profile when the ARB extension exists, then a legacy context. A
// context returned while the trap saw an X error is destroyed and counts as none. Both failing
// gives kContextRefused, the same text as the test seam.
bool GlxContext::createContext(std::string& error)
{
    if (contextsRefused.load()) {
        error = kContextRefused;
        return false;
    }
    if (epoxy_has_glx_extension(display_, screen_, "GLX_ARB_create_context_profile")) {
        const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB,
                                  kRequiredGlVersion / 10,
                                  GLX_CONTEXT_MINOR_VERSION_ARB,
                                  kRequiredGlVersion % 10,
                                  GLX_CONTEXT_PROFILE_MASK_ARB,
                                  GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB,
                                  None};
        bgfx_gl::XErrorTrap trap(display_);
        context_ = glXCreateContextAttribsARB(display_, config_, nullptr, True, attributes);
        if (!trap.ok() && context_) {
            glXDestroyContext(display_, context_);
            context_ = nullptr;
        }
    }
    if (!context_) {
        // A legacy context is good enough when its version is (checked later).
        bgfx_gl::XErrorTrap trap(display_);
        context_ = glXCreateNewContext(display_, config_, GLX_RGBA_TYPE, nullptr, True);
        if (!trap.ok() && context_) {
            glXDestroyContext(display_, context_);
            context_ = nullptr;
        }
    }
    if (!context_)
        error = kContextRefused;
    return context_ != nullptr;
}

// Does nothing without a connection, so the destructor and create's error paths can both call it.
// The context is unbound before it is destroyed, and every cached field is reset so that current_
// cannot name a window on a closed connection.
void GlxContext::destroy()
{
    if (!display_)
        return;
    if (context_) {
        glXMakeCurrent(display_, None, nullptr);
        glXDestroyContext(display_, context_);
    }
    XCloseDisplay(display_);
    display_ = nullptr;
    context_ = nullptr;
    config_ = nullptr;
    mainWindow_ = 0;
    current_ = 0;
}

// Skips the GLX call when the window is bound already; after a failure current_ is 0, so the next
// call retries.
bool GlxContext::makeCurrent(XWindowId window)
{
    if (window == current_)
        return true;
    bool made = false;
    {
        bgfx_gl::XErrorTrap trap(display_);
        made = glXMakeCurrent(display_, window, context_) && trap.ok();
    }
    if (made) {
        current_ = window;
        return true;
    }
    // Keep a drawable bound so that offscreen work goes on.
    current_ = 0;
    // Rebinds the main window unless it was the one that failed, so the recursion goes one level
    // at most; if the main window fails too, current_ stays 0.
    if (window != mainWindow_)
        makeCurrent(mainWindow_);
    return false;
}

// A window that can no longer be bound, such as one its owner destroyed, gets no swap.
void GlxContext::swapBuffers(XWindowId window)
{
    if (makeCurrent(window))
        glXSwapBuffers(display_, window);
}

// False keeps queued events; only this connection's requests are waited for.
void GlxContext::sync()
{
    XSync(display_, False);
}

// XGetGeometry on a destroyed window raises BadDrawable, caught by the trap; width and height are
// left untouched on failure.
bool GlxContext::windowSize(XWindowId window, uint32_t& width, uint32_t& height)
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    bgfx_gl::XErrorTrap trap(display_);
    if (!XGetGeometry(display_, window, &root, &x, &y, &w, &h, &border, &depth) || !trap.ok())
        return false;
    width = w;
    height = h;
    return true;
}

// Only the visual is compared, because the config chosen for the main window is tied to that
// visual.
bool GlxContext::acceptsWindow(XWindowId window)
{
    XWindowAttributes attributes{};
    bgfx_gl::XErrorTrap trap(display_);
    return XGetWindowAttributes(display_, window, &attributes) && trap.ok() &&
           XVisualIDFromVisual(attributes.visual) == visualId_;
}

// Finds the active CRTC whose rectangle holds the window's centre in root coordinates and returns
// its mode's rate, dotClock / (hTotal * vTotal) rounded: 148500000 / (2200 * 1125) = 60. Returns 0
// without RandR, on an X error, when no CRTC holds the centre, or for zero totals.
uint32_t GlxContext::refreshRate(XWindowId window)
{
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display_, &eventBase, &errorBase))
        return 0;
    const Window root = RootWindow(display_, screen_);
    XWindowAttributes attributes{};
    int centreX = 0, centreY = 0;
    {
        bgfx_gl::XErrorTrap trap(display_);
        Window child = 0;
        if (!XGetWindowAttributes(display_, window, &attributes) ||
            !XTranslateCoordinates(display_, window, root, attributes.width / 2, attributes.height / 2, &centreX,
                                   &centreY, &child) ||
            !trap.ok())
            return 0;
    }
    std::unique_ptr<XRRScreenResources, void (*)(XRRScreenResources*)> resources(
        XRRGetScreenResourcesCurrent(display_, root), XRRFreeScreenResources);
    if (!resources)
        return 0;
    for (int c = 0; c < resources->ncrtc; ++c) {
        std::unique_ptr<XRRCrtcInfo, void (*)(XRRCrtcInfo*)> crtc(
            XRRGetCrtcInfo(display_, resources.get(), resources->crtcs[c]), XRRFreeCrtcInfo);
        // A CRTC with mode 0 is off. The bounds are half-open, so a centre on a right or bottom
        // edge belongs to the neighbour.
        if (!crtc || !crtc->mode || centreX < crtc->x || centreY < crtc->y ||
            centreX >= crtc->x + static_cast<int>(crtc->width) || centreY >= crtc->y + static_cast<int>(crtc->height))
            continue;
        for (int m = 0; m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id == crtc->mode && mode.hTotal && mode.vTotal)
                return static_cast<uint32_t>(
                    std::lround(static_cast<double>(mode.dotClock) / (double(mode.hTotal) * mode.vTotal)));
        }
    }
    return 0;
}

// Needs this context current, since both glGetString and the MESA query read the current context.
// The vendor comes first from the name and is replaced by the MESA id when that is valid; the
// device id comes only from MESA.
void GlxContext::rendererIds(uint16_t& vendorId, uint16_t& deviceId)
{
    vendorId = vendorIdFromName(reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    deviceId = 0;
    if (!epoxy_has_glx_extension(display_, screen_, "GLX_MESA_query_renderer"))
        return;
    unsigned int vendor = 0, device = 0;
    if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VENDOR_ID_MESA, &vendor))
        vendorId = pciIdOf(vendor) ? pciIdOf(vendor) : vendorId;
    if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_DEVICE_ID_MESA, &device))
        deviceId = pciIdOf(device);
}

} // namespace bgfx::detail

// Affects contexts created after the call; an existing context is left alone.
void bgfx_gl::refuseContexts(bool refuse)
{
    bgfx::detail::contextsRefused.store(refuse);
}
