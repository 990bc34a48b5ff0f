#pragma once
// The update dialog's form: a fixed line, the page (in an area of its own,
// where a long page scrolls), "Check for newer version" (the default button)
// and "Close", built the way a generated form builds them.

#include <QCoreApplication>

class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class UpdateDialogForm {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QScrollArea* htmlScrollArea = nullptr;
    QLabel* htmlLabel = nullptr;
    QPushButton* checkButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
