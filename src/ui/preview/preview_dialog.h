#pragma once
// The window "SLM Preview" around the preview widget. It switches the
// renderer's preview on when it is shown and off when it is closed or
// hidden by a reject (Escape, the tray).

#include "frame_changes.h"
#include "window_placement.h"

#include <QDialog>
#include <QElapsedTimer>

class QTimer;
class QVBoxLayout;
class SLMManager;
class SLMRenderer;
class SLMRenderer3D;
class SLMRendererOpenGLPreviewWidget;

class SLMRendererOpenGLPreviewDialogForm {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
};

class SLMRendererOpenGLPreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit SLMRendererOpenGLPreviewDialog(QWidget* parent = nullptr);
    ~SLMRendererOpenGLPreviewDialog() override;

    // Binds the preview and puts the window on top; a hidden window stays hidden.
    void setRenderer(SLMManager* manager, SLMRenderer* renderer);
    void setOnTop(bool onTop);

    // The render thread need not draw into a hidden window.
    void reject() override;
    // Shown again, the window is mapped once the window manager has taken
    // it from its last map and let go of it from its hide, or after a
    // second, where the client last placed it.
    void setVisible(bool visible) override;

    SLMRendererOpenGLPreviewDialogForm* ui;
    SLMRendererOpenGLPreviewWidget* previewWidget;

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    SLMRenderer3D* renderer = nullptr;
    bool defaultSizeScheduled = false;
    WindowPlacement placement_{*this};

private:
    void showOnceWithdrawn();
    void map();

    QTimer* withdrawalWatch_;
    QElapsedTimer withdrawalSince_;
};

// The preview as the tray applies the client's preview window messages.
class SLMRendererOpenGLPreviewDialogSDK : public SLMRendererOpenGLPreviewDialog {
    Q_OBJECT

public:
    using SLMRendererOpenGLPreviewDialog::SLMRendererOpenGLPreviewDialog;

    // A rectangle with a size is the client area, its size within the
    // window's smallest and the desktop's; without one the frame's corner,
    // the window keeping its size and frame. In desktop pixels, whatever
    // Qt's scaling; kept through what a window manager does with the window.
    void setPreviewGeometry(const QRect& rect);
    // Bits 0x1 no border, 0x2 on top, 0x4 Zernike radius, 0x8 wavefront
    // compensation; a zoom of 0 or less fits, within 0.001 of 1 is 1:1.
    void setPreviewSettings(int flags, float zoom);
    void setPropertiesButtonVisible(bool visible);
    void setZernikeButtonVisible(bool visible);
    void setWavefrontCompensationButtonVisible(bool visible);

private:
    void giveFrame(bool framed);

    FrameChanges frameChanges_{*this, [this](bool framed) { giveFrame(framed); }};
};
