/*
 * Serves as a loopback HTTP proxy for tests. Each accepted connection collects bytes until a blank
 * line ends a request head, records that head in `requests`, and answers with
 * `answerWithCredentials` when the head carries a Proxy-Authorization field, or with `answer`
 * otherwise. An answer with no head closes the connection at once. Otherwise the head is written,
 * and then either `endless` is streamed for as long as the client keeps reading, or tunnel()
 * relays bytes both ways to the test server on serverPort_, whatever host the request named. Each
 * connection's state is its socket and a shared receive buffer, both captured by its readyRead
 * handler.
 */
#include "connect_test_proxy.h"

#include <QTcpSocket>

#include <memory>

ConnectTestProxy::ConnectTestProxy(quint16 serverPort) : serverPort_(serverPort) {}

ConnectTestProxy::Answer ConnectTestProxy::established()
{
    // The empty `endless` and the true `tunnel` make answerOn() write this head and then hand the
    // connection to tunnel().
    return {"HTTP/1.1 200 Connection established\r\n\r\n", {}, true};
}

void ConnectTestProxy::incomingConnection(qintptr descriptor)
{
    auto* client = new QTcpSocket(this);
    client->setSocketDescriptor(descriptor);
    // Shared so that the buffer lives exactly as long as the readyRead connection below, which
    // goes when the client socket is deleted.
    auto received = std::make_shared<QByteArray>();
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::readyRead, this, [this, client, received] { readRequest(client, received.get()); });
}

void ConnectTestProxy::readRequest(QTcpSocket* client, QByteArray* received)
{
    received->append(client->readAll());
    // Loops so that several heads arriving in one read are each answered in turn, while a partial
    // head waits in `received` for the rest. Example: for "A\r\n\r\n" end is 1, the kept request
    // is "A\r\n" (end + 2 bytes) and all five bytes (end + 4) are removed.
    for (int end = received->indexOf("\r\n\r\n"); end >= 0; end = received->indexOf("\r\n\r\n")) {
        const QByteArray request = received->left(end + 2);
        received->remove(0, end + 4);
        requests.append(request);
        answerOn(client, request.contains("\r\nProxy-Authorization: ") ? answerWithCredentials : answer);
    }
}

void ConnectTestProxy::answerOn(QTcpSocket* client, const Answer& answer)
{
    // An empty head stands for "close at once", so nothing is written.
    if (answer.head.isEmpty()) {
        client->disconnectFromHost();
        return;
    }
    client->write(answer.head);
    if (answer.tunnel) {
        tunnel(client);
    } else if (!answer.endless.isEmpty()) {
        // More whenever little is left to send, so that a client that stops reading also stops the proxy.
        const QByteArray endless = answer.endless;
        auto more = [client, endless] {
            while (client->bytesToWrite() < 256 * 1024)
                client->write(endless);
        };
        connect(client, &QTcpSocket::bytesWritten, client, more);
        more();
    }
}

void ConnectTestProxy::tunnel(QTcpSocket* client)
{
    // Drops only the connections whose receiver is this proxy, so the request parser no longer
    // sees tunnelled bytes, while the deleteLater connection made on the client itself stays.
    client->disconnect(this);
    // The server socket is a child of the client socket, so it is deleted with it.
    auto* server = new QTcpSocket(client);
    connect(client, &QTcpSocket::readyRead, server, [client, server] { server->write(client->readAll()); });
    connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
    // Once the server connection is up, anything the client sent meanwhile and that is still
    // buffered is sent on.
    connect(server, &QTcpSocket::connected, server, [client, server] { server->write(client->readAll()); });
    connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(client, &QTcpSocket::disconnected, server, [server] { server->disconnectFromHost(); });
    server->connectToHost(QHostAddress::LocalHost, serverPort_);
}
