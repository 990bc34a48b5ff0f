// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "process/support/log.h"

#include "window_placement.h"

#include "geometry_text.h"
#include "window_manager_requests.h"
#include "SLMRendererBGFX/platform/native_window.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <QX11Info>

#include <algorithm>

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
    frameHints_ = XInternAtom(QX11Info::display(), "_MOTIF_WM_HINTS", False);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowPlacement::~WindowPlacement()
{
    if (wmState_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowPlacement::askClientArea(const QRect& area)
{
    ask(area);
}

void WindowPlacement::askFrameCorner(const QPoint& corner)
{
    // The size it has now, kept for the requests after: a window manager
    // that gives the window another frame may change the client area's
    // size with it.
    ask(FrameCorner{corner, serverSize(window_).value_or(window_.size())});
}

void WindowPlacement::ask(const Place& place)
{
    if (place != asked_) {
        constexpr size_t kRecentKept = 8;
        recent_.push_back(place);
        if (recent_.size() > kRecentKept)
            recent_.pop_front();
    }
    asked_ = place;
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
    return asksForFrame(window_);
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
    settled_ = false;
    frameAsked_ = framed();
    const std::optional<QRect> area = clientAreaAsked();
    if (area && window_.testAttribute(Qt::WA_WState_Created))
        answerFrom_ = ::askClientArea(window_, *area, managed());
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

WindowPlacement::Place WindowPlacement::placeTold() const
{
    if (std::holds_alternative<QRect>(asked_))
        return told_;
    if (!std::holds_alternative<FrameCorner>(asked_))
        return {};
    const QMargins& frame = frames_[framed()];
    return FrameCorner{told_.topLeft() - QPoint(frame.left(), frame.top()), told_.size()};
}

void WindowPlacement::configured(const QRect& told, bool onScreen, uint32_t sequence)
{
    // Read from the event, which comes in turn with the others, rather than
    // from the X server, which may be further on.
    told_ = onScreen ? told : QRect(told_.topLeft(), told.size());
    // While the window manager takes the window, and until it has handled
    // the last request: what it does then is its own doing.
    const bool answered = int32_t(sequence - uint32_t(answerFrom_)) >= 0;
    if (!mapped_ || awaited_ || state_ != kNormalState || askQueued_ || !answered)
        return;
    // The client has changed the frame since: the window manager may not
    // have heard of it yet, and tells where the window is in the frame
    // it has.
    if (framed() != frameAsked_) {
        settled_ = false;
        return;
    }
    const Place now = placeTold();
    if (now == asked_) {
        settled_ = true;
        return;
    }
    if (!settled_)
        return;
    // The answer to an earlier request: the window manager has a later one to answer.
    if (std::find(recent_.begin(), recent_.end(), now) != recent_.end()) {
        settled_ = false;
        return;
    }
    // Moved or resized by the user, through the window manager, after the
    // client's last place: the user's place is kept from now on.
    asked_ = now;
    constexpr const char* kMoved = "Preview window moved or resized through the window manager: ";
    if (const auto* area = std::get_if<QRect>(&asked_))
        log_debug(log_level::information, kMoved, "its client area at ", placeText(area->topLeft()), " ",
                  sizeText(area->size()), " is kept.");
    else if (const auto* frameCorner = std::get_if<FrameCorner>(&asked_))
        log_debug(log_level::information, kMoved, "its frame's corner at ", placeText(frameCorner->corner),
                  " and its client area's size ", sizeText(frameCorner->size), " are kept.");
}

bool WindowPlacement::nativeEventFilter(const QByteArray& type, void* message, long*)
{
    if (!wmState_ || type != "xcb_generic_event_t" || !window_.testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr uint8_t kSentByAClient = 0x80;
    const uint8_t kind = event->response_type & ~kSentByAClient;
    const xcb_window_t window = xcb_window_t(window_.winId());
    switch (kind) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        // A window manager tells where the window is on the screen by an
        // event of its own (ICCCM); the X server's tell only its size, its
        // place being within the frame.
        if (change->window == window)
            configured(QRect(change->x, change->y, change->width, change->height), event->response_type & kSentByAClient,
                       event->full_sequence);
        return false;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY:
        // The same layout: the event's window, then the window.
        if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window) {
            mapped_ = kind == XCB_MAP_NOTIFY;
            settled_ = false;
        }
        return false;
    case XCB_REPARENT_NOTIFY:
        // Into a frame of the window manager's, or out of one.
        if (reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == window) {
            settled_ = false;
            askAgainSoon();
        }
        return false;
    case XCB_PROPERTY_NOTIFY:
        break;
    default:
        return false;
    }
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (change->window != window)
        return false;
    if (change->atom == wmState_) {
        if (change->state == XCB_PROPERTY_NEW_VALUE)
            awaited_ = false;
        const long state = windowManagerState(window_);
        if (state != state_) {
            settled_ = false;
            state_ = state;
            askAgainSoon();
        }
    } else if (change->atom == frameExtents_) {
        const QMargins extents = frameExtents(window_).value_or(QMargins());
        // Only new widths above or left of the client area move it in its
        // frame (fluxbox changed the bottom's as the user began to drag the
        // window).
        const bool moves = extents.left() != extents_.left() || extents.top() != extents_.top();
        extents_ = extents;
        frames_[extents.top() > 0] = extents;
        if (moves) {
            settled_ = false;
            askAgainSoon();
        }
    } else if (change->atom == frameHints_) {
        // Another frame asked: the window manager may move the window as it
        // gives it.
        settled_ = false;
    }
    return false;
}
