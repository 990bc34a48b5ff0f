/*
 * Maps a captured screen onto the preview as a source rectangle in the capture and a target
 * rectangle in the view. Fitting scales the whole capture into the view at its own aspect,
 * centred; otherwise each axis is centred alone and zoom and scroll choose the capture part shown.
 */
#include "screenshot_mapping.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kSameAspect = 0.0001;

int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

ScreenshotMapping fitted(QSize capture, QSize view)
{
    const QRect whole(QPoint(0, 0), capture);
    const double captureAspect = double(capture.width()) / capture.height();
    const double viewAspect = double(view.width()) / view.height();
    if (std::fabs(captureAspect - viewAspect) <= kSameAspect)
        return {whole, QRect(QPoint(0, 0), view)};
    // A 1920x1080 capture in an 800x600 view gives height 450 < 600, so the target is (0, 75, 800,
    // 450).
    const int height = int(double(capture.height()) / capture.width() * view.width());
    if (height >= view.height()) {
        const int width = int(int64_t(view.height()) * capture.width() / capture.height());
        return {whole, QRect((view.width() - width) / 2, 0, width, view.height())};
    }
    return {whole, QRect(0, (view.height() - height) / 2, view.width(), height)};
}

// One axis of the unfitted view: the common length, where it starts in the
// capture and where in the view.
struct Axis {
    int source = 0;
    int target = 0;
    int length = 0;
};

Axis centred(int capture, int view)
{
    if (view < capture)
        return {(capture - view) / 2, 0, view};
    return {0, (view - capture) / 2, capture};
}

} // namespace

ScreenshotMapping mapScreenshot(QSize capture, QSize view, bool fit, float zoom, int scrollX, int scrollY)
{
    if (fit)
        return fitted(capture, view);
    const Axis x = centred(capture.width(), view.width());
    const Axis y = centred(capture.height(), view.height());
    const int width = roundHalfUp(x.length / double(zoom));
    const int height = roundHalfUp(y.length / double(zoom));
    const int offsetX = roundHalfUp(scrollX / double(zoom));
    const int offsetY = roundHalfUp(scrollY / double(zoom));
    // With zoom 2, length 800, source 560 and no scroll, width is 400 and x is 560 + 200 = 760:
    // the middle 400 capture pixels fill 800 view pixels.
    const QRect source(x.source - (offsetX + (width - x.length) / 2), y.source - (offsetY + (height - y.length) / 2),
                       width, height);
    return {source, QRect(x.target, y.target, x.length, y.length)};
}
