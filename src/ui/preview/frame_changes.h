#pragma once
// A shown top-level window given a frame or freed of it, one change at a
// time. A window manager reads a mapped window's new decoration hints
// (_MOTIF_WM_HINTS) as they come, and one that reads a second change while
// it still puts the window in or out of a frame for the first can leave the
// window elsewhere than it believes, for good. So a change waits until the
// window manager has answered the one before on the shown window: it told
// the frame's widths for it (_NET_FRAME_EXTENTS), moved the window into
// another frame or out of one and placed it, or withdrew the window; or
// until a while has passed, for one that tells nothing. Only the last wish
// waits. Read from the X events Qt receives for the window.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

class FrameChanges : public QObject, public QAbstractNativeEventFilter {
public:
    // `apply` gives the window its frame (true) or takes it away, through
    // its window flags.
    FrameChanges(QWidget& window, std::function<void(bool framed)> apply);
    ~FrameChanges() override;
    FrameChanges(const FrameChanges&) = delete;
    FrameChanges& operator=(const FrameChanges&) = delete;

    void ask(bool framed);

    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;

private:
    bool framed() const;
    void change(bool framed);
    void answered();

    QWidget& window_;
    std::function<void(bool)> apply_;
    bool wish_ = true;
    // The frame of the change the window manager has yet to answer, and
    // whether the X server has its hints yet: what the window manager told
    // before that is no answer.
    std::optional<bool> awaited_;
    bool written_ = false;
    // It has since moved the window into another frame or out of one.
    bool reframed_ = false;
    QTimer patience_;
    unsigned long frameHints_ = 0;
    unsigned long frameExtents_ = 0;
    unsigned long wmState_ = 0;
};
