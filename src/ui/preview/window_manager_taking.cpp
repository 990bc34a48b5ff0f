/*
 * Tracks whether the window manager has taken a top-level window since its last map, by watching
 * Qt's native X events for a new WM_STATE on it. On X11 the constructor interns the atom and
 * installs the filter; mapped() starts the wait where a window manager runs, and the filter ends
 * it. Events are only observed, never consumed.
 */
#include "window_manager_taking.h"

#include "SLMRendererBGFX/platform/native_window.h"

#include <QCoreApplication>
#include <QWidget>
#include <QX11Info>

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

WindowManagerTaking::WindowManagerTaking(const QWidget& window) : window_(window)
{
    if (!QX11Info::isPlatformX11())
        return;
    wmState_ = XInternAtom(QX11Info::display(), "WM_STATE", False);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowManagerTaking::~WindowManagerTaking()
{
    // wmState_ is nonzero only where the constructor installed the filter, so removal pairs with
    // installation.
    if (wmState_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowManagerTaking::mapped()
{
    awaited_ = wmState_ && windowManagerRuns();
}

bool WindowManagerTaking::nativeEventFilter(const QByteArray& type, void* message, long*)
{
    if (!awaited_ || type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr uint8_t kSentByAClient = 0x80;
    // Masking the high bit matches events sent by a client through the server as well as the
    // server's own.
    if ((event->response_type & ~kSentByAClient) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    // The created-attribute check comes first because winId() would otherwise create the native
    // window; a deleted WM_STATE does not end the wait.
    if (change->atom == wmState_ && change->state == XCB_PROPERTY_NEW_VALUE &&
        window_.testAttribute(Qt::WA_WState_Created) && change->window == window_.winId())
        awaited_ = false;
    return false;
}
