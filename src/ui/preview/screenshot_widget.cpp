// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "process/support/log.h"

#include "screenshot_widget.h"

#include "preview_widget_form.h"
#include "screenshot_mapping.h"
#include "SLMRendererBGFX/slm_renderer.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr int kCaptureIntervalMs = 100;

// Where nothing could be read: diagonal stripes that no SLM picture of grey
// levels is taken for.
constexpr int kStripeWidth = 16;
constexpr uint8_t kStripe[2][3] = {{150, 40, 40}, {50, 50, 50}};

// The stripes lie across the SLM screen wherever the part read begins.
void hatchUnread(uint8_t* rgb, const std::vector<uint8_t>& unread, const QRect& part)
{
    for (size_t i = 0; i < unread.size(); ++i) {
        if (!unread[i])
            continue;
        const int x = part.x() + int(i % size_t(part.width())), y = part.y() + int(i / size_t(part.width()));
        const uint8_t* stripe = kStripe[((x + y) / kStripeWidth) % 2];
        std::copy(stripe, stripe + 3, &rgb[i * 3]);
    }
}

constexpr int kNoteMargin = 6;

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
        paintPending_ = false;
        reader_ = std::make_unique<DesktopReader>();
        show();
        timerId_ = startTimer(kCaptureIntervalMs, Qt::CoarseTimer);
    } else if (!on && timerId_ != -1) {
        killTimer(timerId_);
        timerId_ = -1;
        hide();
        // Its pixels are the reader's.
        capture_ = QImage();
        capturedPart_ = QRect();
        reader_.reset();
    }
}

void SLMRendererScreenshotWidget::setZoom(float zoom)
{
    zoom_ = zoom;
    showAnew();
}

void SLMRendererScreenshotWidget::setFit(bool fit)
{
    fit_ = fit;
    showAnew();
}

void SLMRendererScreenshotWidget::setScroll(int x, int y)
{
    scrollX_ = x;
    scrollY_ = y;
    showAnew();
}

void SLMRendererScreenshotWidget::showAnew()
{
    if (timerId_ != -1)
        captureShownPart();
    repaint();
}

QPaintEngine* SLMRendererScreenshotWidget::paintEngine() const
{
    return nullptr;
}

void SLMRendererScreenshotWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId_)
        return;
    // No more often than it can be drawn; and a dialog's loop on the main
    // thread (GTK's file dialog among them) would starve beside it.
    if (paintPending_ || QApplication::activeModalWidget())
        return;
    captureShownPart();
    paintPending_ = true;
    update();
}

QRect SLMRendererScreenshotWidget::pictureArea() const
{
    if (note_.isEmpty())
        return rect();
    const QRect text = fontMetrics().boundingRect(
        QRect(kNoteMargin, kNoteMargin, width() - 2 * kNoteMargin, height()), Qt::TextWordWrap, note_);
    const int top = text.bottom() + kNoteMargin;
    return QRect(0, top, width(), height() - top);
}

void SLMRendererScreenshotWidget::captureShownPart()
{
    if (!renderer_ || !reader_)
        return;
    // Read on every tick: the SLM screen may have changed its mode.
    const SLMRenderer::ScreenRect screen = renderer_->screenRect();
    if (screen.width < 1 || screen.height < 1)
        return;
    slmSize_ = QSize(screen.width, screen.height);
    const QRect area = pictureArea();
    const QRect part = area.isEmpty() ? QRect(QPoint(0, 0), slmSize_) :
                                        mapScreenshot(slmSize_, area.size(), fit_, zoom_, scrollX_, scrollY_)
                                            .source.intersected(QRect(QPoint(0, 0), slmSize_));
    // The reader reuses its memory for the next picture.
    capture_ = QImage();
    capturedPart_ = QRect();
    if (part.isEmpty())
        return;
    const DesktopReader::Picture read = reader_->read(screen.x + part.x(), screen.y + part.y(), part.width(),
                                                     part.height());
    switch (read.capture.source) {
    case DesktopCapture::Source::Nothing:
        // A picture of before would pass for the SLM screen of now.
        tell(Reading::Nothing, read.capture.shortfall());
        return;
    case DesktopCapture::Source::Screen:
        tell(Reading::Screen, {});
        break;
    case DesktopCapture::Source::Windows:
        hatchUnread(read.pixels, read.capture.unread, part);
        tell(read.capture.unread.empty() ? Reading::XWindows : Reading::XWindowsInPart, read.capture.shortfall());
        break;
    }
    capture_ = QImage(read.pixels, read.width, read.height, qsizetype(read.rowBytes),
                      read.rgbWords ? QImage::Format_RGB32 : QImage::Format_RGB888);
    capturedPart_ = part;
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
    paintPending_ = false;
    QPainter painter(this);
    painter.fillRect(event->rect(), background_);
    if (width() < 1 || height() < 1)
        return;
    // The note across the top, the picture below it: nothing of the picture is hidden.
    const QRect area = pictureArea();
    if (!note_.isEmpty()) {
        painter.fillRect(QRect(0, 0, width(), area.top()), QColor(48, 48, 48));
        painter.setPen(Qt::white);
        painter.drawText(QRect(kNoteMargin, kNoteMargin, width() - 2 * kNoteMargin, area.top() - kNoteMargin),
                         Qt::TextWordWrap, note_);
    }
    if (capture_.isNull() || area.isEmpty())
        return;
    // Mapped as the whole SLM screen would be; what lies beyond the part
    // read (the SLM screen's edge) Qt leaves out.
    const ScreenshotMapping mapping = mapScreenshot(slmSize_, area.size(), fit_, zoom_, scrollX_, scrollY_);
    painter.drawImage(mapping.target.translated(area.topLeft()), capture_,
                      mapping.source.translated(-capturedPart_.topLeft()));
}
