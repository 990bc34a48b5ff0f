#pragma once
// The timeline's time ruler: a tick every sixtieth of a second at one pixel
// per millisecond, a long one every second, counted from x 0.

#include <QWidget>

class SLMRendererOpenGLTimelineRenderWidget : public QWidget {
    Q_OBJECT

public:
    explicit SLMRendererOpenGLTimelineRenderWidget(QWidget* parent);

protected:
    // Draws only the ticks inside the exposed part: the ruler is as wide as
    // the whole timeline.
    void paintEvent(QPaintEvent* event) override;
};
