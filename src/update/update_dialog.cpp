#include "update_dialog.h"

#include "quorvel_update.h"
#include "update_dialog_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

UpdateDialog::UpdateDialog(QWidget* parent)
    : QDialog(parent), ui(new UpdateDialogForm), updater(new QuorvelUpdate(this))
{
    ui->setupUi(this);
    connect(ui->checkButton, SIGNAL(clicked(bool)), this, SLOT(CheckOnline()));
    connect(ui->cancelButton, SIGNAL(clicked(bool)), this, SLOT(CancelUpdate()));
    connect(ui->htmlLabel, SIGNAL(linkActivated(QString)), this, SLOT(OnLinkClicked(QString)));
    connect(updater, &QuorvelUpdate::updateResult, this, &UpdateDialog::OnUpdateResult);
}

UpdateDialog::~UpdateDialog()
{
    delete ui;
}

void UpdateDialog::setUpdateFile(const char* fileName, const DeviceInfo* device)
{
    updater->fileName = QString::fromUtf8(fileName);
    updater->setDevice(device);
    ui->htmlLabel->setText(updater->fillTemplate(updater->htmlTemplate, QString()));
}

void UpdateDialog::CheckOnline()
{
    ui->checkButton->setEnabled(false);
    QCoreApplication::processEvents();
    updater->checkForUpdate();
}

void UpdateDialog::CancelUpdate()
{
    reject();
}

void UpdateDialog::OnUpdateResult(QString html)
{
    ui->checkButton->setEnabled(true);
    ui->htmlLabel->setText(html);
}

void UpdateDialog::OnLinkClicked(QString link)
{
    updater->openLink(link);
}
