#pragma once
// The About box's form: its layouts and widgets with their fixed object
// names, built the way a generated form builds them.

#include <QCoreApplication>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class AboutDialogForm {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_infoText = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_pixmapQuorvelLogo = nullptr;
    QLabel* label_address = nullptr;
    QLabel* label_webLink = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QLabel* label_contact1 = nullptr;
    QLabel* label_contact2Webform = nullptr;
    QLabel* label_contact3 = nullptr;
    QLabel* label_contact4EMail = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QPushButton* OKButton = nullptr;
};
