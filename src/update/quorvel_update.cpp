/*
 * Runs an update check against the server. The constructor collects system and product facts, each
 * becoming both a Lua global and a query parameter. checkForUpdate starts a pre-connection under
 * one deadline; once it finishes, whatever its outcome, the HTTPS request goes out with the file
 * name and query. A reply that is a JSON object with code "success", script and html goes to
 * runScript. Every failure after a check has started fills the page template with error text and
 * reaches updateResult through endCheck, which stops the deadline and clears checking_.
 */
#include "quorvel_update.h"

#include "bounded_network_access.h"
#include "ui/system_info/narrow_text.h"
#include "ui/about/product_facts.h"
#include "ui/system_info/system_facts.h"
#include "script_process.h"
#include "update_page.h"
#include "update_log.h"
#include "process/support/utilities.h"
#include "winreg.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

namespace {

// A value of the system's CurrentVersion key; empty when it cannot be read.
std::wstring currentVersionValue(const wchar_t* name)
{
    // Any RegException, such as a missing key or value, becomes an empty string, so the
    // constructor never sees one.
    try {
        const winreg::ScopedKey key = winreg::openKey(
            winreg::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", winreg::GENERIC_READ);
        return winreg::getStringValue(key.get(), name);
    } catch (const winreg::RegException&) {
        return {};
    }
}

// The kernel's major.minor as a number: 6.1.
float kernelVersionNumber()
{
    const OsVersion version = osVersion();
    // The number is built through text: major 6 and minor 1 give "6.1", then 6.1.
    return QStringLiteral("%1.%2").arg(version.major).arg(version.minor).toFloat();
}

// The peer is always verified, against the system's authorities and the server's extra ones.
QSslConfiguration tlsConfiguration(const QuorvelUpdate::Server& server)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The server's authorities are added to the default list; they do not replace it.
    tls.setCaCertificates(tls.caCertificates() + server.extraCaCertificates);
    return tls;
}

bool isRedirect(int status)
{
    // Each of these statuses, 305 among them, ends the check with an error in finishRequest.
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

} // namespace

QuorvelUpdate::QuorvelUpdate(QObject* parent)
    : QObject(parent), networkManager(new BoundedNetworkAccessManager(this)), lua(std::make_unique<LuaSandbox>()),
      server{QString::fromLatin1(product_facts::updateServerHost), product_facts::updateServerPort, {}, 15000},
      scriptProgram(ScriptProcess::besideExecutable())
{
    // contactText is the error text shown whenever the server's answer is refused or cannot be
    // read.
    htmlTemplate = builtInUpdatePage();
    contactText = updateContactFragment();
    logUpdate(QStringLiteral("Init Update Check..."));
    // Both the pre-connection and the real request arrive here; downloadFinished tells them apart
    // by the two QPointer fields.
    connect(networkManager, &QNetworkAccessManager::finished, this, &QuorvelUpdate::downloadFinished);
    // A single deadline covers the pre-connection and the request together, and each
    // checkForUpdate restarts it.
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &QuorvelUpdate::onTimeout);

    const std::wstring dist = currentVersionValue(L"ProductName");
    setParameter("os_name", "linux");
    setParameter("os_version", kernelVersionNumber());
    setParameter("os_dist", utf8FromWide(dist.data(), dist.size()).c_str());
    setParameter("os_release", int(decimal_value(currentVersionValue(L"ReleaseId").c_str())));
    setParameter("os_bitness", uint64_t(64));
    setParameter("version_string", product_facts::shortVersion);
    setParameter("version_major", product_facts::versionMajor);
    setParameter("version_minor", product_facts::versionMinor);
    setParameter("version_hotfix", product_facts::versionHotfix);
    setParameter("version_revision", product_facts::versionRevision);
    logUpdate(QStringLiteral(" Parameters: ") + query);
}

QuorvelUpdate::~QuorvelUpdate() = default;

void QuorvelUpdate::addParameter(const char* name, LuaValue value, const QString& valueText)
{
    // Each parameter goes to three places: a Lua global for the server's script, parameters_, and
    // the query text.
    lua->setGlobal(name, value);
    parameters_.emplace_back(name, std::move(value));
    // The first parameter opens the query with '?' and later ones add '&', for example
    // "?os_name=linux&os_version=6.1". The name is added without encoding.
    query += (query.isEmpty() ? QStringLiteral("?%1=%2") : QStringLiteral("&%1=%2"))
                 .arg(QString::fromUtf8(name), valueText);
}

void QuorvelUpdate::setParameter(const char* name, const char* value)
{
    // Only string values are percent-encoded; numbers go out as their decimal text.
    addParameter(name, std::string(value),
                 QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(value))));
}

void QuorvelUpdate::setParameter(const char* name, int value)
{
    addParameter(name, lua_Integer(value), QString::number(value));
}

void QuorvelUpdate::setParameter(const char* name, float value)
{
    // With six significant digits, 6.1f shows as "6.1" rather than its longer double expansion.
    addParameter(name, double(value), QString::number(double(value), 'g', 6));
}

void QuorvelUpdate::setParameter(const char* name, uint64_t value)
{
    addParameter(name, lua_Integer(value), QString::number(value));
}

void QuorvelUpdate::setDevice(const DeviceInfo* device)
{
    if (!device)
        return;
    setParameter("device_type", deviceTypeWord(device->model));
    setParameter("device_serial", int(int32_t(device->serial)));
    // This logs the whole query again, now with the device parameters.
    logUpdate(QStringLiteral(" Parameters: ") + query);
}

void QuorvelUpdate::checkForUpdate()
{
    logUpdate(QStringLiteral("Checking for updates..."));
    // Without a file name, no request goes out, no deadline starts and updateResult is not
    // emitted.
    if (fileName.isEmpty()) {
        logUpdateDebug(QStringLiteral("Failed to check for updates. Missing update file."));
        return;
    }
    logUpdateDebug(QStringLiteral("  Update file: ") + fileName);
    // A check still under way ends without a result.
    drop(preconnection_);
    drop(request_);
    // The script_ of an earlier check is deleted here; delete on a null pointer does nothing.
    delete script_;
    checking_ = true;
    timedOut_ = false;
    // State 1 marks the pre-connection as under way; downloadFinished then sets 2 on success or 3
    // on failure.
    state = 1;
    deadline_.start(server.timeoutMilliseconds);
    preconnection_ = networkManager->get(preconnectionRequest(server.host, server.port, tlsConfiguration(server)));
}

void QuorvelUpdate::drop(QPointer<QNetworkReply>& reply)
{
    // The field is cleared before abort, so if the reply's finished signal comes, downloadFinished
    // no longer matches it as current.
    if (QNetworkReply* pending = reply) {
        reply = nullptr;
        pending->abort();
    }
}

void QuorvelUpdate::sendRequest()
{
    // Over https whatever the pre-connection found: the facts never travel in the clear.
    QString address = QStringLiteral("https://") + server.host;
    // Port 443 is left out of the address; any other port follows a colon.
    if (server.port != 443)
        address += QStringLiteral(":") + QString::number(server.port);
    address += QStringLiteral("/wp-json/quorvel_update/v1/file/") + fileName + query;
    logUpdateDebug(QStringLiteral("Contacting update server: ") + address);
    QNetworkRequest request(QUrl(address, QUrl::TolerantMode));
    request.setSslConfiguration(tlsConfiguration(server));
    request_ = networkManager->get(request);
}

void QuorvelUpdate::downloadFinished(QNetworkReply* reply)
{
    // The reply is still used by this slot and finishRequest, so it is deleted later, not now.
    reply->deleteLater();
    // request_ is cleared first, so a later timeout finds no pending request to abort.
    if (reply == request_) {
        request_ = nullptr;
        finishRequest(reply);
        return;
    }
    // The pre-connection of the check under way; any other reply belongs to
    // a check that has ended.
    if (reply == preconnection_) {
        preconnection_ = nullptr;
        // A failed pre-connection still leads to the real request; only state records the
        // difference.
        state = reply->error() == QNetworkReply::NoError ? 2 : 3;
        sendRequest();
    }
}

void QuorvelUpdate::finishRequest(QNetworkReply* reply)
{
    // The refusal is checked before the error code, so a refused reply always shows contactText.
    const QString refusal = reply->attribute(replyRefusedAttribute).toString();
    if (!refusal.isEmpty()) {
        logUpdateDebug(QStringLiteral("Failed to read update data: ") + refusal);
        endCheckWithError(contactText);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // After onTimeout aborts the request, the reply's error is OperationCanceledError;
        // timedOut_ makes it read as a timeout instead.
        const QString text = timedOut_ ? networkErrorText(QNetworkReply::TimeoutError) : networkErrorText(reply->error());
        const QString error = QStringLiteral("Failed to connect to update server. (") + text + QStringLiteral(")");
        logUpdateDebug(error);
        endCheckWithError(error);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    logUpdateDebug(QStringLiteral("  HTTP Status: ") + QString::number(status));
    if (isRedirect(status)) {
        endCheckWithError(QStringLiteral("Failed to connect to update server."));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    const QJsonObject object = document.object();
    // document.object() is empty when the body is not a JSON object, so the contains checks also
    // turn away arrays.
    if (parseError.error != QJsonParseError::NoError || !object.contains(QStringLiteral("code")) ||
        !object.contains(QStringLiteral("script")) || !object.contains(QStringLiteral("html"))) {
        logUpdateDebug(QStringLiteral("Failed to read update data: ") + parseError.errorString());
        endCheckWithError(contactText);
        return;
    }
    const QJsonValue code = object.value(QStringLiteral("code"));
    // Only the JSON string "success" passes; a value of any other type or text fails.
    if (code != QJsonValue(QStringLiteral("success"))) {
        logUpdateDebug(QStringLiteral("Failed to read update data: ") + code.toVariant().toString());
        endCheckWithError(contactText);
        return;
    }
    // From here the deadline covers only the network part, and with checking_ false a late timeout
    // does nothing.
    deadline_.stop();
    checking_ = false;
    runScript(object.value(QStringLiteral("script")).toVariant().toString(),
              object.value(QStringLiteral("html")).toVariant().toString());
}

void QuorvelUpdate::onTimeout()
{
    // A timeout that arrives after the check has ended is ignored.
    if (!checking_)
        return;
    timedOut_ = true;
    // With the request pending, the error is reported through finishRequest. Otherwise the check
    // is still in its pre-connection and ends here.
    if (QNetworkReply* pending = request_) {
        pending->abort(); // its finished signal ends the check with "Timeout"
        return;
    }
    // The pre-connection's connection closes now, not when this object goes.
    drop(preconnection_);
    endCheckWithError(QStringLiteral("Failed to connect to update server. (") +
                      networkErrorText(QNetworkReply::TimeoutError) + QStringLiteral(")"));
}

void QuorvelUpdate::endCheckWithError(const QString& errorText)
{
    // fillTemplate puts the error text into the page template before it is emitted.
    endCheck(fillTemplate(htmlTemplate, errorText));
}

void QuorvelUpdate::endCheck(const QString& html)
{
    // Stopping the deadline here covers error paths that end before finishRequest would stop it.
    deadline_.stop();
    checking_ = false;
    emit updateResult(html);
}
