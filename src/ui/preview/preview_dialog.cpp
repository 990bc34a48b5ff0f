// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "process/support/log.h"

#include "preview_dialog.h"

#include "desktop_placement.h"
#include "preview_widget.h"
#include "geometry_text.h"
#include "window_manager_requests.h"
#include "SLMRendererBGFX/slm_renderer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QX11Info>

namespace {

// After the first show, once the window has its place.
constexpr int kDefaultSizeDelayMs = 500;
// How often a window shown again looks whether the window manager is done
// with it, and for how long at most.
constexpr int kWithdrawalCheckMs = 5;
constexpr qint64 kWithdrawalPatienceMs = 1000;

// A client's size, limited to the desktop's: a window larger than every
// screen together shows nothing more, and its buffers would take gigabytes.
// And no smaller than the window's smallest size, in desktop pixels, which
// a window manager keeps the window at (its tool bar grows with Qt's
// scaling): with a window manager or without, the window has the same size.
QSize withinSmallestAndDesktop(const QWidget& window, const QSize& asked, const QPoint& at)
{
    QSize size = asked;
    const QSize smallest = desktopPixelsOf(window.minimumSize().expandedTo(window.minimumSizeHint()), at);
    if (size.expandedTo(smallest) != size) {
        size = size.expandedTo(smallest);
        log_entry(log_level::warning)
            .append("Preview window size ")
            .append(sizeText(asked))
            .append(" raised to ")
            .append(sizeText(size))
            .append(": the window is no smaller than ")
            .append(sizeText(smallest))
            .append(".");
    }
    const QSize desktop = desktopSizeInPixels();
    if (!desktop.isEmpty() && size.boundedTo(desktop) != size) {
        size = size.boundedTo(desktop);
        log_entry(log_level::warning)
            .append("Preview window size ")
            .append(sizeText(asked))
            .append(" limited to the desktop's ")
            .append(sizeText(desktop))
            .append(".");
    }
    return size;
}

} // namespace

void SLMRendererOpenGLPreviewDialogForm::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("SLMRendererOpenGLPreviewDialog"));
    dialog->resize(400, 300);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget);
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void SLMRendererOpenGLPreviewDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("SLMRendererOpenGLPreviewDialog", "SLM Preview", nullptr));
}

SLMRendererOpenGLPreviewDialog::SLMRendererOpenGLPreviewDialog(QWidget* parent)
    : QDialog(parent), ui(new SLMRendererOpenGLPreviewDialogForm), withdrawalWatch_(new QTimer(this))
{
    withdrawalWatch_->setInterval(kWithdrawalCheckMs);
    connect(withdrawalWatch_, &QTimer::timeout, this, &SLMRendererOpenGLPreviewDialog::showOnceWithdrawn);
    ui->setupUi(this);
    previewWidget = new SLMRendererOpenGLPreviewWidget(this);
    auto* layout = new QHBoxLayout(ui->widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(previewWidget);
    previewWidget->setOnTopButtonVisible(true);
}

SLMRendererOpenGLPreviewDialog::~SLMRendererOpenGLPreviewDialog()
{
    delete ui;
}

void SLMRendererOpenGLPreviewDialog::setRenderer(SLMManager* manager, SLMRenderer* newRenderer)
{
    renderer = dynamic_cast<SLMRenderer3D*>(newRenderer);
    previewWidget->setRenderer(manager, newRenderer);
    previewWidget->setOnTop(true);
}

void SLMRendererOpenGLPreviewDialog::setOnTop(bool onTop)
{
    previewWidget->setOnTop(onTop);
}

void SLMRendererOpenGLPreviewDialog::reject()
{
    if (renderer)
        renderer->setPreviewVisible(false);
    QDialog::reject();
}

namespace {

// A window manager that meets a map while it still takes the window from
// the map before, or withdraws it from a hide, can leave it unmapped for
// good while Qt holds it shown.
bool mapWouldCross(const QWidget& window, const WindowPlacement& placement)
{
    constexpr long kWithdrawn = 0;
    return placement.awaited() || windowManagerState(window) != kWithdrawn;
}

} // namespace

void SLMRendererOpenGLPreviewDialog::setVisible(bool visible)
{
    const bool maps = visible && !isVisible();
    if (maps && testAttribute(Qt::WA_WState_Created) && mapWouldCross(*this, placement_)) {
        withdrawalSince_.start();
        withdrawalWatch_->start();
        return;
    }
    // Hidden again meanwhile, it stays hidden.
    withdrawalWatch_->stop();
    if (maps)
        map();
    else
        QDialog::setVisible(visible);
}

void SLMRendererOpenGLPreviewDialog::showOnceWithdrawn()
{
    if (!withdrawalSince_.hasExpired(kWithdrawalPatienceMs) && mapWouldCross(*this, placement_))
        return;
    withdrawalWatch_->stop();
    map();
}

void SLMRendererOpenGLPreviewDialog::map()
{
    placement_.aboutToMap();
    QDialog::setVisible(true);
    placement_.mapped();
}

void SLMRendererOpenGLPreviewDialog::moveEvent(QMoveEvent* event)
{
    previewWidget->moveEvent(event);
}

void SLMRendererOpenGLPreviewDialog::closeEvent(QCloseEvent* event)
{
    if (renderer)
        renderer->setPreviewVisible(false);
    event->ignore();
    hide();
    emit rejected();
}

void SLMRendererOpenGLPreviewDialog::showEvent(QShowEvent*)
{
    if (renderer)
        renderer->setPreviewVisible(true);
    if (defaultSizeScheduled)
        return;
    QTimer::singleShot(kDefaultSizeDelayMs, previewWidget, SLOT(setDefaultSize()));
    defaultSizeScheduled = true;
}

void SLMRendererOpenGLPreviewDialogSDK::setPreviewGeometry(const QRect& rect)
{
    // Qt is told first, for its record of a window the client has placed.
    if (rect.width() > 0 && rect.height() > 0) {
        const QRect asked(rect.topLeft(), withinSmallestAndDesktop(*this, rect.size(), rect.topLeft()));
        setGeometry(qtPixelsOf(asked));
        placement_.askClientArea(asked);
        defaultSizeScheduled = true;
        previewWidget->setHasInitialSize();
        return;
    }
    if (!QX11Info::isPlatformX11()) {
        move(qtPixelsOf(rect.topLeft()));
        return;
    }
    // Qt's record only where it has none: Qt would ask for the size it last
    // heard of with the place, and a window manager may have told it late.
    if (!testAttribute(Qt::WA_Moved))
        setGeometry(qtPixelsOf(QRect(rect.topLeft(), serverSize(*this).value_or(size()))));
    placement_.askFrameCorner(rect.topLeft());
}

void SLMRendererOpenGLPreviewDialogSDK::setPreviewSettings(int flags, float zoom)
{
    frameChanges_.ask(!(flags & 0x1));
    previewWidget->setOnTop(flags & 0x2);
    previewWidget->showZernikeRadius(flags & 0x4);
    previewWidget->showWavefrontCompensation(flags & 0x8);
    previewWidget->setZoom(zoom);
}

void SLMRendererOpenGLPreviewDialogSDK::giveFrame(bool framed)
{
    previewWidget->setNoBorder(!framed);
}

void SLMRendererOpenGLPreviewDialogSDK::setPropertiesButtonVisible(bool visible)
{
    previewWidget->setPropertiesButtonVisible(visible);
}

void SLMRendererOpenGLPreviewDialogSDK::setZernikeButtonVisible(bool visible)
{
    previewWidget->setZernikeButtonVisible(visible);
}

void SLMRendererOpenGLPreviewDialogSDK::setWavefrontCompensationButtonVisible(bool visible)
{
    previewWidget->setWavefrontCompensationButtonVisible(visible);
}
