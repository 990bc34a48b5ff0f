#pragma once
// The head of one timeline row: names the row's data handle, and turns grey
// once the handle is destroyed.

#include <QWidget>

class SLMData;
class SLMRendererOpenGLTimelineRowHeadForm;

class SLMRendererOpenGLTimelineRowHead : public QWidget {
    Q_OBJECT

public:
    SLMRendererOpenGLTimelineRowHead(SLMData* data, QWidget* parent);
    ~SLMRendererOpenGLTimelineRowHead() override;

    void setText(const QString& text);
    // Greys the text; the text itself stays.
    void setDestroyed();

    SLMRendererOpenGLTimelineRowHeadForm* ui;
    // Not owned and never referenced: read only while the handle lives.
    SLMData* data;
    // The last stage whose bar the dialog showed.
    int lastStage = 0;
    // The handle was destroyed: the row is never read again.
    bool finished = false;
};
