#include <bgfx_gl/x11.h>

#include "log.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace bgfx_gl {

namespace {

int logXError(Display* display, XErrorEvent* event)
{
    if (debug_logging) {
        char text[256] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        log_entry(log_level::warning)
            .append(L"X error ")
            .append(static_cast<int>(event->error_code))
            .append(L" (")
            .append(text)
            .append(L") of request ")
            .append(static_cast<int>(event->request_code))
            .append(L".")
            .append(static_cast<int>(event->minor_code))
            .append(L" on resource ")
            .append(reinterpret_cast<const void*>(event->resourceid));
    }
    return 0;
}

struct Trap {
    std::atomic<Display*> display{nullptr};
    std::atomic<XErrorHandler> previous{nullptr};
    std::atomic<int> firstError{0};
};

std::mutex trapMutex;
Trap trap;
std::atomic<bool> trapActive{false};

int trapHandler(Display* display, XErrorEvent* event)
{
    if (trapActive && display == trap.display) {
        int none = 0;
        trap.firstError.compare_exchange_strong(none, event->error_code);
        return 0;
    }
    const XErrorHandler previous = trap.previous;
    return previous ? previous(display, event) : logXError(display, event);
}

} // namespace

void prepareX11()
{
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(logXError);
    });
}

XErrorTrap::XErrorTrap(_XDisplay* display) : display_(display)
{
    trapMutex.lock();
    // Errors of earlier requests belong to whoever handled them before.
    XSync(display_, False);
    trap.display = display_;
    trap.firstError = 0;
    trap.previous = XSetErrorHandler(trapHandler);
    trapActive = true;
}

XErrorTrap::~XErrorTrap()
{
    XSync(display_, False);
    trapActive = false;
    XSetErrorHandler(trap.previous);
    trap.previous = nullptr;
    trap.display = nullptr;
    trapMutex.unlock();
}

bool XErrorTrap::ok()
{
    XSync(display_, False);
    return trap.firstError == 0;
}

int XErrorTrap::firstError() const
{
    return trap.firstError;
}

} // namespace bgfx_gl
