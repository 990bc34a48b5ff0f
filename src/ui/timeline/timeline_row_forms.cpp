/*
 * Builds the three forms by hand with shared helpers. The row head and the row are both fixed at
 * 40 px high and both end with the same 2 px plain separator, so each head lines up with its row
 * across the two columns. The stage bar is a single label on an auto-filled background. Each
 * setupUi names its top widget only when it is unnamed, then calls retranslateUi to set
 * placeholder texts that the owners later replace.
 */
#include "timeline_row_forms.h"

#include "forms/form_parts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Shared by heads and rows so that each head stays level with its row.
constexpr int rowHeight = 40;

void nameTopWidget(QWidget* widget, const char* name)
{
    if (widget->objectName().isEmpty())
        widget->setObjectName(QString::fromLatin1(name));
}

// A row's top widget: as wide as its parent lets it be, always 40 px high.
void setUpRowWidget(QWidget* widget, const char* name)
{
    nameTopWidget(widget, name);
    // 600 is only a starting width: the Preferred horizontal policy lets the parent stretch it,
    // while the Fixed vertical policy and the minimum pin the height at 40.
    widget->resize(600, rowHeight);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    widget->setMinimumSize(QSize(0, rowHeight));
}

QFrame* lineFrame(QWidget* parent, const char* name, QFrame::Shape shape, QFrame::Shadow shadow)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(shape);
    frame->setFrameShadow(shadow);
    return frame;
}

// The separator under a row and under its head.
QFrame* rowSeparator(QWidget* parent)
{
    QFrame* separator = lineFrame(parent, "line", QFrame::HLine, QFrame::Plain);
    // The same 2 px line sits under both a head and a row, which keeps the two columns at equal
    // heights.
    separator->setLineWidth(2);
    return separator;
}

} // namespace

void SLMRendererOpenGLTimelineRowHeadForm::setupUi(QWidget* head)
{
    setUpRowWidget(head, "SLMRendererOpenGLTimelineRowHead");
    verticalLayout = tightLayout<QVBoxLayout>(head, "verticalLayout");

    widget = plainWidget(head, "widget");
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // A 2 px margin around the label and the vertical line, unlike the tight outer layout.
    horizontalLayout->setContentsMargins(2, 2, 2, 2);
    widget_2 = plainWidget(widget, "widget_2");
    verticalLayout_2 = new QVBoxLayout(widget_2);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    dataLabel = plainLabel(widget_2, "dataLabel");
    QFont font;
    font.setPointSize(12);
    font.setBold(true);
    // 75 is Qt 5's value for bold, matching setBold above.
    font.setWeight(75);
    dataLabel->setFont(font);
    verticalLayout_2->addWidget(dataLabel);
    horizontalLayout->addWidget(widget_2);
    // A sunken vertical line at the head's right edge, between the label and the rows' column.
    line_2 = lineFrame(widget, "line_2", QFrame::VLine, QFrame::Sunken);
    horizontalLayout->addWidget(line_2);
    verticalLayout->addWidget(widget);

    line = rowSeparator(head);
    verticalLayout->addWidget(line);

    retranslateUi(head);
    QMetaObject::connectSlotsByName(head);
}

void SLMRendererOpenGLTimelineRowHeadForm::retranslateUi(QWidget*)
{
    // A placeholder that the head's setText replaces.
    dataLabel->setText(QCoreApplication::translate("SLMRendererOpenGLTimelineRowHead", "TextLabel"));
}

void SLMRendererOpenGLTimelineRowForm::setupUi(QWidget* row)
{
    setUpRowWidget(row, "SLMRendererOpenGLTimelineRow");
    verticalLayout = tightLayout<QVBoxLayout>(row, "verticalLayout");
    itemsWidget = plainWidget(row, "itemsWidget");
    verticalLayout->addWidget(itemsWidget);
    line = rowSeparator(row);
    verticalLayout->addWidget(line);
    retranslateUi(row);
    QMetaObject::connectSlotsByName(row);
}

// The row shows no text of its own.
void SLMRendererOpenGLTimelineRowForm::retranslateUi(QWidget*) {}

void SLMRendererOpenGLTimelineItemForm::setupUi(QWidget* item)
{
    nameTopWidget(item, "SLMRendererOpenGLTimelineItem");
    // 246×32 is only a starting size. The item's constructor lifts the layout's size constraint,
    // so the bar can then be given any width.
    item->resize(246, 32);
    item->setAutoFillBackground(true);
    horizontalLayout = tightLayout<QHBoxLayout>(item, "horizontalLayout");
    label = plainLabel(item, "label");
    horizontalLayout->addWidget(label);
    retranslateUi(item);
    QMetaObject::connectSlotsByName(item);
}

void SLMRendererOpenGLTimelineItemForm::retranslateUi(QWidget*)
{
    // A placeholder that the item's constructor replaces with the stage's text.
    label->setText(QCoreApplication::translate("SLMRendererOpenGLTimelineItem", "TextLabel"));
}
