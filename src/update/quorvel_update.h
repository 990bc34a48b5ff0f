#pragma once
// The update check: product, system, device and client facts become the
// query of one HTTPS GET to the maker's update server, whose reply is read
// under caps (bounded_network_access.h), and, at the same time, globals of a
// sandboxed Lua interpreter. The reply's script and page make
// the HTML that the update dialog shows; every check that gets as far as a
// request ends in exactly one updateResult. Main thread only; the server's
// script runs in a program of its own (script_process.h), so that nothing it
// does holds up the main loop.

#include "edid_device_library/device_records.h"
#include "lua_sandbox.h"
#include "script_exchange.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

class QuorvelUpdate : public QObject {
    Q_OBJECT

public:
    // Where and how a check connects; tests point it at a server of their own.
    struct Server {
        QString host;
        quint16 port;
        // Trusted besides the system's certificate authorities.
        QList<QSslCertificate> extraCaCertificates;
        // A check not finished by then (pre-connection included) ends with "Timeout".
        int timeoutMilliseconds = 15000;
    };

    explicit QuorvelUpdate(QObject* parent = nullptr);
    ~QuorvelUpdate() override;

    void setParameter(const char* name, const char* value);
    void setParameter(const char* name, int value);
    void setParameter(const char* name, float value);
    void setParameter(const char* name, uint64_t value);

    // "device_type" and "device_serial" of the device; nothing without one.
    void setDevice(const DeviceInfo* device);

    // Runs the server's script in a fresh interpreter that holds the
    // parameters, and emits updateResult with what is shown of the filled
    // page (shown_page.h), or with the built-in page and the contact fragment
    // when the script was stopped or the page is over its caps.
    void runScript(const QString& script, const QString& html);
    // The page with every %name% replaced by the parameter's text and every
    // "$error$" by the error text (page_filling.h); empty when over the caps.
    QString fillTemplate(const QString& html, const QString& errorText);
    // Whether the script program runs now (for tests).
    bool scriptRunning() const { return !script_.isNull(); }
    // "#showdata" lists the sent facts; http, https and mailto addresses open
    // in the desktop's program; any other link does nothing.
    void openLink(const QString& link);

    QString fileName;
    QString query;
    QNetworkAccessManager* networkManager;
    QString latestVersion;
    int32_t latestRevision = 0;
    QString message;
    int32_t state = 0;
    // Holds the parameters; no script from outside ever runs in it.
    std::unique_ptr<LuaSandbox> lua;
    QString htmlTemplate;
    QString contactText;

    Server server;
    // The limits inside the script program's interpreter.
    LuaLimits luaLimits;
    // The script program's absolute path, in the file system's bytes;
    // beside the executable unless a test moves it.
    QByteArray scriptProgram;

signals:
    void versionRevisionChanged();
    void versionFileNameChanged();
    void updateResult(QString html);

public slots:
    void downloadFinished(QNetworkReply* reply);
    void checkForUpdate();

private:
    void addParameter(const char* name, LuaValue value, const QString& valueText);
    void sendRequest();
    void finishRequest(QNetworkReply* reply);
    void onTimeout();
    void endCheck(const QString& html);
    void endCheckWithError(const QString& errorText);
    void scriptFinished(const std::optional<ScriptOutcome>& outcome, const QString& failure);

    // Ends a reply of an earlier step or check, which then comes to nothing.
    static void drop(QPointer<QNetworkReply>& reply);

    std::vector<std::pair<std::string, LuaValue>> parameters_;
    QPointer<QNetworkReply> preconnection_;
    QPointer<QNetworkReply> request_;
    QPointer<QObject> script_;
    QTimer deadline_;
    bool checking_ = false;
    bool timedOut_ = false;
};
