#include "update_dialog.h"

#include "quorvel_update.h"
#include "update_dialog_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>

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
    showPage(updater->fillTemplate(updater->htmlTemplate, QString()));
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
    showPage(html);
}

void UpdateDialog::OnLinkClicked(QString link)
{
    updater->openLink(link);
}

void UpdateDialog::showPage(const QString& html)
{
    ui->htmlLabel->setText(html);
    // The page's area asks for the height that the page itself would ask of
    // the layout (its lines unwrapped), up to what the screen leaves beside
    // the rest of the dialog; the layout grows the dialog to that.
    layout()->activate();
    const QRect available = screen()->availableGeometry();
    const int decoration = frameGeometry().height() - height();
    const int rest = height() - ui->htmlScrollArea->height();
    const int page = ui->htmlLabel->minimumSizeHint().height();
    ui->htmlScrollArea->setMinimumHeight(std::max(0, std::min(page, available.height() - decoration - rest)));
    layout()->activate();
    // Before it is first shown, Qt places the dialog on the screen itself.
    if (!isVisible())
        return;
    QRect frame = frameGeometry();
    frame.moveBottom(std::min(frame.bottom(), available.bottom()));
    frame.moveTop(std::max(frame.top(), available.top()));
    frame.moveRight(std::min(frame.right(), available.right()));
    frame.moveLeft(std::max(frame.left(), available.left()));
    move(frame.topLeft());
}
