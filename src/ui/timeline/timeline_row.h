#pragma once
// One timeline row: the stage bars of one data handle, placed by the dialog.

#include <QWidget>

#include <array>

class SLMRendererOpenGLTimelineItem;
class SLMRendererOpenGLTimelineRowForm;
class SLMRendererOpenGLTimelineRowHead;

class SLMRendererOpenGLTimelineRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int StageCount = 14;

    SLMRendererOpenGLTimelineRow(SLMRendererOpenGLTimelineRowHead* head, QWidget* parent);
    ~SLMRendererOpenGLTimelineRow() override;

    // Creates the bar of a stage (0-13), hidden, and keeps it in `items`.
    SLMRendererOpenGLTimelineItem* createItem(int stage);

    SLMRendererOpenGLTimelineRowForm* ui;
    // In the heads' column; not owned.
    SLMRendererOpenGLTimelineRowHead* head;
    // By stage; null until the bar is first needed.
    std::array<SLMRendererOpenGLTimelineItem*, StageCount> items{};
};
