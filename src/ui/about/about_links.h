#pragma once
// The About box's two ways to reach the maker's support.

#include <QString>

// The contact form's address. With a software key its query carries
// "software", "version" and "os", in this order, each value percent-encoded;
// with an empty key the bare address.
QString aboutContactUrl(const QString& software, const QString& version);

// "mailto:" the software-support address with the subject
// "<product> v<version> (win64)", percent-encoded.
QString aboutMailUrl(const QString& product, const QString& version);

// `linkTemplate` with every `placeholder` replaced by `url`, escaped for HTML.
QString fillLinkTemplate(const QString& linkTemplate, const QString& placeholder, const QString& url);
