/*
 * Builds the timeline dialog's widget tree in one pass. An outer vertical layout holds a
 * horizontal strip with three parts: the fixed-width heads' column, the scroll area that carries
 * the ruler and the rows, and a separate vertical scroll bar. The scroll area always shows its own
 * horizontal bar but never a vertical one, so vertical movement can come only from the separate
 * bar. setupUi must run before any field is read, since every field stays null until then.
 */
#include "timeline_dialog_form.h"

#include "forms/form_parts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QMetaObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

void SLMRendererOpenGLTimelineDialogForm::setupUi(QDialog* dialog)
{
    // A name the caller has already given the dialog is kept; the default name is set only when
    // the dialog has none.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("SLMRendererOpenGLTimelineDialog"));
    dialog->resize(888, 512);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/preview_icons/timeline.png")));

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(4, 4, 4, 4);

    widget = plainWidget(dialog, "widget");
    horizontalLayout = tightLayout<QHBoxLayout>(widget, "horizontalLayout");

    rowHeadsWidget = plainWidget(widget, "rowHeadsWidget");
    rowHeadsWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    rowHeadsWidget->setMinimumSize(QSize(100, 0));
    horizontalLayout->addWidget(rowHeadsWidget);

    rowsScrollWidget = plainWidget(widget, "rowsScrollWidget");
    verticalLayout_2 = tightLayout<QVBoxLayout>(rowsScrollWidget, "verticalLayout_2");
    rowsScrollArea = new QScrollArea(rowsScrollWidget);
    rowsScrollArea->setObjectName(QStringLiteral("rowsScrollArea"));
    rowsScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The contents keep the geometry set here and change size only when set explicitly, so the
    // timeline can be far wider than the view and scroll sideways.
    rowsScrollArea->setWidgetResizable(false);
    rowsScrollArea->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    rowsScrollAreaWidgetContents = plainWidget(nullptr, "rowsScrollAreaWidgetContents");
    rowsScrollAreaWidgetContents->setGeometry(QRect(0, 0, 768, 472));
    rowsWidget = plainWidget(rowsScrollAreaWidgetContents, "rowsWidget");
    rowsWidget->setGeometry(QRect(0, 6, 770, 461));
    rulerWidget = plainWidget(rowsWidget, "rulerWidget");
    rulerWidget->setGeometry(QRect(0, 0, 770, 20));
    rulerWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rulerWidget->setMinimumSize(QSize(0, 20));
    verticalLayout_3 = tightLayout<QVBoxLayout>(rulerWidget, "verticalLayout_3");
    rowsScrollArea->setWidget(rowsScrollAreaWidgetContents);
    verticalLayout_2->addWidget(rowsScrollArea);
    horizontalLayout->addWidget(rowsScrollWidget);

    // A child of the outer strip rather than of the scroll area, placed to the right of it.
    verticalScrollBar = new QScrollBar(widget);
    verticalScrollBar->setObjectName(QStringLiteral("verticalScrollBar"));
    verticalScrollBar->setOrientation(Qt::Vertical);
    horizontalLayout->addWidget(verticalScrollBar);

    verticalLayout->addWidget(widget);

    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void SLMRendererOpenGLTimelineDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("SLMRendererOpenGLTimelineDialog", "SLM Data Timeline"));
}
