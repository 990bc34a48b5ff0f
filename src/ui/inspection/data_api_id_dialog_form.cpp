/*
 * Lays out the data id dialog in one row: the spin box, then OK and Cancel. The buttons are wired
 * to the dialog's accept and reject, which end its exec.
 */
#include "data_api_id_dialog_form.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QSpinBox>

void DataApiIDDialogForm::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("DataApiIDDialog"));
    dialog->resize(400, 37);

    horizontalLayout = new QHBoxLayout(dialog);
    horizontalLayout->setSpacing(4);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(4, 4, 4, 4);

    spinBox = new QSpinBox(dialog);
    spinBox->setObjectName(QStringLiteral("spinBox"));
    // Takes the spare width of the row while its height stays fixed.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    spinBox->setSizePolicy(policy);
    // With a minimum of 1, an id of 0 can never be accepted.
    spinBox->setMinimum(1);
    spinBox->setMaximum(10000);
    horizontalLayout->addWidget(spinBox);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    horizontalLayout->addWidget(buttonBox);

    retranslateUi(dialog);
    // Old-style string connections; their signal and slot names are checked only at run time.
    QObject::connect(buttonBox, SIGNAL(accepted()), dialog, SLOT(accept()));
    QObject::connect(buttonBox, SIGNAL(rejected()), dialog, SLOT(reject()));
    QMetaObject::connectSlotsByName(dialog);
}

void DataApiIDDialogForm::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("DataApiIDDialog", "Data ID"));
}
