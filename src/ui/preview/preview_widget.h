#pragma once
// The preview window's content: a tool bar over a preview area that mirrors
// the SLM screen, either drawn by the render thread in real time or copied
// from the desktop every 100 ms. Every control that changes the preview
// hands the whole settings record to the renderer.

#include "SLMRendererBGFX/preview_settings.h"
#include "SLMRendererBGFX/data/slm_data_ref.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class SLMManager;
class SLMPropertyPages;
class SLMRendererOpenGLColorMatrixDialog;
class SLMRenderer;
class SLMRenderer3D;
class SLMRendererOpenGLPreviewWidgetForm;
class SLMRendererOpenGLPreviewWidgetInternal;
class SLMRendererOpenGLTimelineDialog;
class SLMRendererScreenshotWidget;

class SLMRendererOpenGLPreviewWidget : public QWidget {
    Q_OBJECT

public:
    // The overlay function that the wavefront compensation button shows in the preview.
    static constexpr int32_t WavefrontCompensationOverlayId = 250;

    // What tests replace: the file dialogs (an empty name is a cancel) and the date.
    struct Seams {
        std::function<QString(const QString& caption, const QString& proposed, const QString& filter)> saveFileName;
        std::function<QString(const QString& caption, const QString& filter)> openFileName;
        std::function<QDate()> today;
    };

    explicit SLMRendererOpenGLPreviewWidget(QWidget* parent = nullptr);
    ~SLMRendererOpenGLPreviewWidget() override;

    void setRenderer(SLMManager* manager, SLMRenderer* renderer);
    void updateScrollRanges();
    void setOnTopButtonVisible(bool visible);
    void setPropertiesButtonVisible(bool visible);
    void setZernikeButtonVisible(bool visible);
    void setWavefrontCompensationButtonVisible(bool visible);
    void showDataHandleProperties(const SLMDataRef& handle);

    void moveEvent(QMoveEvent* event) override;

    const PreviewSettings& previewSettings() const { return settings_; }

    SLMRendererOpenGLPreviewWidgetForm* ui;
    SLMRendererOpenGLPreviewWidgetInternal* internalWidget;
    SLMRendererScreenshotWidget* screenshotWidget;
    Seams seams;

public slots:
    void onEditShadersClicked();
    void onOverlayFunctionsClicked();
    void onRepaintClicked();
    void onDeferredChanged(int value);
    void onWireframeChanged(bool value);
    void onWavefrontChanged(bool value);
    void onZernikeRadiusChanged(bool value);
    void onWavefrontCompensationChanged(bool value);
    void onClearColorChanged(int value);
    void onScaleChanged(QString value);
    void onScrollbarChanged(int value);
    void onFitChanged(bool value);
    void onUnscaledChanged(bool value);
    void onCenterClicked();
    void onModeChanged(int value);
    void onLoadClicked();
    void onSaveClicked();
    void onRefreshClicked();
    void onColorMatrixClicked();
    void onTimelineClicked();
    void onPropertiesClicked();
    void onPropertiesRightClicked();
    void onCaptureWithRenderDoc();
    void onCaptureWithNsight();
    void setHasInitialSize();
    void setDefaultSize();
    void setNoBorder(bool noborder);
    void setOnTop(bool onTop);
    void setFitScreen();
    void showZernikeRadius(bool show);
    void showWavefrontCompensation(bool show);
    void setZoom(float zoom);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectControls();
    void sendSettings();
    void setFlag(uint16_t flag, bool on);
    void setWindowFlag(Qt::WindowType flag, bool on);
    void selectScaleItem(int index);
    void showWavefrontCompensationOverlay(bool on);
    QString screenshotFileName() const;
    // The windows that other pages provide.
    void showColorMatrixDialog(int canvas);
    void showTimelineDialog();
    bool askDataId(uint32_t& id);

    SLMManager* manager_ = nullptr;
    SLMRenderer3D* renderer_ = nullptr;
    PreviewSettings settings_;
    bool hasInitialSize_ = false;
    // The open property pages, one per data handle.
    std::unique_ptr<SLMPropertyPages> propertyPages_;
    // Each made on first use, without parent.
    std::unique_ptr<SLMRendererOpenGLColorMatrixDialog> colorMatrixDialog_;
    std::unique_ptr<SLMRendererOpenGLTimelineDialog> timelineDialog_;
};
