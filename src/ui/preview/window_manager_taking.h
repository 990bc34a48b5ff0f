#pragma once
// Whether the window manager has taken a top-level window since the window
// was last mapped: it writes the window's WM_STATE as it takes it. Read from
// the X events Qt receives for the window.

#include <QAbstractNativeEventFilter>

class QWidget;

class WindowManagerTaking : public QAbstractNativeEventFilter {
public:
    explicit WindowManagerTaking(const QWidget& window);
    ~WindowManagerTaking() override;
    WindowManagerTaking(const WindowManagerTaking&) = delete;
    WindowManagerTaking& operator=(const WindowManagerTaking&) = delete;

    // The window was just mapped: a window manager, where one runs, takes it next.
    void mapped();
    // Mapped, and not taken yet by the window manager that runs.
    bool awaited() const { return awaited_; }

    bool nativeEventFilter(const QByteArray& type, void* message, long* result) override;

private:
    const QWidget& window_;
    unsigned long wmState_ = 0;
    bool awaited_ = false;
};
