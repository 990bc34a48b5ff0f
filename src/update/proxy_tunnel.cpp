#include "proxy_tunnel.h"

#include "update_log.h"

#include <QSet>
#include <QSslSocket>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

// The elements of a field's comma-separated list, trimmed; a comma inside a
// quoted string ("realm=\"a, b\"") separates nothing.
QList<QByteArray> listElements(const QByteArray& value)
{
    QList<QByteArray> elements;
    QByteArray element;
    bool quoted = false;
    bool escaped = false;
    for (const char c : value) {
        if (escaped) {
            escaped = false;
        } else if (quoted && c == '\\') {
            escaped = true;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            elements.append(element.trimmed());
            element.clear();
            continue;
        }
        element += c;
    }
    elements.append(element.trimmed());
    return elements;
}

// The authentication schemes that a 407 answer offers, each named once, as
// the proxy wrote them. A field may list several challenges ("Basic, NTLM"),
// and a challenge's parameters are listed with the same commas: an element
// that begins with a token and "=" is a parameter of the challenge before it,
// any other begins a challenge with its scheme. A head under its cap may
// list thousands: a scheme seen before is found in a set, not by comparing
// it with every earlier one.
QStringList schemesOf(const QList<QByteArray>& fields)
{
    QStringList schemes;
    QSet<QString> seen; // case-folded
    for (const QByteArray& field : fields) {
        for (const QByteArray& element : listElements(field)) {
            const auto end = std::find_if(element.begin(), element.end(),
                                          [](char c) { return c == ' ' || c == '\t' || c == '='; });
            const QByteArray token = element.left(int(end - element.begin()));
            if (token.isEmpty() || element.mid(token.size()).trimmed().startsWith('='))
                continue;
            const QString scheme = QString::fromLatin1(token);
            const qsizetype before = seen.size();
            seen.insert(scheme.toCaseFolded());
            if (seen.size() > before)
                schemes.append(scheme);
        }
    }
    return schemes;
}

// A scheme as the log may show it: control characters written as "\xHH",
// so that none reaches a terminal that shows the log, and cut with "..."
// before it would pass 64 bytes of the log's UTF-8 (an escape takes four, a
// Latin-1 letter two), between whole escapes and characters.
QString shownScheme(const QString& scheme)
{
    constexpr qsizetype mostBytes = 64;
    QString shown;
    qsizetype bytes = 0;
    for (const QChar c : scheme) {
        const bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
        const QString piece = control ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
        bytes += piece.toUtf8().size();
        if (bytes > mostBytes)
            return shown + QStringLiteral("...");
        shown += piece;
    }
    return shown;
}

// The schemes as a log line names them: the first few, each cut short, and
// how many more there were, so that no list a proxy sends makes a line of
// its length.
QString namedSchemes(const QStringList& schemes)
{
    constexpr int mostNamed = 10;
    if (schemes.isEmpty())
        return QStringLiteral("no scheme");
    QStringList named;
    for (const QString& scheme : schemes.mid(0, mostNamed))
        named.append(shownScheme(scheme));
    QString text = named.join(QStringLiteral(", "));
    if (schemes.size() > mostNamed)
        text += QStringLiteral(" and %1 more").arg(schemes.size() - mostNamed);
    return text;
}

} // namespace

ProxyTunnel::ProxyTunnel(QSslSocket* socket, const QNetworkProxy& proxy, const QString& host, quint16 port,
                         Ended ended)
    : QObject(socket), socket_(socket), proxy_(proxy), ended_(std::move(ended))
{
    QUrl server;
    server.setHost(host);
    server.setPort(port);
    authority_ = server.authority(QUrl::FullyEncoded).toLatin1();
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QAbstractSocket::connected, this, &ProxyTunnel::sendConnect);
    connect(socket_, &QIODevice::readyRead, this, &ProxyTunnel::readAnswer);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &ProxyTunnel::socketError);
    connectToProxy();
}

void ProxyTunnel::connectToProxy()
{
    answer_ = HttpReplyReader(HttpReplyReader::Reading::headOnly);
    socket_->connectToHost(proxy_.hostName(), proxy_.port());
}

void ProxyTunnel::sendConnect()
{
    QByteArray request = "CONNECT " + authority_ + " HTTP/1.1\r\nProxy-Connection: keep-alive\r\nHost: " + authority_ +
                         "\r\nUser-Agent: Mozilla/5.0\r\n";
    if (credentialsSent_) {
        request += "Proxy-Authorization: Basic " +
                   (proxy_.user().toLatin1() + ':' + proxy_.password().toLatin1()).toBase64() + "\r\n";
    }
    socket_->write(request + "\r\n");
}

void ProxyTunnel::readAnswer()
{
    answer_.takeAvailable(*socket_);
    answered();
}

void ProxyTunnel::socketError(QAbstractSocket::SocketError error)
{
    if (error != QAbstractSocket::RemoteHostClosedError) {
        end(Failure{QNetworkReply::UnknownNetworkError, socket_->errorString()});
        return;
    }
    readAnswer();
    if (ended_)
        end(Failure{QNetworkReply::ProxyConnectionClosedError, QStringLiteral("Proxy connection closed")});
}

void ProxyTunnel::answered()
{
    switch (answer_.state()) {
    case HttpReplyReader::State::reading: return;
    case HttpReplyReader::State::refused:
        end(Failure{QNetworkReply::UnknownContentError, QStringLiteral("from the proxy: ") + answer_.problem(), true});
        return;
    case HttpReplyReader::State::malformed:
        end(Failure{QNetworkReply::UnknownNetworkError, QStringLiteral("the proxy's answer is not HTTP")});
        return;
    case HttpReplyReader::State::complete: break;
    }
    const QString answer = QStringLiteral("the proxy answered %1").arg(answer_.status());
    switch (answer_.status()) {
    case 200:
        // The server speaks first only after the client's handshake: anything
        // sooner is the proxy's own, and would be taken for the server's.
        if (answer_.unread() > 0 || socket_->bytesAvailable() > 0)
            end(Failure{QNetworkReply::SslHandshakeFailedError, QStringLiteral("the proxy sent bytes of its own")});
        else
            end(std::nullopt);
        return;
    case 407:
        if (!authenticateAgain())
            end(Failure{QNetworkReply::ProxyAuthenticationRequiredError, answer});
        return;
    case 404: end(Failure{QNetworkReply::HostNotFoundError, answer}); return;
    case 503: end(Failure{QNetworkReply::ConnectionRefusedError, answer}); return;
    default: end(Failure{QNetworkReply::UnknownNetworkError, answer}); return;
    }
}

bool ProxyTunnel::authenticateAgain()
{
    const QStringList schemes = schemesOf(answer_.fieldValues("proxy-authenticate"));
    const bool basic = schemes.contains(QStringLiteral("Basic"), Qt::CaseInsensitive);
    const bool credentials = !proxy_.user().isEmpty() || !proxy_.password().isEmpty();
    if (basic && credentials && !credentialsSent_) {
        credentialsSent_ = true;
        socket_->abort();
        connectToProxy();
        return true;
    }
    const QString why = !basic         ? QStringLiteral("the update check offers only Basic")
                        : !credentials ? QStringLiteral("no proxy user is set")
                                       : QStringLiteral("it refused the proxy user and password");
    logUpdateWarning(QStringLiteral("The proxy asks for authentication by %1; %2.").arg(namedSchemes(schemes), why));
    return false;
}

void ProxyTunnel::end(const std::optional<Failure>& failure)
{
    socket_->disconnect(this);
    const Ended ended = std::move(ended_);
    ended_ = nullptr;
    ended(failure);
}
