/*
 * Builds the dialog's widgets by hand. setupUi places the text box above a button row in a
 * zero-margin vertical layout, calls retranslateUi for the visible texts and wires Close to
 * accept. retranslateUi uses the widgets that setupUi created, so it must come after it.
 */
#include "system_info_dialog_form.h"

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void SystemInfoDialogForm::setupUi(QDialog* dialog)
{
    // An object name the dialog already has is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("SystemInfoDialog"));
    dialog->resize(800, 600);

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    infoTextEdit = new QPlainTextEdit(dialog);
    infoTextEdit->setObjectName(QStringLiteral("infoTextEdit"));
    // Fontconfig substitutes a monospaced family where this one is missing.
    QFont font;
    font.setFamily(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    infoTextEdit->setFont(font);
    // The box is read-only with undo off, while the selection flags still allow selecting and
    // copying with mouse and keyboard.
    infoTextEdit->setUndoRedoEnabled(false);
    infoTextEdit->setReadOnly(true);
    infoTextEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    verticalLayout->addWidget(infoTextEdit);

    widget = new QWidget(dialog);
    widget->setObjectName(QStringLiteral("widget"));
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(4, 4, 4, 4);
    copyButton = new QPushButton(widget);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    horizontalLayout->addWidget(copyButton);
    closeButton = new QPushButton(widget);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    horizontalLayout->addWidget(closeButton);
    verticalLayout->addWidget(widget);

    // retranslateUi also clears the text box, so calling it again after a report is shown empties
    // it.
    retranslateUi(dialog);
    // Close accepts the dialog, which hides it and ends an exec() with the Accepted result.
    QObject::connect(closeButton, SIGNAL(clicked()), dialog, SLOT(accept()));
    // Connects any dialog slot named on_<object>_<signal> to the matching child, found by object
    // name.
    QMetaObject::connectSlotsByName(dialog);
}

void SystemInfoDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("SystemInfoDialog", "System Info"));
    infoTextEdit->setPlainText(QString());
    copyButton->setText(QCoreApplication::translate("SystemInfoDialog", "Copy to Clipboard"));
    closeButton->setText(QCoreApplication::translate("SystemInfoDialog", "Close"));
}
