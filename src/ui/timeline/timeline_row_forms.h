#pragma once
// The forms of the timeline's row head, row and stage bar: their layouts and
// widgets with their fixed object names, built the way a generated form
// builds them.

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

class SLMRendererOpenGLTimelineRowHeadForm {
public:
    void setupUi(QWidget* head);
    void retranslateUi(QWidget* head);

    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget_2 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* dataLabel = nullptr;
    QFrame* line_2 = nullptr;
    QFrame* line = nullptr;
};

class SLMRendererOpenGLTimelineRowForm {
public:
    void setupUi(QWidget* row);
    void retranslateUi(QWidget* row);

    QVBoxLayout* verticalLayout = nullptr;
    QWidget* itemsWidget = nullptr;
    QFrame* line = nullptr;
};

class SLMRendererOpenGLTimelineItemForm {
public:
    void setupUi(QWidget* item);
    void retranslateUi(QWidget* item);

    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
};
