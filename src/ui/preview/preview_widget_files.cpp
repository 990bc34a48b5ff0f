// The preview's screenshot and image loading.

// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "process/support/log.h"

#include "preview_widget.h"

#include "preview_widget_form.h"
#include "process/message_box.h"
#include "SLMRendererBGFX/slm_file_handler_qt.h"
#include "SLMRendererBGFX/slm_manager.h"
#include "SLMRendererBGFX/slm_renderer.h"
#include "SLMRendererBGFX/data/time_base.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <chrono>
#include <vector>

namespace {

// How long the grab waits for the SLM window to be drawn again: a few frames
// of a software renderer on a loaded machine.
constexpr std::chrono::milliseconds kPresentBound{2000};

// Written into a new file that takes the name once it is whole: a file that
// was there stays as it was when the write fails. The image format is the
// file name's extension. Empty when written, else why not.
QString writeImage(const QImage& image, const QString& file)
{
    QSaveFile out(file);
    // In a folder that takes no new files, a file there that may be written
    // is written in place, as it always could be.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    QImageWriter writer(&out, QFileInfo(file).suffix().toLatin1());
    if (!writer.write(image)) {
        // A write the file refused: the writer and the file say only "Unknown
        // error", and flushing what the file holds back names the cause.
        const bool refused = out.error() != QFileDevice::NoError;
        if (refused)
            out.flush();
        const QString why = refused ? out.errorString() : writer.errorString();
        out.cancelWriting();
        return why;
    }
    if (!out.commit())
        return out.errorString();
    return {};
}

// The user and the log hear of a screenshot that was not saved, and why.
void tellNotSaved(const QString& file, const QString& why)
{
    log_entry(log_level::warning)
        .append("Screenshot not saved to \"")
        .append(file.toStdWString())
        .append("\": ")
        .append(why.toStdWString())
        .append(".");
    show_message_box(previewWidgetText("Save Image Data").toStdWString(),
                     previewWidgetText("The screenshot was not saved to \"%1\": %2.").arg(file, why).toStdWString(),
                     mb_ok, mb_icon_warning);
}

} // namespace

QString SLMRendererOpenGLPreviewWidget::screenshotFileName() const
{
    QString device;
    if (manager_ && manager_->device && manager_->device->name)
        device = QString::fromWCharArray(manager_->device->name);
    device.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("Screenshot_") + device + QLatin1Char('_') + seams.today().toString(Qt::ISODate) +
           QStringLiteral(".png");
}

void SLMRendererOpenGLPreviewWidget::onSaveClicked()
{
    const QString file = seams.saveFileName(previewWidgetText("Save Image Data"), screenshotFileName(), previewWidgetText("PNG Image (*.png)"));
    if (file.isEmpty() || !renderer_)
        return;
    // The file dialog may have covered the SLM screen, which then shows a
    // hole until the SLM window is drawn again: the grab waits until the X
    // server has taken the dialog away and the SLM window has been presented since.
    QGuiApplication::sync();
    renderer_->presentSlmWindow(kPresentBound);
    const SLMRenderer::ScreenRect screen = renderer_->screenRect();
    const uint64_t size = uint64_t(std::max(screen.width, 0)) * uint64_t(std::max(screen.height, 0)) * 3;
    std::vector<uint8_t> buffer(size);
    GrabDataRequest request{buffer.data(), size, GrabDataRequest::DesktopCapture, 0, SLMData::RGB24, 0, 0};
    if (!renderer_->grabData(request)) {
        tellNotSaved(file, previewWidgetText("the SLM screen could not be captured from the desktop"));
        return;
    }
    const QImage::Format format = SLMFileHandlerQt::qtFormatOf(request.format);
    const int bytesPerPixel = SLMData::formatBytesPerPixel(request.format);
    const uint64_t rowBytes = uint64_t(std::max(request.width, 0)) * uint64_t(bytesPerPixel);
    if (format == QImage::Format_Invalid || rowBytes * uint64_t(std::max(request.height, 0)) > size) {
        tellNotSaved(file, previewWidgetText("the capture delivered no picture of the SLM screen"));
        return;
    }
    const QImage image(buffer.data(), request.width, request.height, int(rowBytes), format);
    const QString failure = writeImage(image, file);
    if (!failure.isEmpty())
        tellNotSaved(file, failure);
}

void SLMRendererOpenGLPreviewWidget::onLoadClicked()
{
    const QString file = seams.openFileName(previewWidgetText("Load Image Data"), previewWidgetText("Image Files (*.png *.bmp *.gif)"));
    if (file.isEmpty() || !renderer_)
        return;
    SLMDataRef handle;
    renderer_->createDataHandleFromFile(handle, file.toStdWString(), SLMData::ShowAfterLoading, 0.0f, 0, 0,
                                        uint32_t(millisecondsSinceStart()));
}
