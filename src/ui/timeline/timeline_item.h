#pragma once
// One stage bar of a timeline row: the stage's name as text and tool tip, on
// the stage's colour.

#include <QWidget>

class SLMRendererOpenGLTimelineItemForm;

class SLMRendererOpenGLTimelineItem : public QWidget {
    Q_OBJECT

public:
    // `stage` is a data handle state, 0-13.
    SLMRendererOpenGLTimelineItem(QWidget* parent, int stage);
    ~SLMRendererOpenGLTimelineItem() override;

    SLMRendererOpenGLTimelineItemForm* ui;
    const int stage;
};
