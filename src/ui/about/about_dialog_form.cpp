/*
 * Builds the About box's widgets in code, in the shape a generated form class has and with the
 * same object names. One vertical layout holds the info text, a row with the logo, the address,
 * the web link, a row of contact labels and the Close button. setupUi gives every widget the
 * dialog as parent, so Qt deletes them along with the dialog, and it then sets the texts through
 * retranslateUi. Calling retranslateUi again puts the placeholder templates back into the contact
 * labels.
 */
#include "about_dialog_form.h"

#include "forms/form_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr Qt::TextInteractionFlags linkInteraction = Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard;

// With external links opened, QLabel itself opens the system browser or mail program. The flags
// let mouse and keyboard follow links but not select text.
QLabel* linkLabel(QDialog* dialog, const char* name)
{
    QLabel* label = plainLabel(dialog, name);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(linkInteraction);
    return label;
}

} // namespace

void AboutDialogForm::setupUi(QDialog* dialog)
{
    // A name the dialog already has is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("AboutDialog"));
    // This is only a first size, since AboutDialog later fixes the dialog at its layout's size
    // hint.
    dialog->resize(400, 350);

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    label_infoText = plainLabel(dialog, "label_infoText");
    label_infoText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    label_infoText->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    label_infoText->setWordWrap(false);
    label_infoText->setOpenExternalLinks(true);
    verticalLayout->addWidget(label_infoText);

    // Child layouts are made without a parent, and addLayout reparents them into the vertical
    // layout.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(6);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    label_pixmapQuorvelLogo = plainLabel(dialog, "label_pixmapQuorvelLogo");
    label_pixmapQuorvelLogo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Because contents are scaled, the pixmap stretches to the label, and this maximum caps it at
    // 300 by 138.
    label_pixmapQuorvelLogo->setMaximumSize(QSize(300, 138));
    label_pixmapQuorvelLogo->setPixmap(QPixmap(QStringLiteral(":/about_logo.png")));
    label_pixmapQuorvelLogo->setScaledContents(true);
    label_pixmapQuorvelLogo->setAlignment(Qt::AlignCenter);
    label_pixmapQuorvelLogo->setWordWrap(false);
    label_pixmapQuorvelLogo->setMargin(1);
    horizontalLayout->addWidget(label_pixmapQuorvelLogo);
    verticalLayout->addLayout(horizontalLayout);

    label_address = plainLabel(dialog, "label_address");
    label_address->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(label_address);

    label_webLink = linkLabel(dialog, "label_webLink");
    label_webLink->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(label_webLink);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    // With an expanding spacer of the same size on each side, the contact labels sit centred in
    // their row.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer);
    label_contact1 = plainLabel(dialog, "label_contact1");
    horizontalLayout_2->addWidget(label_contact1);
    label_contact2Webform = linkLabel(dialog, "label_contact2Webform");
    horizontalLayout_2->addWidget(label_contact2Webform);
    label_contact3 = plainLabel(dialog, "label_contact3");
    horizontalLayout_2->addWidget(label_contact3);
    label_contact4EMail = linkLabel(dialog, "label_contact4EMail");
    horizontalLayout_2->addWidget(label_contact4EMail);
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer_2);
    verticalLayout->addLayout(horizontalLayout_2);

    OKButton = new QPushButton(dialog);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    verticalLayout->addWidget(OKButton);

    retranslateUi(dialog);
    // The Close button accepts the dialog, which hides it.
    QObject::connect(OKButton, &QPushButton::clicked, dialog, &QDialog::accept);
}

void AboutDialogForm::retranslateUi(QDialog* dialog)
{
    // AboutDialog later replaces this title with one that names the product.
    dialog->setWindowTitle(QCoreApplication::translate("AboutDialog", "About"));
    label_contact1->setText(QCoreApplication::translate("AboutDialog", "Contact Support via"));
    label_contact2Webform->setText(QCoreApplication::translate(
        "AboutDialog", "<html><head/><body><p><a href=\"$contacturl$\"><span style=\" text-decoration: underline; "
                       "color:#0000ff;\">Webform</span></a></p></body></html>"));
    label_contact3->setText(QCoreApplication::translate("AboutDialog", "or"));
    label_contact4EMail->setText(QCoreApplication::translate(
        "AboutDialog", "<html><head/><body><p><a href=\"$mailurl$\"><span style=\" text-decoration: underline; "
                       "color:#0000ff;\">Email</span></a></p></body></html>"));
    OKButton->setText(QCoreApplication::translate("AboutDialog", "Close"));
}
