/*
 * Supplies the update check's fixed texts: the built-in page with its %version_string% and $error$
 * placeholders left for filling, a contact fragment around the support address constant, English
 * names for network error codes, and the device word for a model number. Error names come from a
 * linear scan of a static table; device words come from indexing a static array. No state is kept
 * between calls; each function builds or looks up its result anew.
 */
#include "update_page.h"

#include "ui/about/product_facts.h"

QString builtInUpdatePage()
{
    // The "#showdata" link is not a URL: openLink takes it as the request to list the facts sent
    // to the server. The last paragraph is red and holds only $error$.
    return QStringLiteral("<html><body>\n"
                          "<p style=\"text-align:center\">The current version is v%version_string%.</p>\n"
                          "<p style=\"text-align:center\">Check for updates.</p>\n"
                          "<p style=\"text-align:center\"><a href=\"#showdata\">What information is transmitted?</a></p>\n"
                          "<p style=\"text-align:center;color:red\">$error$</p>\n"
                          "</body></html>\n");
}

QString updateContactFragment()
{
    // The address constant is inserted into the href as it is, without escaping, so it must hold
    // no double quote.
    return QStringLiteral("Please <a href=\"mailto:") + QString::fromLatin1(product_facts::makerSoftwareSupportEmail) +
           QStringLiteral("\">contact support</a>.");
}

QString networkErrorText(QNetworkReply::NetworkError code)
{
    // 33 entries, each code once, so their order does not matter. Any code not listed, NoError
    // among them, falls through to "Unknown Error".
    static const struct {
        QNetworkReply::NetworkError code;
        const char* text;
    } texts[] = {
        {QNetworkReply::ConnectionRefusedError, "Connection Refused"},
        {QNetworkReply::RemoteHostClosedError, "Remote Host Closed"},
        {QNetworkReply::HostNotFoundError, "Host Not Found"},
        {QNetworkReply::TimeoutError, "Timeout"},
        {QNetworkReply::OperationCanceledError, "Operation Canceled"},
        {QNetworkReply::SslHandshakeFailedError, "SSL Handshake Failed"},
        {QNetworkReply::TemporaryNetworkFailureError, "Temporary Network Failure"},
        {QNetworkReply::NetworkSessionFailedError, "Network Session Failed"},
        {QNetworkReply::BackgroundRequestNotAllowedError, "Background Request Not Allowed"},
        {QNetworkReply::TooManyRedirectsError, "Too Many Redirects"},
        {QNetworkReply::InsecureRedirectError, "Insecure Redirect"},
        {QNetworkReply::UnknownNetworkError, "Unknown Network Error"},
        {QNetworkReply::ProxyConnectionRefusedError, "Proxy Connection Refused"},
        {QNetworkReply::ProxyConnectionClosedError, "Proxy Connection Closed"},
        {QNetworkReply::ProxyNotFoundError, "Proxy Not Found"},
        {QNetworkReply::ProxyTimeoutError, "Proxy Timeout"},
        {QNetworkReply::ProxyAuthenticationRequiredError, "Proxy Authentication Required"},
        {QNetworkReply::UnknownProxyError, "Unknown Proxy Error"},
        {QNetworkReply::ContentAccessDenied, "Content Access Denied"},
        {QNetworkReply::ContentOperationNotPermittedError, "Content Operation Not Permitted"},
        {QNetworkReply::ContentNotFoundError, "Content Not Found"},
        {QNetworkReply::AuthenticationRequiredError, "Authentication Required"},
        {QNetworkReply::ContentReSendError, "Content Resend"},
        {QNetworkReply::ContentConflictError, "Content Conflict"},
        {QNetworkReply::ContentGoneError, "Content Gone"},
        {QNetworkReply::UnknownContentError, "Unknown Content"},
        {QNetworkReply::ProtocolUnknownError, "Protocol Unknown"},
        {QNetworkReply::ProtocolInvalidOperationError, "Protocol Invalid Operation"},
        {QNetworkReply::ProtocolFailure, "Protocol Failure"},
        {QNetworkReply::InternalServerError, "Internal Server Error"},
        {QNetworkReply::OperationNotImplementedError, "Operation Not Implemented"},
        {QNetworkReply::ServiceUnavailableError, "Service Unavailable"},
        {QNetworkReply::UnknownServerError, "Unknown Server Error"},
    };
    // For example, TimeoutError matches the fourth entry and gives "Timeout".
    for (const auto& entry : texts) {
        if (entry.code == code)
            return QString::fromLatin1(entry.text);
    }
    return QStringLiteral("Unknown Error");
}

const char* deviceTypeWord(uint32_t model)
{
    // The index is the model number, and entry 0 is empty. There are 14 entries, so model 3 gives
    // "tarvo2.1" and model 14 or above gives "". The returned pointers are to string literals and
    // live for the whole program.
    static const char* const words[] = {"",        "tarvo",  "tarvo2", "tarvo2.1", "mirk", "mirk3", "mts1080",
                                        "mts720",  "rt5580", "solv",   "solv",     "solv2", "kori", "vexa"};
    return model < std::size(words) ? words[model] : "";
}
