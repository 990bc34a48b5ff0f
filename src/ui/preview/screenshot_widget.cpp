// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "process/support/log.h"

#include "screenshot_widget.h"

#include "preview_widget_form.h"
#include "SLMRendererBGFX/platform/desktop_capture.h"
#include "screenshot_mapping.h"
#include "SLMRendererBGFX/slm_renderer.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kCaptureIntervalMs = 100;

// Where nothing could be read: diagonal stripes that no SLM picture of grey
// levels is taken for.
constexpr int kStripeWidth = 16;
constexpr uint8_t kStripe[2][3] = {{150, 40, 40}, {50, 50, 50}};

void hatchUnread(std::vector<uint8_t>& rgb, const std::vector<uint8_t>& unread, int width)
{
    for (size_t i = 0; i < unread.size(); ++i) {
        if (!unread[i])
            continue;
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        const uint8_t* stripe = kStripe[((x + y) / kStripeWidth) % 2];
        std::copy(stripe, stripe + 3, &rgb[i * 3]);
    }
}

} // namespace

SLMRendererScreenshotWidget::SLMRendererScreenshotWidget(QWidget* parent) : QWidget(parent) {}

void SLMRendererScreenshotWidget::setRenderer(SLMRenderer* renderer)
{
    renderer_ = renderer;
}

void SLMRendererScreenshotWidget::setCapturing(bool on)
{
    if (on && timerId_ == -1) {
        // A capture started anew tells the log again what it cannot show.
        reading_ = Reading::NotYet;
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
    const DesktopCapture read =
        captureDesktopPicture(screen.x, screen.y, screen.width, screen.height, false, pixels_.data());
    switch (read.source) {
    case DesktopCapture::Source::Nothing:
        // A picture of before would pass for the SLM screen of now.
        capture_ = QPixmap();
        tell(Reading::Nothing, read.shortfall());
        repaint();
        return;
    case DesktopCapture::Source::Screen:
        tell(Reading::Screen, {});
        break;
    case DesktopCapture::Source::Windows:
        hatchUnread(pixels_, read.unread, screen.width);
        tell(read.unread.empty() ? Reading::XWindows : Reading::XWindowsInPart, read.shortfall());
        break;
    }
    const QImage image(pixels_.data(), screen.width, screen.height, qsizetype(rowBytes), QImage::Format_RGB888);
    capture_ = QPixmap::fromImage(image);
    repaint();
}

void SLMRendererScreenshotWidget::tell(Reading reading, const std::string& shortfall)
{
    const std::string failure = reading == Reading::Nothing ? shortfall : std::string();
    if (reading == reading_ && failure == failure_)
        return;
    const Reading before = reading_;
    reading_ = reading;
    failure_ = failure;
    const QString onlyXWindows = previewWidgetText(
        "Only X windows can be read on this desktop: shown are the X windows on the SLM screen as the X server "
        "stacks them, without Wayland windows and the mouse cursor.");
    switch (reading) {
    case Reading::NotYet:
    case Reading::Screen:
        note_.clear();
        if (before != Reading::NotYet)
            log_entry(log_level::information).append("Capture SLM Screen: the whole SLM screen is read again.");
        break;
    case Reading::XWindows:
        note_ = onlyXWindows;
        log_entry(log_level::information)
            .append("Capture SLM Screen: this X server does not let the screen be read; the capture shows the X "
                    "windows on the SLM screen as the X server stacks them.");
        break;
    case Reading::XWindowsInPart:
        note_ = onlyXWindows + QLatin1Char(' ') +
                previewWidgetText("Hatched: parts of the SLM screen under no X window, which cannot be read.");
        log_entry(log_level::warning)
            .append("Capture SLM Screen: parts of the SLM screen cannot be read: ")
            .append(shortfall)
            .append(".");
        break;
    case Reading::Nothing:
        note_ = previewWidgetText("The SLM screen cannot be captured: %1.").arg(QString::fromStdString(shortfall));
        log_entry(log_level::warning)
            .append("Capture SLM Screen: the SLM screen cannot be captured: ")
            .append(shortfall)
            .append(".");
        break;
    }
}

void SLMRendererScreenshotWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), background_);
    if (width() < 1 || height() < 1)
        return;
    // The note across the top, the picture below it: nothing of the picture is hidden.
    int top = 0;
    if (!note_.isEmpty()) {
        constexpr int margin = 6;
        const QRect text = painter.boundingRect(QRect(margin, margin, width() - 2 * margin, height()),
                                                Qt::TextWordWrap, note_);
        top = text.bottom() + margin;
        painter.fillRect(QRect(0, 0, width(), top), QColor(48, 48, 48));
        painter.setPen(Qt::white);
        painter.drawText(text, Qt::TextWordWrap, note_);
    }
    if (capture_.isNull() || height() - top < 1)
        return;
    const ScreenshotMapping mapping =
        mapScreenshot(capture_.size(), QSize(width(), height() - top), fit_, zoom_, scrollX_, scrollY_);
    painter.drawPixmap(mapping.target.translated(0, top), capture_, mapping.source);
}
