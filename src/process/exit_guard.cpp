#include "exit_guard.h"

#include "process/support/log.h"

#include <QX11Info>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> guarding{false};
XIOErrorHandler handler_before = nullptr;

[[noreturn]] void end_as_the_x_server_went_away()
{
    log_entry(log_level::error)
        .append(L"The X server went away (its connection broke) while the process served: it ends at once with 1.");
    ::_exit(1);
}

// Qt's exit when its X connection broke.
bool qt_x_connection_broke()
{
    return QX11Info::isPlatformX11() && QX11Info::connection() && xcb_connection_has_error(QX11Info::connection());
}

void end_at_once()
{
    if (!guarding.load())
        return;
    if (qt_x_connection_broke())
        end_as_the_x_server_went_away();
    log_entry(log_level::error).append(L"The process was asked to exit while it served: it ends at once with 1.");
    ::_exit(1);
}

// Xlib's, where a connection of the renderer or of GTK broke first: GTK's
// own handler would end the process without a word in the log.
int x_connection_broke(Display*)
{
    end_as_the_x_server_went_away();
}

} // namespace

exit_guard::exit_guard()
{
    static const bool registered = std::atexit(end_at_once) == 0;
    guarding = registered;
    handler_before = XSetIOErrorHandler(x_connection_broke);
}

exit_guard::~exit_guard()
{
    XSetIOErrorHandler(handler_before);
    guarding = false;
}
