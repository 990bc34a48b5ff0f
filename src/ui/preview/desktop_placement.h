#pragma once
// A client gives the preview's rectangle in desktop pixels, as the SLM's own
// rectangle is, while Qt's scaling (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS,
// QT_AUTO_SCREEN_SCALE_FACTOR) reads every geometry in pixels divided by the
// scale of the screen they lie on. These convert between the two.

#include <QPoint>
#include <QRect>
#include <QSize>

// Qt's pixels for a point or rectangle in desktop pixels: each screen keeps
// its top left corner and is divided by its scale.
QPoint qtPixelsOf(const QPoint& desktop);
QRect qtPixelsOf(const QRect& desktop);
// A size in Qt's pixels on the screen at a point in desktop pixels, in
// desktop pixels as Qt gives it to the window manager.
QSize desktopPixelsOf(const QSize& qt, const QPoint& desktopAt);
// The size of all screens together in desktop pixels.
QSize desktopSizeInPixels();
