// The tray's preview slots. Without a renderer (no device) they only
// remember what was asked and create nothing. The "Preview Window" entry is
// checked exactly while the preview is shown.

#include "tray_icon.h"

#include <QAction>
#include <QDialog>
#include <QEvent>

namespace {

// The entry's check follows the preview window, whoever shows or hides it.
class CheckFollowsVisibility : public QObject {
public:
    CheckFollowsVisibility(QAction* action, QWidget* window) : QObject(window), action_(action) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            action_->setChecked(static_cast<QWidget*>(watched)->isVisible());
        return false;
    }

private:
    QAction* action_;
};

} // namespace

void TrayIcon::showPreviewWindow()
{
    if (previewDialog) {
        previewDialog->dialog()->show();
        return;
    }
    if (!renderer)
        return;
    previewDialog = windows->createPreview(manager, renderer);
    if (!previewDialog) {
        previewAction->setChecked(false);
        return;
    }
    QDialog* window = previewDialog->dialog();
    window->installEventFilter(new CheckFollowsVisibility(previewAction, window));
    window->show();
    previewDialog->setPropertiesButtonVisible(propertiesButtonVisible);
    previewDialog->setZernikeButtonVisible(zernikeButtonVisible);
    previewDialog->setWavefrontCompensationButtonVisible(wavefrontCompensationButtonVisible);
    connect(previewDialog->dialog(), &QDialog::rejected, this, &TrayIcon::previewWindowClosed);
    previewOnTopWish = true;
}

void TrayIcon::closePreviewWindow()
{
    if (previewDialog)
        previewDialog->dialog()->reject();
}

void TrayIcon::togglePreviewWindow()
{
    if (previewDialog && !previewDialog->dialog()->isHidden()) {
        previewDialog->dialog()->reject();
        return;
    }
    showPreviewWindow();
}

void TrayIcon::previewWindowClosed()
{
    previewAction->setChecked(false);
}

void TrayIcon::setPreviewWindowSettings(int flags, float zoom)
{
    if (!previewDialog)
        showPreviewWindow();
    previewOnTopWish = (flags & 0x2) != 0;
    if (previewDialog)
        previewDialog->setPreviewSettings(flags, zoom);
}

void TrayIcon::setPreviewWindowGeometry(QRect rect)
{
    if (!previewDialog)
        showPreviewWindow();
    if (previewDialog)
        previewDialog->setPreviewGeometry(rect);
}

void TrayIcon::setPreviewWindowPropertiesButtonVisible(bool visible)
{
    propertiesButtonVisible = visible;
    if (previewDialog)
        previewDialog->setPropertiesButtonVisible(visible);
}

void TrayIcon::setPreviewWindowZernikeButtonVisible(bool visible)
{
    zernikeButtonVisible = visible;
    if (previewDialog)
        previewDialog->setZernikeButtonVisible(visible);
}

void TrayIcon::setPreviewWindowWavefrontCompensationButtonVisible(bool visible)
{
    wavefrontCompensationButtonVisible = visible;
    if (previewDialog)
        previewDialog->setWavefrontCompensationButtonVisible(visible);
}

void TrayIcon::destroyPreviewWindow()
{
    if (!previewDialog)
        return;
    previewDialog->dialog()->reject();
    delete previewDialog;
    previewDialog = nullptr;
}
