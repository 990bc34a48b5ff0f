#pragma once
// Where a client asked a top-level window to be, in desktop pixels, kept
// through what the window manager does with the window. A window manager
// that withdraws a window may leave it where its frame was, and one that
// takes a window anew, or gives it a new frame, may put it elsewhere and
// drop its stays-on-top state: each time the window manager has done so
// (it wrote WM_STATE or _NET_FRAME_EXTENTS anew, or moved the window into
// another frame), the place asked and the window's stays-on-top wish are
// asked again. Where the user moves or resizes the window through the
// window manager after that, the user's place is the one kept, until the
// client asks for another. Read from the X events Qt receives for the
// window.

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <deque>
#include <optional>
#include <variant>

class QWidget;

class WindowPlacement : public QObject, public QAbstractNativeEventFilter {
public:
    explicit WindowPlacement(QWidget& window);
    ~WindowPlacement() override;
    WindowPlacement(const WindowPlacement&) = delete;
    WindowPlacement& operator=(const WindowPlacement&) = delete;

    // The client area at the rectangle, or the frame's top left corner at
    // the point with the size and frame the window has; asked at once.
    void askClientArea(const QRect& area);
    void askFrameCorner(const QPoint& corner);
    // The window is about to be mapped from withdrawn: put where asked, for
    // the window manager to take it there.
    void aboutToMap();
    // The window was just mapped: a window manager, where one runs, takes it next.
    void mapped();
    // Mapped, and not taken yet by the window manager that runs.
    bool awaited() const { return awaited_; }

    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;

private:
    // The frame's top left corner, and the client area's size.
    struct FrameCorner {
        QPoint corner;
        QSize size;
        bool operator==(const FrameCorner& other) const { return corner == other.corner && size == other.size; }
        bool operator!=(const FrameCorner& other) const { return !(*this == other); }
    };
    // Nothing asked yet, the client area, or the frame's corner.
    using Place = std::variant<std::monostate, QRect, FrameCorner>;

    // Whether the window manager holds the window: shown, and taken.
    bool managed() const;
    bool framed() const;
    // Where the client area goes for the place asked, inside a frame of the
    // widths the window manager last told for a frame as the window has
    // (or none); nullopt with nothing asked.
    std::optional<QRect> clientAreaAsked() const;
    void ask(const Place& place);
    void ask();
    // Asks again, once the events Qt has now are handled.
    void askAgainSoon();
    // Where the window is as last told, in the terms of the place asked.
    Place placeTold() const;
    // The window was moved or resized: where its client area is on the
    // screen (`onScreen`), or only its size; `sequence`: that of the last
    // request the X server had handled then.
    void configured(const QRect& told, bool onScreen, uint32_t sequence);

    QWidget& window_;
    Place asked_;
    // The client area's place on the screen and its size, as last told.
    QRect told_;
    // The places last asked, whose answers may still be on their way.
    std::deque<Place> recent_;
    // The window manager has put the window where asked after the last
    // request, and has not taken it anew nor been asked for another frame
    // since: a move or resize now is the user's.
    bool settled_ = false;
    // The last request made with the place asked: what the X server made
    // before it had handled it is no answer to it.
    unsigned long answerFrom_ = 0;
    // Whether the window had a frame when the place was last asked.
    bool frameAsked_ = true;
    // Mapped, as the events handled so far tell.
    bool mapped_ = false;
    // The frame's widths the window manager last told, without a frame and with one.
    QMargins frames_[2];
    QMargins extents_;
    long state_ = 0;
    unsigned long wmState_ = 0;
    unsigned long frameExtents_ = 0;
    unsigned long frameHints_ = 0;
    bool awaited_ = false;
    bool askQueued_ = false;
};
