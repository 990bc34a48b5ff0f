#pragma once
// The real-time preview's surface: a native child window that the renderer
// takes as the parent of its own preview window. It tells the renderer when
// it moves, is painted or changes size; the render thread draws the picture.

#include <QColor>
#include <QWidget>

class SLMRenderer3D;

class SLMRendererOpenGLPreviewWidgetInternal : public QWidget {
    Q_OBJECT

public:
    explicit SLMRendererOpenGLPreviewWidgetInternal(QWidget* parent);
    ~SLMRendererOpenGLPreviewWidgetInternal() override;

    // Makes the widget native and the renderer's preview window inside it.
    void setRenderer(SLMRenderer3D* renderer);
    void setBackgroundColor(const QColor& color);

    void moveEvent(QMoveEvent* event) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createPreviewWindow();
    // The size in device pixels.
    void sendPreviewRect(QSize logical);

    SLMRenderer3D* renderer_ = nullptr;
    // The X window the renderer's preview window was made in.
    WId previewParent_ = 0;
};
