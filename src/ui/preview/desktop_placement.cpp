/*
 * Converts between desktop pixels and Qt's scaled pixels. It finds the screen a point lies on and
 * scales offsets from that screen's top left corner by its device pixel ratio.
 */
#include "desktop_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

// A screen's place in desktop pixels: Qt keeps its top left corner and
// divides its size by its scale.
QRect desktopPixelsOf(const QScreen& screen)
{
    const QRect qt = screen.geometry();
    const qreal scale = screen.devicePixelRatio();
    // A screen at 1920,0 with a Qt geometry of 960 by 540 and scale 2 covers 1920 by 1080 desktop
    // pixels starting at 1920,0.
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
    // On that screen, desktop 2920,100 becomes 1920,0 plus 500,50, which is 2420,50.
    return origin + QPoint(scaled(desktop.x() - origin.x(), scale), scaled(desktop.y() - origin.y(), scale));
}

QRect qtPixelsOf(const QRect& desktop)
{
    // The whole size uses the scale at the top left corner, even when the rectangle reaches onto
    // other screens.
    const qreal scale = scaleAt(desktop.topLeft());
    return QRect(qtPixelsOf(desktop.topLeft()), QSize(scaled(desktop.width(), scale), scaled(desktop.height(), scale)));
}

QSize desktopPixelsOf(const QSize& qt, const QPoint& desktopAt)
{
    return qt * scaleAt(desktopAt);
}

QSize desktopSizeInPixels()
{
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all |= desktopPixelsOf(*screen);
    // This is the bounding box of all screens, so gaps between screens count toward the size.
    return all.size();
}
