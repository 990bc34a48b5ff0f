/*
 * Shows the system information report and copies it on request. setSystemInfo writes the report
 * once into `report`, and both the text box and copyToClipboard read that same UTF-8 string.
 */
#include "system_info_dialog.h"

#include "system_info_dialog_form.h"
#include "ui/system_info/system_info_report.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <sstream>

SystemInfoDialog::SystemInfoDialog(QWidget* parent) : QDialog(parent), form(new SystemInfoDialogForm)
{
    // The form must be set up before connecting, because copyButton exists only after setupUi.
    form->setupUi(this);
    connect(form->copyButton, SIGNAL(clicked(bool)), this, SLOT(copyToClipboard()));
}

SystemInfoDialog::~SystemInfoDialog()
{
    // The form object is owned here; its widgets are parented to the dialog.
    delete form;
}

void SystemInfoDialog::setSystemInfo(DeviceDetectionHandle& detection, const std::vector<const DeviceInfo*>& devices,
                                     SLMRenderer3D* renderer)
{
    std::ostringstream stream;
    writeSystemInfoReport(detection, devices, renderer, stream);
    report = stream.str();
    form->infoTextEdit->document()->setPlainText(QString::fromUtf8(report.data(), int(report.size())));
    QTextCursor cursor = form->infoTextEdit->textCursor();
    // Moving the cursor to the start makes the box show the report's first line, not its end.
    cursor.setPosition(0);
    form->infoTextEdit->setTextCursor(cursor);
}

void SystemInfoDialog::copyToClipboard()
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(report.data(), int(report.size())), QClipboard::Clipboard);
}
