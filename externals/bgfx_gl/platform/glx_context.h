#pragma once
// The OpenGL context of the rendering layer: a GLX context on an X
// connection of its own, so that the render thread never shares Xlib state
// with the toolkits' connections. Windows come from other connections by id.

#include <cstdint>
#include <string>

struct _XDisplay;
struct __GLXcontextRec;
struct __GLXFBConfigRec;

namespace bgfx::detail {

using XWindowId = unsigned long;

class GlxContext {
public:
    GlxContext() = default;
    GlxContext(const GlxContext&) = delete;
    GlxContext& operator=(const GlxContext&) = delete;
    ~GlxContext() { destroy(); }

    // Connects to the server of `display` (null: $DISPLAY) and makes an
    // OpenGL 4.5 compatibility context current on `window`.
    bool create(_XDisplay* display, XWindowId window, std::string& error);
    void destroy();

    // Cheap when `window` is current already; false when the window is gone.
    bool makeCurrent(XWindowId window);
    bool makeMainCurrent() { return makeCurrent(mainWindow_); }
    void swapBuffers(XWindowId window);
    // Waits until the server has done every request (swaps included).
    void sync();

    bool windowSize(XWindowId window, uint32_t& width, uint32_t& height);
    // A window of the main window's visual can show this context's frames.
    bool acceptsWindow(XWindowId window);
    // Refresh rate of the monitor under the window's centre; 0 when unknown.
    uint32_t refreshRate(XWindowId window);
    // PCI ids of the renderer; 0 where the driver reports none.
    void rendererIds(uint16_t& vendorId, uint16_t& deviceId);

    XWindowId mainWindow() const { return mainWindow_; }

private:
    bool chooseConfig(XWindowId window, std::string& error);
    bool createContext(std::string& error);

    _XDisplay* display_ = nullptr;
    __GLXcontextRec* context_ = nullptr;
    __GLXFBConfigRec* config_ = nullptr;
    unsigned long visualId_ = 0;
    int screen_ = 0;
    XWindowId mainWindow_ = 0;
    XWindowId current_ = 0;
};

} // namespace bgfx::detail
