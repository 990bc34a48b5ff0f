#pragma once
// Which part of a screen capture the capture view draws, and where: the
// whole capture fitted into the view with its aspect ratio kept, or a part
// around its centre at a zoom, shifted by the scroll offsets.

#include <QRect>
#include <QSize>

struct ScreenshotMapping {
    QRect source;
    QRect target;
};

// `view` is the view's own rectangle; the scroll offsets are the negated
// scroll bar values.
ScreenshotMapping mapScreenshot(QSize capture, QSize view, bool fit, float zoom, int scrollX, int scrollY);
