#pragma once
// X11 services shared by the rendering layer and the native windows.

#include <bgfx_gl/log_function.h>

struct _XDisplay;

namespace bgfx_gl {

// Call first thing in main, before Qt and wx open their X connections:
// turns on Xlib's thread support and installs an error handler that logs X
// errors instead of ending the process (Xlib's default handler exits).
// Toolkits installed later hand the errors of connections they do not own on
// to it. The errors are written through `log`. Later calls do nothing.
void prepareX11(LogFunction log = nullptr);

// Windows other than the main one (the preview) keep the picture put last
// as their background, so that one mapped again with its parent shows it
// at once. Their owner says when it hides such a window itself and when it
// shows it again: a hidden window keeps no picture and takes none, so that
// shown again it is black until its next picture rather than showing one
// from before the hide. Any thread; returns once the window keeps none.
void setOtherWindowShown(void* window, bool shown);

// Catches the X errors of the requests made on one connection while it
// lives. Errors of other connections meanwhile go to the handler installed
// before. Traps are serialised process-wide and must not nest.
class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server to process every request so far; true when none
    // of them failed since the trap was set.
    bool ok();
    // The X error code of the first failure, 0 for none.
    int firstError() const;

private:
    _XDisplay* display_;
};

} // namespace bgfx_gl
