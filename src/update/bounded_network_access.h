#pragma once
// The update check's network access: GET requests and pre-connections over
// HTTPS only, on a TLS socket of their own with the request's configuration,
// through the proxy that QNetworkAccessManager would take, never following a
// redirect. Unlike Qt 5's own HTTP reader, which keeps a reply's head and
// chunk framing without limit before it reports anything, every part of a
// reply is read under a cap (http_reply_reader.h); a reply past a cap, or
// encoded though identity was asked for, ends at once, refused. So is an
// HTTP proxy's answer to CONNECT (proxy_tunnel.h), which Qt's proxy support
// would read without limit.

#include "http_reply_reader.h"
#include "proxy_tunnel.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <optional>

class QSslSocket;

// On a refused reply: why, as text.
inline constexpr QNetworkRequest::Attribute replyRefusedAttribute = QNetworkRequest::User;

// A pre-connection: its reply ends once the connection to the host is
// encrypted, as QNetworkAccessManager::connectToHostEncrypted's does; unlike
// that, the caller gets the reply, and can end it.
QNetworkRequest preconnectionRequest(const QString& host, quint16 port, const QSslConfiguration& tls);
bool isPreconnection(const QNetworkRequest& request);

class BoundedNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    // The first proxy that tunnels, as QNetworkAccessManager picks it for
    // an encrypted request; none when no proxy does.
    std::optional<QNetworkProxy> proxyFor(const QUrl& url) const;
};

class BoundedHttpsReply : public QNetworkReply {
public:
    // A GET of an https address, or a pre-connection ("preconnect-https"),
    // which ends once the connection is encrypted; anything else fails.
    BoundedHttpsReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                      const std::optional<QNetworkProxy>& proxy, QObject* parent);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void tunnelEnded(const std::optional<ProxyTunnel::Failure>& failure);
    void watchSocket();
    void sendRequest();
    void readReply();
    void disconnected();
    void socketError(QAbstractSocket::SocketError error);
    void completeReply();
    void fail(NetworkError code, const QString& text);
    void refuse(const QString& problem);
    void failSoon(NetworkError code, const QString& text);
    void finishReply();

    QSslSocket* socket_ = nullptr;
    HttpReplyReader reader_;
    QByteArray content_;
    qsizetype read_ = 0;
};
