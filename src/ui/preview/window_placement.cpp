#include "window_placement.h"

#include "window_manager_requests.h"
#include "SLMRendererBGFX/platform/native_window.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <QX11Info>

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

constexpr long kNormalState = 1;

} // namespace

WindowPlacement::WindowPlacement(QWidget& window) : window_(window)
{
    if (!QX11Info::isPlatformX11())
        return;
    wmState_ = XInternAtom(QX11Info::display(), "WM_STATE", False);
    frameExtents_ = XInternAtom(QX11Info::display(), "_NET_FRAME_EXTENTS", False);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowPlacement::~WindowPlacement()
{
    if (wmState_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowPlacement::askClientArea(const QRect& area)
{
    asked_ = area;
    ask();
}

void WindowPlacement::askFrameCorner(const QPoint& corner)
{
    // The size it has now, kept for the requests after: a window manager
    // that gives the window another frame may change the client area's
    // size with it.
    asked_ = FrameCorner{corner, serverSize(window_).value_or(window_.size())};
    ask();
}

void WindowPlacement::aboutToMap()
{
    const std::optional<QRect> area = clientAreaAsked();
    if (area && window_.testAttribute(Qt::WA_WState_Created))
        ::askClientArea(window_, *area, false);
}

void WindowPlacement::mapped()
{
    awaited_ = wmState_ && windowManagerRuns();
}

bool WindowPlacement::managed() const
{
    return window_.isVisible() && !awaited_ && state_ == kNormalState;
}

bool WindowPlacement::framed() const
{
    return !window_.windowFlags().testFlag(Qt::FramelessWindowHint);
}

std::optional<QRect> WindowPlacement::clientAreaAsked() const
{
    if (const auto* area = std::get_if<QRect>(&asked_))
        return *area;
    const auto* frameCorner = std::get_if<FrameCorner>(&asked_);
    if (!frameCorner)
        return std::nullopt;
    const QMargins& frame = frames_[framed()];
    return QRect(frameCorner->corner + QPoint(frame.left(), frame.top()), frameCorner->size);
}

void WindowPlacement::ask()
{
    const std::optional<QRect> area = clientAreaAsked();
    if (area && window_.testAttribute(Qt::WA_WState_Created))
        ::askClientArea(window_, *area, managed());
}

void WindowPlacement::askAgainSoon()
{
    if (askQueued_)
        return;
    askQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            askQueued_ = false;
            if (!managed())
                return;
            ask();
            // A window manager that took the window anew, or gave it a new
            // frame, may have dropped its state; Qt's connection, after the
            // place.
            askToKeepNativeWindowAbove(reinterpret_cast<NativeWindowHandle>(window_.winId()),
                                       window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                                       QX11Info::display());
        },
        Qt::QueuedConnection);
}

bool WindowPlacement::nativeEventFilter(const QByteArray& type, void* message, long*)
{
    if (!wmState_ || type != "xcb_generic_event_t" || !window_.testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr uint8_t kSentByAClient = 0x80;
    const uint8_t kind = event->response_type & ~kSentByAClient;
    const xcb_window_t window = xcb_window_t(window_.winId());
    if (kind == XCB_REPARENT_NOTIFY) {
        // Into a frame of the window manager's, or out of one.
        if (reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == window)
            askAgainSoon();
        return false;
    }
    if (kind != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (change->window != window)
        return false;
    if (change->atom == wmState_) {
        if (change->state == XCB_PROPERTY_NEW_VALUE)
            awaited_ = false;
        const long state = windowManagerState(window_);
        if (state != state_) {
            state_ = state;
            askAgainSoon();
        }
    } else if (change->atom == frameExtents_) {
        const QMargins extents = frameExtents(window_).value_or(QMargins());
        if (extents != extents_) {
            extents_ = extents;
            frames_[extents.top() > 0] = extents;
            askAgainSoon();
        }
    }
    return false;
}
