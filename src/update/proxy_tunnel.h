#pragma once
// A tunnel through an HTTP proxy, made on the socket that then carries TLS:
// a plain connection to the proxy, "CONNECT host:port", and the proxy's
// answer read as a head under the cap on a reply's head
// (http_reply_reader.h), where Qt's own proxy support keeps it without
// limit. A proxy that asks for Basic authentication is given the proxy's
// user and password once, on a new connection. An answer other than 200
// ends the tunnel with the failure that Qt's proxy support gives it.

#include "http_reply_reader.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QSslSocket;

class ProxyTunnel : public QObject {
public:
    struct Failure {
        QNetworkReply::NetworkError code;
        QString text;
        // The answer passed its cap.
        bool refused = false;
    };
    // No failure: the tunnel is open, the socket's next bytes are the server's.
    using Ended = std::function<void(const std::optional<Failure>& failure)>;

    // Starts at once; `ended` follows once, unless the socket goes first.
    ProxyTunnel(QSslSocket* socket, const QNetworkProxy& proxy, const QString& host, quint16 port, Ended ended);

private:
    void connectToProxy();
    void sendConnect();
    void readAnswer();
    void socketError(QAbstractSocket::SocketError error);
    void answered();
    // After a 407: true when the request goes again with the user's credentials.
    bool authenticateAgain();
    void end(const std::optional<Failure>& failure);

    QSslSocket* socket_;
    QNetworkProxy proxy_;
    QByteArray authority_;
    Ended ended_;
    HttpReplyReader answer_{HttpReplyReader::Reading::headOnly};
    bool credentialsSent_ = false;
};
