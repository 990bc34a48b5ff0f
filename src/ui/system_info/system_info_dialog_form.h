#pragma once
// The system information dialog's form: a monospaced read-only text box
// above a bar with "Copy to Clipboard" and "Close", built the way a
// generated form builds them.

#include <QCoreApplication>

class QDialog;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

class SystemInfoDialogForm {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QPlainTextEdit* infoTextEdit = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* closeButton = nullptr;
};
