#pragma once
// A client gives the preview's rectangle in desktop pixels, as the SLM's own
// rectangle is, while Qt's scaling (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS,
// QT_AUTO_SCREEN_SCALE_FACTOR) reads every geometry in pixels divided by the
// scale of the screen they lie on. And Qt asks the X server for a geometry
// only when it differs from the one it last heard of, which a window manager
// may report late. These put a top-level window exactly where asked.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Qt's pixels for a point or rectangle in desktop pixels: each screen keeps
// its top left corner and is divided by its scale.
QPoint qtPixelsOf(const QPoint& desktop);
QRect qtPixelsOf(const QRect& desktop);
// The size of all screens together in desktop pixels.
QSize desktopSizeInPixels();

// Asks for the window's client area at the rectangle, or for its frame's
// top left corner at the point keeping its size, in desktop pixels, after
// whatever Qt asked before. Qt's own record of the place follows once the
// window manager has moved the window. Nothing without an X display.
void placeClientArea(QWidget& window, const QRect& desktop);
void placeFrame(QWidget& window, const QPoint& desktop);
