/*
 * Serves the update check's replies by driving a TLS socket by hand. The constructor checks the
 * request, then connects directly, through the socket's own proxy, or first through an HTTP
 * CONNECT tunnel. Once the socket is encrypted, a pre-connection ends and any other request writes
 * one GET. Bytes from the socket go to an HttpReplyReader, whose state completes, refuses or fails
 * the reply. Each ending passes through finishReply, and readReply, disconnected, abort and the
 * deferred failure check the finished flag first.
 */
#include "bounded_network_access.h"

#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// What Qt's HTTP layer makes of a socket's failure.
QNetworkReply::NetworkError replyErrorOf(QAbstractSocket::SocketError error)
{
    // The three SSL failures all read as a failed handshake, and any error not listed becomes
    // UnknownNetworkError.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::ProxyAuthenticationRequiredError: return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionClosedError: return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyConnectionTimeoutError: return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return QNetworkReply::SslHandshakeFailedError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

// ... and of an error status (400 and above).
QNetworkReply::NetworkError replyErrorOfStatus(int status)
{
    // This is only called for statuses of 400 and above, so the default splits the rest: 502 gives
    // UnknownServerError and 429 gives UnknownContentError.
    switch (status) {
    case 400:
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// The request target as Qt's HTTP layer writes it: path and query, encoded.
QByteArray targetOf(const QUrl& url)
{
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty() || target.startsWith('?'))
        target.prepend('/');
    return target;
}

constexpr char preconnectionScheme[] = "preconnect-https";

} // namespace

// Only the scheme, host and port are set, because such a reply ends at encryption and never sends
// a request.
QNetworkRequest preconnectionRequest(const QString& host, quint16 port, const QSslConfiguration& tls)
{
    QUrl url;
    url.setScheme(QLatin1String(preconnectionScheme));
    url.setHost(host);
    url.setPort(port);
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    return request;
}

bool isPreconnection(const QNetworkRequest& request)
{
    return request.url().scheme() == QLatin1String(preconnectionScheme);
}

QNetworkReply* BoundedNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                          QIODevice*)
{
    // Every operation gets a BoundedHttpsReply and the outgoing data is ignored; the reply itself
    // fails anything but GET.
    return new BoundedHttpsReply(operation, request, proxyFor(request.url()), this);
}

std::optional<QNetworkProxy> BoundedNetworkAccessManager::proxyFor(const QUrl& url) const
{
    // The proxy is asked for as https, so a pre-connection gets the proxy that an https request to
    // the same host would.
    QUrl target = url;
    target.setScheme(QStringLiteral("https"));
    const QNetworkProxyQuery query(target);
    QList<QNetworkProxy> proxies;
    if (proxyFactory())
        proxies = proxyFactory()->queryProxy(query);
    else if (proxy().type() != QNetworkProxy::DefaultProxy)
        proxies = {proxy()};
    else
        proxies = QNetworkProxyFactory::proxyForQuery(query);
    // No answer means a direct connection. The first proxy that can tunnel wins, and a list of
    // only caching proxies gives none.
    if (proxies.isEmpty())
        proxies = {QNetworkProxy(QNetworkProxy::NoProxy)};
    const auto tunnelling = std::find_if(proxies.begin(), proxies.end(),
                                         [](const QNetworkProxy& proxy) { return proxy.isTransparentProxy(); });
    if (tunnelling == proxies.end())
        return std::nullopt;
    return *tunnelling;
}

BoundedHttpsReply::BoundedHttpsReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                                     const std::optional<QNetworkProxy>& proxy, QObject* parent)
    : QNetworkReply(parent)
{
    setOperation(operation);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly);
    const QString scheme = request.url().scheme();
    // Failures found here are reported through failSoon, after the constructor returns, when the
    // caller can already be connected to finished and errorOccurred.
    if (operation != QNetworkAccessManager::GetOperation ||
        (!isPreconnection(request) && scheme != QLatin1String("https"))) {
        failSoon(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(scheme));
        return;
    }
    if (!proxy) {
        failSoon(ProxyNotFoundError, QStringLiteral("No suitable proxy found"));
        return;
    }
    const QString host = request.url().host();
    const quint16 port = quint16(request.url().port(443));
    socket_ = new QSslSocket(this);
    socket_->setSslConfiguration(request.sslConfiguration());
    // The server's name, sent in the handshake and checked against its
    // certificate, also when the socket is connected to a proxy.
    socket_->setPeerVerifyName(request.peerVerifyName().isEmpty() ? host : request.peerVerifyName());
    // The tunnel is opened on the still-plain socket. The signals are watched, and the handshake
    // started, only in tunnelEnded.
    if (proxy->type() == QNetworkProxy::HttpProxy) {
        new ProxyTunnel(socket_, *proxy, host, port,
                        [this](const std::optional<ProxyTunnel::Failure>& failure) { tunnelEnded(failure); });
        return;
    }
    socket_->setProxy(*proxy);
    watchSocket();
    socket_->connectToHostEncrypted(host, port);
}

// Watching starts only now, so the proxy's plain answer never reaches readReply. A refusal keeps
// its reason in replyRefusedAttribute through refuse.
void BoundedHttpsReply::tunnelEnded(const std::optional<ProxyTunnel::Failure>& failure)
{
    if (!failure) {
        watchSocket();
        socket_->startClientEncryption();
    } else if (failure->refused) {
        refuse(failure->text);
    } else {
        fail(failure->code, failure->text);
    }
}

void BoundedHttpsReply::watchSocket()
{
    // A pre-connection finishes as soon as the handshake does; any other request sends its GET at
    // that point.
    connect(socket_, &QSslSocket::encrypted, this,
            isPreconnection(request()) ? &BoundedHttpsReply::finishReply : &BoundedHttpsReply::sendRequest);
    connect(socket_, &QIODevice::readyRead, this, &BoundedHttpsReply::readReply);
    connect(socket_, &QAbstractSocket::disconnected, this, &BoundedHttpsReply::disconnected);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &BoundedHttpsReply::socketError);
}

void BoundedHttpsReply::abort()
{
    if (!isFinished())
        fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

// The unread part of the body, plus whatever QIODevice has buffered from readData.
qint64 BoundedHttpsReply::bytesAvailable() const
{
    return content_.size() - read_ + QIODevice::bytesAvailable();
}

// content_ is set only in completeReply, so until then every read returns 0.
qint64 BoundedHttpsReply::readData(char* data, qint64 maxSize)
{
    const qsizetype taken = std::min<qsizetype>(qsizetype(maxSize), content_.size() - read_);
    std::memcpy(data, content_.constData() + read_, size_t(taken));
    read_ += taken;
    return taken;
}

void BoundedHttpsReply::sendRequest()
{
    const QUrl url = request().url();
    socket_->write("GET " + targetOf(url) + " HTTP/1.1\r\nHost: " +
                   url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() +
                   "\r\nAccept-Encoding: identity\r\nUser-Agent: Mozilla/5.0\r\nConnection: close\r\n\r\n");
}

void BoundedHttpsReply::readReply()
{
    if (isFinished())
        return;
    switch (reader_.takeAvailable(*socket_)) {
    case HttpReplyReader::State::reading: return;
    case HttpReplyReader::State::complete: completeReply(); return;
    case HttpReplyReader::State::refused: refuse(reader_.problem()); return;
    case HttpReplyReader::State::malformed: fail(ProtocolFailure, reader_.problem()); return;
    }
}

// Bytes that arrived together with the close are read first. Only a body without a length is
// complete at the close; any other unfinished reply was cut short.
void BoundedHttpsReply::disconnected()
{
    readReply();
    if (isFinished())
        return;
    if (reader_.closed())
        completeReply();
    else
        fail(RemoteHostClosedError, QStringLiteral("Connection closed"));
}

void BoundedHttpsReply::socketError(QAbstractSocket::SocketError error)
{
    // A closed connection may be the end of the reply.
    if (error == QAbstractSocket::RemoteHostClosedError)
        disconnected();
    else if (!isFinished())
        fail(replyErrorOf(error), socket_->errorString());
}

// The status, reason and body are kept even for an error status, so the error page can still be
// read; a status of 400 or above then fails the reply.
void BoundedHttpsReply::completeReply()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, reader_.status());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(reader_.reason()));
    content_ = reader_.body();
    if (reader_.status() >= 400) {
        fail(replyErrorOfStatus(reader_.status()),
             QStringLiteral("server replied: ") + QString::fromLatin1(reader_.reason()));
        return;
    }
    finishReply();
}

void BoundedHttpsReply::fail(NetworkError code, const QString& text)
{
    setError(code, text);
    emit errorOccurred(code);
    finishReply();
}

// Refused replies share UnknownContentError with other failures; only replyRefusedAttribute tells
// them apart.
void BoundedHttpsReply::refuse(const QString& problem)
{
    setAttribute(replyRefusedAttribute, problem);
    fail(UnknownContentError, problem);
}

void BoundedHttpsReply::failSoon(NetworkError code, const QString& text)
{
    // The failure is dropped if the reply finished in between, for example through abort.
    QTimer::singleShot(0, this, [this, code, text] {
        if (!isFinished())
            fail(code, text);
    });
}

void BoundedHttpsReply::finishReply()
{
    // The socket's connections are cut before it is aborted, which keeps the abort's own
    // disconnected or error signals out of the handlers.
    if (socket_) {
        socket_->disconnect();
        socket_->abort();
    }
    setFinished(true);
    emit finished();
}
