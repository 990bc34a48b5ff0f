#include "frame_changes.h"

#include "window_manager_requests.h"
#include "SLMRendererBGFX/platform/native_window.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <QX11Info>

#include <utility>

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

// Far longer than a window manager takes to reframe a window, even on a
// loaded machine.
constexpr int kAnswerPatienceMs = 2000;

} // namespace

FrameChanges::FrameChanges(QWidget& window, std::function<void(bool framed)> apply)
    : window_(window), apply_(std::move(apply))
{
    patience_.setSingleShot(true);
    patience_.setInterval(kAnswerPatienceMs);
    connect(&patience_, &QTimer::timeout, this, &FrameChanges::answered);
    if (!QX11Info::isPlatformX11())
        return;
    frameHints_ = XInternAtom(QX11Info::display(), "_MOTIF_WM_HINTS", False);
    frameExtents_ = XInternAtom(QX11Info::display(), "_NET_FRAME_EXTENTS", False);
    wmState_ = XInternAtom(QX11Info::display(), "WM_STATE", False);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameChanges::~FrameChanges()
{
    if (wmState_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FrameChanges::framed() const
{
    return asksForFrame(window_);
}

void FrameChanges::ask(bool framed)
{
    wish_ = framed;
    if (!awaited_)
        change(framed);
}

void FrameChanges::change(bool framed)
{
    if (framed == this->framed())
        return;
    apply_(framed);
    if (!wmState_ || !window_.isVisible() || !windowManagerRuns())
        return;
    awaited_ = framed;
    written_ = false;
    reframed_ = false;
    patience_.start();
}

void FrameChanges::answered()
{
    awaited_.reset();
    patience_.stop();
    // Once the events Qt has now are handled, the window's placement among
    // them, as the frame they tell of.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!awaited_)
                change(wish_);
        },
        Qt::QueuedConnection);
}

bool FrameChanges::nativeEventFilter(const QByteArray& type, void* message, long*)
{
    if (!awaited_ || type != "xcb_generic_event_t" || !window_.testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    constexpr uint8_t kSentByAClient = 0x80;
    const uint8_t kind = event->response_type & ~kSentByAClient;
    const xcb_window_t window = xcb_window_t(window_.winId());
    // A window manager that moved the window into another frame, or out
    // of one, and has placed it since (ICCCM: it tells the place, by a real
    // or a synthetic event) is done with it; one that had not placed it yet
    // may still move it as it found it before.
    if (kind == XCB_REPARENT_NOTIFY && written_) {
        reframed_ = reframed_ || reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == window;
        return false;
    }
    if (kind == XCB_CONFIGURE_NOTIFY) {
        if (reframed_ && reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == window)
            answered();
        return false;
    }
    if (kind != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (change->window != window)
        return false;
    if (change->atom == frameHints_) {
        written_ = true;
    } else if (written_ && change->atom == frameExtents_) {
        if ((frameExtents(window_).value_or(QMargins()).top() > 0) == *awaited_)
            answered();
    } else if (change->atom == wmState_ && windowManagerState(window_) == 0) {
        answered();
    }
    return false;
}
