/*
 * Builds the update dialog's widgets top to bottom in one vertical layout: the fixed line, a
 * scroll area holding the rich-text page label, then the check and close buttons, with
 * retranslateUi writing their texts. Every widget is created with the dialog (or the scroll area)
 * as its parent, so Qt's parent ownership frees them with the dialog. setupUi must run before
 * anything reads these pointers, which stay null until then.
 */
#include "update_dialog_form.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

void UpdateDialogForm::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("UpdateDialog"));
    // The starting size only; the dialog's showPage later sets the scroll area's minimum height,
    // and the layout grows the dialog from there.
    dialog->resize(340, 240);

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    verticalLayout->addWidget(label);

    // Vertically expanding, so the scroll area and its label take whatever height the layout has
    // left after the line and the two buttons.
    QSizePolicy expanding(QSizePolicy::Preferred, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(0);
    expanding.setVerticalStretch(0);
    // Frameless and in the dialog's colour: it shows only when a page is too
    // long for the screen, by its scroll bar.
    htmlScrollArea = new QScrollArea(dialog);
    htmlScrollArea->setObjectName(QStringLiteral("htmlScrollArea"));
    htmlScrollArea->setSizePolicy(expanding);
    htmlScrollArea->setFrameShape(QFrame::NoFrame);
    // The label is resized to the viewport's width, so its word wrap breaks lines at the dialog's
    // width.
    htmlScrollArea->setWidgetResizable(true);

    htmlLabel = new QLabel(htmlScrollArea);
    htmlLabel->setObjectName(QStringLiteral("htmlLabel"));
    htmlLabel->setSizePolicy(expanding);
    htmlLabel->setTextFormat(Qt::RichText);
    // A server page's long lines wrap at the dialog's width instead of widening it.
    htmlLabel->setWordWrap(true);
    htmlScrollArea->setWidget(htmlLabel);
    verticalLayout->addWidget(htmlScrollArea);

    checkButton = new QPushButton(dialog);
    checkButton->setObjectName(QStringLiteral("checkButton"));
    verticalLayout->addWidget(checkButton);

    cancelButton = new QPushButton(dialog);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Close does not take the default role when it has focus, leaving that role to the check
    // button.
    cancelButton->setAutoDefault(false);
    verticalLayout->addWidget(cancelButton);

    retranslateUi(dialog);
    // Connects slots named on_<object>_<signal> by these object names; the dialog's own
    // constructor connects its slots explicitly.
    QMetaObject::connectSlotsByName(dialog);
}

void UpdateDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("UpdateDialog", "Software Update"));
    label->setText(QCoreApplication::translate("UpdateDialog", "Check online for a new software version."));
    checkButton->setText(QCoreApplication::translate("UpdateDialog", "Check for newer version"));
    cancelButton->setText(QCoreApplication::translate("UpdateDialog", "Close"));
}
