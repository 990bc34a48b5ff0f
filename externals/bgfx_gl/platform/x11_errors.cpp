/*
 * Routes Xlib errors so that none of them ends the process. By default logXError logs each one as
 * a warning. A connection registered with countXErrorsOf has its errors counted into the caller's
 * atomic instead. An XErrorTrap installs trapHandler for one display and keeps the first error
 * code of its requests. The trap holds trapMutex from construction to destruction, so traps run
 * one after another, and it syncs before and after so it catches only its own requests' errors.
 * prepareX11 sets the log function, calls XInitThreads and installs the default handler once.
 */
#include <bgfx_gl/x11.h>

#include "log_line.h"
#include "x11_error_count.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace bgfx_gl {

namespace {

// Keys are connections and values are counters owned by their callers; the mutex is needed because
// registration and the error handler can run on different threads.
std::mutex countedMutex;
std::map<Display*, std::atomic<uint32_t>*> counted;

// Counting happens under the same lock as registration, so a counter that has just been
// unregistered is never incremented afterwards.
bool countedError(Display* display)
{
    std::lock_guard<std::mutex> lock(countedMutex);
    const auto found = counted.find(display);
    if (found == counted.end())
        return false;
    ++*found->second;
    return true;
}

// Always returns 0, so Xlib goes on after the error instead of exiting as its default handler
// does.
int logXError(Display* display, XErrorEvent* event)
{
    if (countedError(display))
        return 0;
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    char resource[32] = {};
    // The resource id is printed as 16 upper-case hex digits after "0x", for example
    // 0x0000000004A00007.
    std::snprintf(resource, sizeof resource, "0x%016" PRIXPTR, static_cast<uintptr_t>(event->resourceid));
    detail::logLine(detail::logWarning, true,
                    "X error " + std::to_string(event->error_code) + " (" + text + ") of request " +
                        std::to_string(event->request_code) + "." + std::to_string(event->minor_code) +
                        " on resource " + resource);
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
    // The trap keeps errors only while it is active and only for its own display; compare_exchange
    // stores the first code and leaves it in place for every later error.
    if (trapActive && display == trap.display) {
        int none = 0;
        trap.firstError.compare_exchange_strong(none, event->error_code);
        return 0;
    }
    // Errors of other connections go to the handler the trap replaced; if there was none, they are
    // logged.
    const XErrorHandler previous = trap.previous;
    return previous ? previous(display, event) : logXError(display, event);
}

} // namespace

void prepareX11(LogFunction log)
{
    // call_once means that a later call, even with another log function, changes nothing.
    static std::once_flag once;
    std::call_once(once, [log] {
        detail::setLogFunction(log);
        XInitThreads();
        XSetErrorHandler(logXError);
    });
}

namespace detail {

// A second registration for the same display replaces its counter; a null count removes the entry,
// and its errors are logged again.
void countXErrorsOf(_XDisplay* display, std::atomic<uint32_t>* count)
{
    std::lock_guard<std::mutex> lock(countedMutex);
    if (count)
        counted[display] = count;
    else
        counted.erase(display);
}

} // namespace detail

XErrorTrap::XErrorTrap(_XDisplay* display) : display_(display)
{
    // The lock stays held until the destructor, so both must run on the same thread, as std::mutex
    // requires.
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
    // Syncing first lets the errors of requests made under the trap arrive while trapActive is
    // still true.
    XSync(display_, False);
    trapActive = false;
    XSetErrorHandler(trap.previous);
    trap.previous = nullptr;
    trap.display = nullptr;
    trapMutex.unlock();
}

bool XErrorTrap::ok()
{
    // Syncing makes the server answer every request sent so far, so their errors are counted
    // before firstError is read.
    XSync(display_, False);
    return trap.firstError == 0;
}

int XErrorTrap::firstError() const
{
    return trap.firstError;
}

} // namespace bgfx_gl
