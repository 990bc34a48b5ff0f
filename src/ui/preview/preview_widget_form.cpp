/*
 * Builds the preview widget's controls in code, as a generated form does: setupUi makes every
 * widget a child of the given widget, gives each a fixed object name, lays them out in a grid and
 * then calls retranslateUi for the visible texts. Combo boxes get empty items first, and
 * retranslateUi fills them by position, so the item counts here and the text lists there must
 * agree. retranslateUi uses every pointer, so it may only run after setupUi has set them.
 */
#include "preview_widget_form.h"

#include "right_click_button.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QWidget>

namespace {

// Loads an icon by base name from the preview_icons resource folder; the empty size registers the
// file for any size, in normal mode and the off state.
QIcon previewIcon(const char* name)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/preview_icons/%1.png").arg(QLatin1String(name)), QSize(), QIcon::Normal,
                 QIcon::Off);
    return icon;
}

// One factory for tool buttons, push buttons and the right-click button; the object name it sets
// is what the by-name slot connection matches, and icons are 16 pixels square unless a side is
// given, as for the 12-pixel centre button.
template <typename Button>
Button* iconButton(QWidget* parent, const char* name, const char* icon, bool checkable, int iconSide = 16)
{
    auto* button = new Button(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(previewIcon(icon));
    button->setIconSize(QSize(iconSide, iconSide));
    button->setCheckable(checkable);
    return button;
}

// An editable box also takes typed text, as the scale box does for the formats its tool tip names.
QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    return box;
}

// Constructing the layout with an owner installs it as that widget's layout; rows use 2-pixel
// spacing and no margins.
QHBoxLayout* rowLayout(QWidget* owner, const char* name)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(2);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Sets texts by position from item 0: the box must already hold one empty item per text, eight for
// the scale box and seven for the background colours.
void setItemTexts(QComboBox* box, std::initializer_list<const char*> texts)
{
    int index = 0;
    for (const char* text : texts)
        box->setItemText(index++, previewWidgetText(text));
}

} // namespace

// Translates under the context SLMRendererOpenGLPreviewWidget with no disambiguation, so the
// widget's files and its form share one set of translations.
QString previewWidgetText(const char* text)
{
    return QCoreApplication::translate("SLMRendererOpenGLPreviewWidget", text, nullptr);
}

void SLMRendererOpenGLPreviewWidgetForm::setupUi(QWidget* widget)
{
    // A name the caller already set is kept; only an unnamed widget gets the class name.
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("SLMRendererOpenGLPreviewWidget"));
    widget->resize(829, 381);
    gridLayout = new QGridLayout(widget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);

    toolsWidget = new QWidget(widget);
    toolsWidget->setObjectName(QStringLiteral("toolsWidget"));
    // 16777215 is Qt's largest widget size, so the bar may grow in width without limit but never
    // past 32 pixels in height.
    toolsWidget->setMaximumSize(QSize(16777215, 32));
    horizontalLayout = rowLayout(toolsWidget, "horizontalLayout");
    fitButton = iconButton<QToolButton>(toolsWidget, "fitButton", "fit", true);
    horizontalLayout->addWidget(fitButton);
    unscaledButton = iconButton<QToolButton>(toolsWidget, "unscaledButton", "1_1", true);
    horizontalLayout->addWidget(unscaledButton);
    scaleComboBox = comboBox(toolsWidget, "scaleComboBox", true);
    // Eight empty items, filled from Fit to 10:1 by retranslateUi.
    for (int i = 0; i < 8; ++i)
        scaleComboBox->addItem(QString());
    horizontalLayout->addWidget(scaleComboBox);
    onTopButton = iconButton<QToolButton>(toolsWidget, "onTopButton", "on_top", true);
    horizontalLayout->addWidget(onTopButton);
    modeComboBox = comboBox(toolsWidget, "modeComboBox", false);
    horizontalLayout->addWidget(modeComboBox);
    refreshButton = iconButton<QToolButton>(toolsWidget, "refreshButton", "refresh", false);
    horizontalLayout->addWidget(refreshButton);
    saveButton = iconButton<QToolButton>(toolsWidget, "saveButton", "save", false);
    horizontalLayout->addWidget(saveButton);
    // A QRightClickButton, so a right press on properties reports rightClicked instead of pressing
    // the button.
    propertiesButton = iconButton<QRightClickButton>(toolsWidget, "propertiesButton", "properties", false);
    horizontalLayout->addWidget(propertiesButton);
    timelineButton = iconButton<QToolButton>(toolsWidget, "timelineButton", "timeline", false);
    horizontalLayout->addWidget(timelineButton);
    colorMatrixButton = iconButton<QToolButton>(toolsWidget, "colorMatrixButton", "color_matrix", false);
    horizontalLayout->addWidget(colorMatrixButton);
    wavefrontButton = iconButton<QToolButton>(toolsWidget, "wavefrontButton", "wavefront", true);
    horizontalLayout->addWidget(wavefrontButton);
    zernikeRadiusButton = iconButton<QToolButton>(toolsWidget, "zernikeRadiusButton", "zernike_radius", true);
    horizontalLayout->addWidget(zernikeRadiusButton);
    wavefrontCompensationButton =
        iconButton<QToolButton>(toolsWidget, "wavefrontCompensationButton", "wavefront_compensation", true);
    horizontalLayout->addWidget(wavefrontCompensationButton);
    loadButton = iconButton<QToolButton>(toolsWidget, "loadButton", "load", false);
    horizontalLayout->addWidget(loadButton);

    // The developer controls sit in their own widget placed in the tool row, so they can be shown
    // or hidden together.
    debugWidget = new QWidget(toolsWidget);
    debugWidget->setObjectName(QStringLiteral("debugWidget"));
    horizontalLayout_2 = rowLayout(debugWidget, "horizontalLayout_2");
    clearColorComboBox = comboBox(debugWidget, "clearColorComboBox", true);
    // Seven empty items for the background colour names.
    for (int i = 0; i < 7; ++i)
        clearColorComboBox->addItem(QString());
    horizontalLayout_2->addWidget(clearColorComboBox);
    editShadersButton = iconButton<QPushButton>(debugWidget, "editShadersButton", "edit_shaders", false);
    horizontalLayout_2->addWidget(editShadersButton);
    overlayFunctionsButton = iconButton<QPushButton>(debugWidget, "overlayFunctionsButton", "overlayfuncs", false);
    horizontalLayout_2->addWidget(overlayFunctionsButton);
    wireframeButton = iconButton<QPushButton>(debugWidget, "wireframeButton", "wireframe", true);
    horizontalLayout_2->addWidget(wireframeButton);
    deferredComboBox = comboBox(debugWidget, "deferredComboBox", false);
    horizontalLayout_2->addWidget(deferredComboBox);
    repaintComboBox = comboBox(debugWidget, "repaintComboBox", false);
    horizontalLayout_2->addWidget(repaintComboBox);
    repaintButton = iconButton<QPushButton>(debugWidget, "repaintButton", "repaint", false);
    horizontalLayout_2->addWidget(repaintButton);
    renderdocButton = iconButton<QPushButton>(debugWidget, "renderdocButton", "renderdoc", false);
    horizontalLayout_2->addWidget(renderdocButton);
    nsightButton = iconButton<QPushButton>(debugWidget, "nsightButton", "nvidia", false);
    horizontalLayout_2->addWidget(nsightButton);
    horizontalLayout->addWidget(debugWidget);

    // The expanding spacer takes the free width, keeping the buttons packed at the left.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    // Grid: tool bar in row 0; preview area and vertical scroll bar in row 1; horizontal scroll
    // bar and, in the corner, the centre button in row 2.
    gridLayout->addWidget(toolsWidget, 0, 0, 1, 1);

    previewAreaWidget = new QWidget(widget);
    previewAreaWidget->setObjectName(QStringLiteral("previewAreaWidget"));
    gridLayout->addWidget(previewAreaWidget, 1, 0, 1, 1);
    verticalScrollBar = new QScrollBar(widget);
    verticalScrollBar->setObjectName(QStringLiteral("verticalScrollBar"));
    verticalScrollBar->setOrientation(Qt::Vertical);
    gridLayout->addWidget(verticalScrollBar, 1, 1, 1, 1);
    horizontalScrollBar = new QScrollBar(widget);
    horizontalScrollBar->setObjectName(QStringLiteral("horizontalScrollBar"));
    horizontalScrollBar->setOrientation(Qt::Horizontal);
    gridLayout->addWidget(horizontalScrollBar, 2, 0, 1, 1);
    centerButton = iconButton<QToolButton>(widget, "centerButton", "center", false, 12);
    gridLayout->addWidget(centerButton, 2, 1, 1, 1);

    // Texts are set only now that every widget they touch exists.
    retranslateUi(widget);
    // The deferred box holds no items here and starts with no current item.
    deferredComboBox->setCurrentIndex(-1);
    // Comes last, once every child has its object name: connects each slot of the widget named
    // on_<object name>_<signal> to that child's signal.
    QMetaObject::connectSlotsByName(widget);
}

// The widget argument is unused; every text is set rather than appended, so this can run again to
// reload all texts.
void SLMRendererOpenGLPreviewWidgetForm::retranslateUi(QWidget*)
{
    fitButton->setToolTip(previewWidgetText("Fit to show full scaled SLM area"));
    unscaledButton->setToolTip(previewWidgetText("Original 1:1 (no scaling)"));
    // Text order is item order: index 0 is Fit, then the ratios from 1:3 up to 10:1.
    setItemTexts(scaleComboBox, {"Fit", "1:3", "1:2", "1:1.5", "1:1", "2:1", "4:1", "10:1"});
    scaleComboBox->setToolTip(previewWidgetText("Pixel-wise scale from SLM to Preview \n[supported formats: pixel(preview):pixel(SLM), "
                                 "xN, and /N, with N is any positive number]"));
    onTopButton->setToolTip(previewWidgetText("Stay on top"));
    modeComboBox->setToolTip(previewWidgetText("Show SDK data buffer is faster but does not show what is actually shown on the "
                                "SLM.\nCapture SLM screen shows everything shown on the SLM screen except the mouse "
                                "cursor, but is much slower."));
    refreshButton->setToolTip(previewWidgetText("Refresh Canvas List"));
    saveButton->setToolTip(previewWidgetText("Save Data"));
    propertiesButton->setToolTip(previewWidgetText("SLM Data Handle Properties"));
    timelineButton->setToolTip(previewWidgetText("Timeline"));
    colorMatrixButton->setToolTip(previewWidgetText("Color Matrix"));
    wavefrontButton->setToolTip(previewWidgetText("Colorize Data"));
    zernikeRadiusButton->setToolTip(previewWidgetText("Show Zernike Radius"));
    wavefrontCompensationButton->setToolTip(previewWidgetText("Show Wavefront Compensation"));
    loadButton->setToolTip(previewWidgetText("Load Data"));
    setItemTexts(clearColorComboBox, {"black", "white", "red", "green", "blue", "magenta", "QUORVEL"});
    clearColorComboBox->setToolTip(previewWidgetText("Background Color"));
    editShadersButton->setToolTip(previewWidgetText("Edit Shaders"));
    overlayFunctionsButton->setToolTip(previewWidgetText("Overlay Functions"));
    wireframeButton->setToolTip(previewWidgetText("Wireframe"));
    deferredComboBox->setToolTip(previewWidgetText("Deferred Rendering Mode"));
    repaintComboBox->setToolTip(previewWidgetText("Canvas to repaint"));
    repaintButton->setToolTip(previewWidgetText("Redraw Data"));
    renderdocButton->setToolTip(previewWidgetText("Capture with RenderDoc"));
    nsightButton->setToolTip(previewWidgetText("Capture with NVIDIA Nsight"));
    centerButton->setToolTip(previewWidgetText("Center vertical and horizontal scrollbars"));
}
