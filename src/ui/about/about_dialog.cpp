/*
 * Fills the About box. The form builds the widgets, and the constructor then writes the product
 * facts into the labels, HTML-escaping every inserted text. setupUi ends by calling retranslateUi,
 * which gives the two contact labels templates with placeholders, so setLink must come after
 * setupUi. The dialog owns the form object and deletes it, while the widgets belong to the dialog.
 */
#include "about_dialog.h"

#include "about_dialog_form.h"
#include "about_links.h"
#include "product_facts.h"

#include <QLabel>
#include <QLayout>

namespace {

// The tooltip showing a link's address stays up for ten seconds.
constexpr int linkToolTipMilliseconds = 10000;

QString infoText(const QString& product, const QString& version, const QString& buildTime)
{
    // Escaping keeps a "<" or "&" in the facts from turning into markup.
    return QStringLiteral("<html><head/><body><p><span style=\" font-size:14pt; font-weight:600;\">") +
           product.toHtmlEscaped() + QStringLiteral("</span><br/>Version ") + version.toHtmlEscaped() +
           QStringLiteral("<br/>Build time ") + buildTime.toHtmlEscaped() + QStringLiteral("</p></body></html>");
}

QString webLinkText()
{
    return QStringLiteral("Visit Website: <a href=\"") + QString::fromLatin1(product_facts::makerSite).toHtmlEscaped() +
           QStringLiteral("\"><span style=\" text-decoration: underline; color:#0000ff;\">") +
           QString::fromLatin1(product_facts::makerSiteText).toHtmlEscaped() + QStringLiteral("</span></a>");
}

void setLink(QLabel* label, const QString& placeholder, const QString& url)
{
    // The label's current text is the template, so a second call finds no placeholder left to
    // replace.
    label->setText(fillLinkTemplate(label->text(), placeholder, url));
    label->setToolTip(url);
    label->setToolTipDuration(linkToolTipMilliseconds);
}

} // namespace

AboutDialog::AboutDialog(const QString& software)
    : QDialog(nullptr), ui(new AboutDialogForm), product(QString::fromLatin1(product_facts::productName)),
      version(QString::fromLatin1(product_facts::version)), buildTime(QString::fromLatin1(product_facts::buildTime))
{
    ui->setupUi(this);
    setModal(true);
    // SetFixedSize holds the dialog at its layout's size hint and overrides the form's resize.
    ui->verticalLayout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(QStringLiteral("About ") + product);
    ui->label_infoText->setText(infoText(product, version, buildTime));
    ui->label_address->setText(QString::fromLatin1(product_facts::makerCompany) + QStringLiteral(", ") +
                               QString::fromLatin1(product_facts::makerAddress));
    ui->label_webLink->setText(webLinkText());
    setLink(ui->label_contact2Webform, QStringLiteral("$contacturl$"), aboutContactUrl(software, version));
    setLink(ui->label_contact4EMail, QStringLiteral("$mailurl$"), aboutMailUrl(product, version));
}

AboutDialog::~AboutDialog()
{
    // The form is not a QObject, so no parent deletes it.
    delete ui;
}
