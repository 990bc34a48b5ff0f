#pragma once
// A loopback HTTP proxy for the update check's tests: it reads CONNECT
// requests, answers each as told and, where told, joins the connection to
// the test server, whatever host and port the request names.

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

class ConnectTestProxy : public QTcpServer {
public:
    struct Answer {
        // Sent as it is; none: the connection is closed at once.
        QByteArray head;
        // Then sent again and again for as long as the client reads.
        QByteArray endless;
        // After the head, the connection goes on to the test server.
        bool tunnel = false;
    };

    explicit ConnectTestProxy(quint16 serverPort);

    // To a request without a Proxy-Authorization field, and to one with it.
    Answer answer;
    Answer answerWithCredentials;
    // The head of every request, request line and header fields.
    QList<QByteArray> requests;

    // An answer that opens the tunnel.
    static Answer established();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QTcpSocket* client, QByteArray* received);
    void answerOn(QTcpSocket* client, const Answer& answer);
    void tunnel(QTcpSocket* client);
    quint16 serverPort_;
};
