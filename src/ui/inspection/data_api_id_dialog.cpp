/*
 * Asks for a data id: askForDataId shows the dialog modally, and 100 ms after showing, the dialog
 * moves the focus to the spin box.
 */
#include "data_api_id_dialog.h"

#include "data_api_id_dialog_form.h"

#include <QSpinBox>
#include <QTimer>

DataApiIDDialog::DataApiIDDialog(QWidget* parent) : QDialog(parent), ui(new DataApiIDDialogForm)
{
    ui->setupUi(this);
    // Replaces every flag, making the dialog a tool window that stays on top.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
}

DataApiIDDialog::~DataApiIDDialog()
{
    delete ui;
}

void DataApiIDDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(100, this, SLOT(gainFocus()));
}

void DataApiIDDialog::gainFocus()
{
    setFocus(Qt::OtherFocusReason);
    ui->spinBox->setFocus(Qt::OtherFocusReason);
    // A typed id replaces the one shown.
    ui->spinBox->selectAll();
}

std::optional<uint32_t> askForDataId(QWidget* parent)
{
    DataApiIDDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The spin box allows only 1 to 10000, so the cast never sees a negative value.
    return uint32_t(dialog.ui->spinBox->value());
}
