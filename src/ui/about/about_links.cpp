/*
 * Builds the support links the About box shows, from the product facts and the caller's values,
 * and keeps no state. Values are percent-encoded before they go into a URL, and fillLinkTemplate
 * HTML-escapes the finished URL because it ends up inside an href attribute.
 */
#include "about_links.h"

#include "product_facts.h"

#include <QUrl>

namespace {

// The operating-system name the maker's forms know this product by.
const char* const operatingSystem = "win64";

QString percentEncoded(const QString& value)
{
    // toPercentEncoding leaves only ASCII, so reading the result as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString aboutContactUrl(const QString& software, const QString& version)
{
    QString url = QString::fromLatin1(product_facts::makerContactPage);
    if (!software.isEmpty())
        url += QStringLiteral("/?software=") + percentEncoded(software) + QStringLiteral("&version=") +
               percentEncoded(version) + QStringLiteral("&os=") + QLatin1String(operatingSystem);
    return url;
}

QString aboutMailUrl(const QString& product, const QString& version)
{
    const QString subject =
        product + QStringLiteral(" v") + version + QStringLiteral(" (") + QLatin1String(operatingSystem) + ")";
    return QStringLiteral("mailto:") + QLatin1String(product_facts::makerSoftwareSupportEmail) +
           QStringLiteral("?subject=") + percentEncoded(subject);
}

QString fillLinkTemplate(const QString& linkTemplate, const QString& placeholder, const QString& url)
{
    // The "&" between query fields becomes "&amp;", which keeps the href valid HTML and still
    // yields the same URL when clicked.
    return QString(linkTemplate).replace(placeholder, url.toHtmlEscaped(), Qt::CaseSensitive);
}
