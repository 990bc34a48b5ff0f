/*
 * Checks the About dialog and the support links it shows. aboutContactUrl and aboutMailUrl build
 * the URLs, fillLinkTemplate puts an HTML-escaped URL into a label's markup, and AboutDialog
 * places those URLs in its form's labels. Each link test compares the built URL as exact text and
 * again as Qt parses it back, so encoding and item order are checked together. The dialog tests
 * build a dialog for a key and read its fields and form labels directly.
 */
#include "about/about_dialog.h"
#include "about/about_dialog_form.h"
#include "about/about_links.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using Items = QList<QPair<QString, QString>>;

// Each case is checked twice: the exact string fixes the order and percent-encoding, and decoding
// it through QUrlQuery must give back the original items, so a reserved character left unencoded
// would split the software value.
TEST(AboutLinks, ContactFormQueryIsPercentEncodedInItsOrder)
{
    const struct {
        const char* software;
        const char* url;
        Items items;
    } cases[] = {
        {"sdk", "https://www.veltrano.example/support/contact/?software=sdk&version=3.1.0.5664&os=win64",
         {{"software", "sdk"}, {"version", "3.1.0.5664"}, {"os", "win64"}}},
        {"", "https://www.veltrano.example/support/contact", {}},
        // A key with query syntax in it stays one value.
        {"a&b=c d#e", "https://www.veltrano.example/support/contact/?software=a%26b%3Dc%20d%23e&version=3.1.0.5664&os=win64",
         {{"software", "a&b=c d#e"}, {"version", "3.1.0.5664"}, {"os", "win64"}}},
    };
    for (const auto& c : cases) {
        // Only the key varies between cases; with an empty key the URL has no query and no
        // trailing slash.
        const QString url = aboutContactUrl(c.software, "3.1.0.5664");
        EXPECT_EQ(url.toStdString(), c.url);
        EXPECT_EQ(QUrlQuery(QUrl(url)).queryItems(QUrl::FullyDecoded), c.items) << c.software;
    }
}

TEST(AboutLinks, MailSubject)
{
    const QString url = aboutMailUrl("Pixolune", "3.1.0.5664");
    // Spaces and parentheses in the subject are percent-encoded; parsed back, the address must be
    // the path and the plain subject the query value.
    EXPECT_EQ(url, "mailto:software-support@veltrano.example?subject=Pixolune%20v3.1.0.5664%20%28win64%29");
    const QUrl parsed(url);
    EXPECT_EQ(parsed.scheme(), "mailto");
    EXPECT_EQ(parsed.path(), "software-support@veltrano.example");
    EXPECT_EQ(QUrlQuery(parsed).queryItemValue("subject", QUrl::FullyDecoded), "Pixolune v3.1.0.5664 (win64)");
}

TEST(AboutLinks, TemplateTakesTheUrlEscapedForHtmlAtEveryPlaceholder)
{
    // Every exact placeholder is replaced with & escaped as &amp;, while the differently cased $U$
    // stays as written.
    EXPECT_EQ(fillLinkTemplate("<a href=\"$u$\">$u$ $U$</a>", "$u$", "x?a=1&b=2"),
              "<a href=\"x?a=1&amp;b=2\">x?a=1&amp;b=2 $U$</a>");
}

TEST(AboutDialog, ContentAndLinks)
{
    AboutDialog dialog("sdk");
    EXPECT_EQ(dialog.objectName(), "AboutDialog");
    EXPECT_EQ(dialog.windowTitle(), "About Pixolune");
    EXPECT_EQ(dialog.product, "Pixolune");
    EXPECT_EQ(dialog.version, "3.1.0.5664");
    EXPECT_EQ(dialog.buildTime, "2022-09-02 17:16:53");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.parent(), nullptr);

    const AboutDialogForm& ui = *dialog.ui;
    // The info text only has to contain each value, so the wording around them is free.
    for (const QString& part : {dialog.product, dialog.version, dialog.buildTime})
        EXPECT_TRUE(ui.label_infoText->text().contains(part)) << part.toStdString();
    EXPECT_EQ(ui.label_address->text(), "Veltrano, 12 Fringe Row, Wavefront Vale");
    EXPECT_TRUE(ui.label_webLink->text().startsWith("Visit Website: <a href=\"https://www.veltrano.example\">"));
    EXPECT_EQ(ui.label_contact1->text(), "Contact Support via");
    EXPECT_EQ(ui.label_contact3->text(), "or");
    EXPECT_EQ(ui.OKButton->text(), "Close");

    const struct {
        QLabel* label;
        QString url;
        const char* visible;
    } links[] = {
        {ui.label_contact2Webform, aboutContactUrl("sdk", "3.1.0.5664"), ">Webform<"},
        {ui.label_contact4EMail, aboutMailUrl("Pixolune", "3.1.0.5664"), ">Email<"},
    };
    // The tooltip holds the raw URL and the href its HTML-escaped form, so an & in the URL appears
    // as &amp; in the markup.
    for (const auto& link : links) {
        EXPECT_EQ(link.label->toolTip(), link.url);
        EXPECT_EQ(link.label->toolTipDuration(), 10000);
        EXPECT_TRUE(link.label->text().contains("href=\"" + link.url.toHtmlEscaped() + "\"")) << link.visible;
        EXPECT_TRUE(link.label->text().contains(link.visible));
        EXPECT_TRUE(link.label->openExternalLinks());
        EXPECT_TRUE(link.label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
    }
    EXPECT_TRUE(ui.label_webLink->openExternalLinks());
}

TEST(AboutDialog, EmptyKeyLinksTheBareContactForm)
{
    // An empty key gives the bare contact form.
    AboutDialog dialog("");
    EXPECT_EQ(dialog.ui->label_contact2Webform->toolTip(), "https://www.veltrano.example/support/contact");
}

TEST(AboutDialog, FixedSizeLogoAndCloseHides)
{
    AboutDialog dialog("sdk");
    // Shown first so the layout has been activated and its fixed-size constraint has set the
    // dialog's size.
    dialog.show();
    EXPECT_EQ(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());

    const QLabel* logo = dialog.ui->label_pixmapQuorvelLogo;
    // The logo keeps its full 800x369 pixmap, scaled down to at most 300x138, close to the same
    // aspect ratio.
    EXPECT_EQ(logo->pixmap(Qt::ReturnByValue).size(), QSize(800, 369));
    EXPECT_TRUE(logo->hasScaledContents());
    EXPECT_LE(logo->width(), 300);
    EXPECT_LE(logo->height(), 138);

    // Close must accept the dialog and hide it, not reject it.
    dialog.ui->OKButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
