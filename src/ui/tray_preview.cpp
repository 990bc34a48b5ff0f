// The tray's preview slots. Without a renderer (no device) they only
// remember what was asked and create nothing.

#include "tray_icon.h"

#include <QAction>
#include <QDialog>

void TrayIcon::showPreviewWindow()
{
    // An existing preview is only shown again.
    if (previewDialog) {
        previewDialog->dialog()->show();
        return;
    }
    // Without a renderer nothing is created, but the button states are kept.
    if (!renderer)
        return;
    previewDialog = windows->createPreview(manager, renderer);
    // A failed creation clears the check that the trigger set.
    if (!previewDialog) {
        previewAction->setChecked(false);
        return;
    }
    previewDialog->dialog()->show();
    // The check is set here directly; only rejected clears it again.
    previewAction->setChecked(true);
    // Applies button states that were requested before the preview existed.
    previewDialog->setPropertiesButtonVisible(propertiesButtonVisible);
    previewDialog->setZernikeButtonVisible(zernikeButtonVisible);
    previewDialog->setWavefrontCompensationButtonVisible(wavefrontCompensationButtonVisible);
    connect(previewDialog->dialog(), &QDialog::rejected, this, &TrayIcon::previewWindowClosed);
    // A new preview wants to be on top until the settings say otherwise.
    previewOnTopWish = true;
}

void TrayIcon::closePreviewWindow()
{
    if (previewDialog)
        previewDialog->dialog()->reject();
}

void TrayIcon::togglePreviewWindow()
{
    // If the preview is shown, the entry closes it; otherwise showPreviewWindow shows or creates
    // it.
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
    // This may create the preview; without a renderer it stays null and only the wish below is
    // kept.
    if (!previewDialog)
        showPreviewWindow();
    // Bit 0x2 alone decides the wish. For example, flags 2 gives true and flags 1 gives false.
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
    // Rejected before deletion, so previewWindowClosed clears the check while the dialog still
    // exists.
    previewDialog->dialog()->reject();
    delete previewDialog;
    previewDialog = nullptr;
}
