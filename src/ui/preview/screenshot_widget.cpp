#include "screenshot_widget.h"

#include "SLMRendererBGFX/platform/desktop_capture.h"
#include "screenshot_mapping.h"
#include "SLMRendererBGFX/slm_renderer.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kCaptureIntervalMs = 100;

} // namespace

SLMRendererScreenshotWidget::SLMRendererScreenshotWidget(QWidget* parent) : QWidget(parent) {}

void SLMRendererScreenshotWidget::setRenderer(SLMRenderer* renderer)
{
    renderer_ = renderer;
}

void SLMRendererScreenshotWidget::setCapturing(bool on)
{
    if (on && timerId_ == -1) {
        show();
        timerId_ = startTimer(kCaptureIntervalMs, Qt::CoarseTimer);
    } else if (!on && timerId_ != -1) {
        killTimer(timerId_);
        timerId_ = -1;
        hide();
    }
}

void SLMRendererScreenshotWidget::setZoom(float zoom)
{
    zoom_ = zoom;
    repaint();
}

void SLMRendererScreenshotWidget::setFit(bool fit)
{
    fit_ = fit;
    repaint();
}

void SLMRendererScreenshotWidget::setScroll(int x, int y)
{
    scrollX_ = x;
    scrollY_ = y;
    repaint();
}

QPaintEngine* SLMRendererScreenshotWidget::paintEngine() const
{
    return nullptr;
}

void SLMRendererScreenshotWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId_ || !renderer_)
        return;
    // Read on every tick: the SLM screen may have changed its mode.
    const SLMRenderer::ScreenRect screen = renderer_->screenRect();
    if (screen.width < 1 || screen.height < 1)
        return;
    const size_t rowBytes = size_t(screen.width) * 3;
    pixels_.resize(rowBytes * size_t(screen.height));
    if (!captureDesktop(screen.x, screen.y, screen.width, screen.height, false, pixels_.data()))
        return;
    const QImage image(pixels_.data(), screen.width, screen.height, qsizetype(rowBytes), QImage::Format_RGB888);
    capture_ = QPixmap::fromImage(image);
    repaint();
}

void SLMRendererScreenshotWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), background_);
    if (width() < 1 || height() < 1 || capture_.isNull())
        return;
    const ScreenshotMapping mapping = mapScreenshot(capture_.size(), size(), fit_, zoom_, scrollX_, scrollY_);
    painter.drawPixmap(mapping.target, capture_, mapping.source);
}
