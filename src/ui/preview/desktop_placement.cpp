#include "desktop_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QX11Info>

#include <cmath>

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

namespace {

// A screen's place in desktop pixels: Qt keeps its top left corner and
// divides its size by its scale.
QRect desktopPixelsOf(const QScreen& screen)
{
    const QRect qt = screen.geometry();
    const qreal scale = screen.devicePixelRatio();
    return QRect(qt.topLeft(), QSize(int(std::lround(qt.width() * scale)), int(std::lround(qt.height() * scale))));
}

// The screen the point lies on, else the primary one; null without screens.
const QScreen* screenAt(const QPoint& desktop)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (desktopPixelsOf(*screen).contains(desktop))
            return screen;
    return QGuiApplication::primaryScreen();
}

qreal scaleAt(const QPoint& desktop)
{
    const QScreen* screen = screenAt(desktop);
    return screen ? screen->devicePixelRatio() : 1.0;
}

int scaled(int length, qreal scale)
{
    return int(std::lround(length / scale));
}

} // namespace

QPoint qtPixelsOf(const QPoint& desktop)
{
    const QScreen* screen = screenAt(desktop);
    if (!screen)
        return desktop;
    const QPoint origin = screen->geometry().topLeft();
    const qreal scale = screen->devicePixelRatio();
    return origin + QPoint(scaled(desktop.x() - origin.x(), scale), scaled(desktop.y() - origin.y(), scale));
}

QRect qtPixelsOf(const QRect& desktop)
{
    const qreal scale = scaleAt(desktop.topLeft());
    return QRect(qtPixelsOf(desktop.topLeft()), QSize(scaled(desktop.width(), scale), scaled(desktop.height(), scale)));
}

QSize desktopSizeInPixels()
{
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all |= desktopPixelsOf(*screen);
    return all.size();
}

// Qt's own connection: the X server takes the request after those Qt made
// before, whatever Qt still holds in its buffer.
void placeClientArea(QWidget& window, const QRect& desktop)
{
    if (!QX11Info::isPlatformX11())
        return;
    Display* display = QX11Info::display();
    XMoveResizeWindow(display, window.winId(), desktop.x(), desktop.y(), unsigned(desktop.width()),
                      unsigned(desktop.height()));
    XFlush(display);
}

void placeFrame(QWidget& window, const QPoint& desktop)
{
    if (!QX11Info::isPlatformX11())
        return;
    // The frame's width and title bar, as Qt last heard of them.
    const QPoint frame = window.geometry().topLeft() - window.pos();
    const qreal scale = window.devicePixelRatioF();
    Display* display = QX11Info::display();
    XMoveWindow(display, window.winId(), desktop.x() + int(std::lround(frame.x() * scale)),
                desktop.y() + int(std::lround(frame.y() * scale)));
    XFlush(display);
}
