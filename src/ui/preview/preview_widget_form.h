#pragma once
// The preview widget's form: the tool bar, the developer row, the preview
// area with its scroll bars and the centring button, with their fixed object
// names, built the way a generated form builds them.

#include <QCoreApplication>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QRightClickButton;
class QScrollBar;
class QSpacerItem;
class QToolButton;
class QWidget;

// A text of the preview widget through the translator.
QString previewWidgetText(const char* text);

class SLMRendererOpenGLPreviewWidgetForm {
public:
    void setupUi(QWidget* widget);
    void retranslateUi(QWidget* widget);

    QGridLayout* gridLayout = nullptr;
    QWidget* toolsWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* fitButton = nullptr;
    QToolButton* unscaledButton = nullptr;
    QComboBox* scaleComboBox = nullptr;
    QToolButton* onTopButton = nullptr;
    QComboBox* modeComboBox = nullptr;
    QToolButton* refreshButton = nullptr;
    QToolButton* saveButton = nullptr;
    QRightClickButton* propertiesButton = nullptr;
    QToolButton* timelineButton = nullptr;
    QToolButton* colorMatrixButton = nullptr;
    QToolButton* wavefrontButton = nullptr;
    QToolButton* zernikeRadiusButton = nullptr;
    QToolButton* wavefrontCompensationButton = nullptr;
    QToolButton* loadButton = nullptr;
    QWidget* debugWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QComboBox* clearColorComboBox = nullptr;
    QPushButton* editShadersButton = nullptr;
    QPushButton* overlayFunctionsButton = nullptr;
    QPushButton* wireframeButton = nullptr;
    QComboBox* deferredComboBox = nullptr;
    QComboBox* repaintComboBox = nullptr;
    QPushButton* repaintButton = nullptr;
    QPushButton* renderdocButton = nullptr;
    QPushButton* nsightButton = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QWidget* previewAreaWidget = nullptr;
    QScrollBar* verticalScrollBar = nullptr;
    QScrollBar* horizontalScrollBar = nullptr;
    QToolButton* centerButton = nullptr;
};
