/*
 * Carries out keep-awake requests on X11 with one process-wide record behind a mutex: request
 * stores and counts the flags and, when continuous, holds or gives back the display; recorded
 * returns a copy. Holding opens its own X connection and suspends the screen saver and disables
 * DPMS only where the server supports them. Each step taken is noted, so giving back undoes just
 * those steps and closes the connection.
 */
#include "keep_awake.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <mutex>

namespace keep_awake {

namespace {

struct held_display {
    std::mutex mutex;
    record state;
    // A connection of our own, open while the display is held; the server
    // also undoes the suspension should the process end without giving back.
    Display* display = nullptr;
};

held_display& layer()
{
    // A function-local static, built once on first use even when threads race to it.
    static held_display instance;
    return instance;
}

bool can_suspend_screen_saver(Display* display)
{
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    // Suspension needs the screen saver extension at version 1.1 or later; a 1.0 server is passed
    // over.
    return XScreenSaverQueryExtension(display, &event_base, &error_base) &&
           XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

bool dpms_enabled(Display* display)
{
    int event_base = 0;
    int error_base = 0;
    CARD16 level = 0;
    BOOL enabled = False;
    // DPMS is switched off only where it is currently enabled, so giving back never enables a DPMS
    // that was off before.
    return DPMSQueryExtension(display, &event_base, &error_base) && DPMSCapable(display) &&
           DPMSInfo(display, &level, &enabled) && enabled;
}

void hold(held_display& held)
{
    // A display already held is left as it is, so repeated requests do not open further
    // connections.
    if (held.display)
        return;
    held.display = XOpenDisplay(nullptr);
    if (!held.display)
        return;
    // Requests of extensions the server lacks would raise X errors.
    if (can_suspend_screen_saver(held.display)) {
        XScreenSaverSuspend(held.display, True);
        held.state.screenSaverSuspended = true;
    }
    if (dpms_enabled(held.display)) {
        DPMSDisable(held.display);
        held.state.dpmsSwitchedOff = true;
    }
    // Flushes the requests and waits for the server before the lock is released.
    XSync(held.display, False);
}

void give_back(held_display& held)
{
    if (!held.display)
        return;
    if (held.state.dpmsSwitchedOff)
        DPMSEnable(held.display);
    if (held.state.screenSaverSuspended)
        XScreenSaverSuspend(held.display, False);
    XSync(held.display, False);
    XCloseDisplay(held.display);
    held.display = nullptr;
    // The notes are cleared so the next hold records only what it does itself.
    held.state.screenSaverSuspended = false;
    held.state.dpmsSwitchedOff = false;
}

} // namespace

void request(uint32_t flags)
{
    held_display& held = layer();
    std::lock_guard<std::mutex> lock(held.mutex);
    held.state.flags = flags;
    ++held.state.requests;
    if ((flags & continuous) == 0)
        return;
    if (flags & display_required)
        hold(held);
    else
        give_back(held);
}

record recorded()
{
    held_display& held = layer();
    std::lock_guard<std::mutex> lock(held.mutex);
    return held.state;
}

} // namespace keep_awake
