#pragma once
// The data id dialog's form: a spin box for the id and OK / Cancel, built the
// way a generated form builds them.

#include <QCoreApplication>

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QSpinBox;

class DataApiIDDialogForm {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QHBoxLayout* horizontalLayout = nullptr;
    QSpinBox* spinBox = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};
