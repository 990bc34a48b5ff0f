#pragma once
// The timeline dialog's form: the heads' column, the scroll area with the
// ruler and the rows, and the vertical scroll bar, with their fixed object
// names, built the way a generated form builds them.

class QDialog;
class QHBoxLayout;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;
class QWidget;

class SLMRendererOpenGLTimelineDialogForm {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* rowHeadsWidget = nullptr;
    QWidget* rowsScrollWidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QScrollArea* rowsScrollArea = nullptr;
    QWidget* rowsScrollAreaWidgetContents = nullptr;
    QWidget* rowsWidget = nullptr;
    QWidget* rulerWidget = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QScrollBar* verticalScrollBar = nullptr;
};
