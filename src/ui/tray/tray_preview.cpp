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
    // The window is the parent, so the filter is deleted with the window; the action is only
    // pointed to, not owned.
    CheckFollowsVisibility(QAction* action, QWidget* window) : QObject(window), action_(action) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Covers every show and hide, including those from client calls or the window's own close
        // button.
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            action_->setChecked(static_cast<QWidget*>(watched)->isVisible());
        // Returning false lets the window still handle the event.
        return false;
    }

private:
    QAction* action_;
};

} // namespace

void TrayIcon::showPreviewWindow()
{
    // An existing preview is only shown again; its button states were already applied.
    if (previewDialog_) {
        previewDialog_->dialog()->show();
        return;
    }
    // Without a renderer nothing is created, but the button states and on-top wish set elsewhere
    // are still kept for later.
    if (!renderer_)
        return;
    previewDialog_ = windows_->createPreview(manager_, renderer_);
    // A failed creation clears the check that the trigger set.
    if (!previewDialog_) {
        previewAction_->setChecked(false);
        return;
    }
    QDialog* window = previewDialog_->dialog();
    // Installed before show, so the Show event already checks the entry.
    window->installEventFilter(new CheckFollowsVisibility(previewAction_, window));
    window->show();
    // Applies button states that were requested before the preview existed.
    previewDialog_->setPropertiesButtonVisible(propertiesButtonVisible_);
    previewDialog_->setZernikeButtonVisible(zernikeButtonVisible_);
    previewDialog_->setWavefrontCompensationButtonVisible(wavefrontCompensationButtonVisible_);
    connect(previewDialog_->dialog(), &QDialog::rejected, this, &TrayIcon::previewWindowClosed);
    // A new preview wants to be on top until setPreviewWindowSettings says otherwise.
    previewOnTopWish_ = true;
}

void TrayIcon::closePreviewWindow()
{
    if (previewDialog_)
        previewDialog_->dialog()->reject();
}

void TrayIcon::togglePreviewWindow()
{
    if (previewDialog_ && !previewDialog_->dialog()->isHidden()) {
        previewDialog_->dialog()->reject();
        return;
    }
    showPreviewWindow();
}

void TrayIcon::previewWindowClosed()
{
    previewAction_->setChecked(false);
}

void TrayIcon::setPreviewWindowSettings(int flags, float zoom)
{
    // Settings and geometry create the preview when needed; without a renderer it stays null and
    // only the wish below is kept.
    if (!previewDialog_)
        showPreviewWindow();
    // Bit 0x2 alone decides the wish. For example, flags 3 gives true and flags 1 gives false.
    previewOnTopWish_ = (flags & 0x2) != 0;
    if (previewDialog_)
        previewDialog_->setPreviewSettings(flags, zoom);
}

void TrayIcon::setPreviewWindowGeometry(QRect rect)
{
    if (!previewDialog_)
        showPreviewWindow();
    if (previewDialog_)
        previewDialog_->setPreviewGeometry(rect);
}

void TrayIcon::setPreviewWindowPropertiesButtonVisible(bool visible)
{
    propertiesButtonVisible_ = visible;
    if (previewDialog_)
        previewDialog_->setPropertiesButtonVisible(visible);
}

void TrayIcon::setPreviewWindowZernikeButtonVisible(bool visible)
{
    zernikeButtonVisible_ = visible;
    if (previewDialog_)
        previewDialog_->setZernikeButtonVisible(visible);
}

void TrayIcon::setPreviewWindowWavefrontCompensationButtonVisible(bool visible)
{
    wavefrontCompensationButtonVisible_ = visible;
    if (previewDialog_)
        previewDialog_->setWavefrontCompensationButtonVisible(visible);
}

void TrayIcon::destroyPreviewWindow()
{
    if (!previewDialog_)
        return;
    // Rejected before deletion, so the entry's check is cleared while the dialog still exists.
    previewDialog_->dialog()->reject();
    delete previewDialog_;
    previewDialog_ = nullptr;
}
