#pragma once
// A loopback HTTPS server for the update check's tests: certificates made
// with openssl in a scratch folder, one canned answer (or none, or one
// without end), and a record of what every connection began with and asked for.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

class QSslSocket;

#include <filesystem>
#include <string>
#include <vector>

// The name besides 127.0.0.1 that the test server's certificate is for.
inline constexpr char testServerName[] = "update.test";

// A certificate authority and a server certificate for 127.0.0.1 and
// testServerName signed by it.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
};

// Made once per folder with openssl; empty certificates when that failed.
TestCertificates makeTestCertificates(const std::filesystem::path& folder, const std::string& name);

class HttpsTestServer : public QTcpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool silent = false; // finish the handshake, then never answer
        // A body this long: `body`, then blanks, written as the client takes them in.
        qint64 streamedLength = 0;
        // In place of the status line, the headers and the body when set,
        // followed by `endless` again and again for as long as the client reads.
        QByteArray raw;
        QByteArray endless;
    };

    explicit HttpsTestServer(const TestCertificates& certificates);

    Answer answer;
    // The first byte of every connection (0x16 opens a TLS handshake).
    std::vector<unsigned char> firstBytes;
    // The server name that each TLS handshake asked for; empty when none.
    QList<QByteArray> serverNames;
    // The request target of every request ("/wp-json/...?os_name=linux&...").
    QList<QByteArray> targets;
    // The header fields of every request, one text each.
    QList<QByteArray> headers;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void startTls(qintptr descriptor);
    void answerOn(QSslSocket* socket);
    // Writes `length` bytes of `piece` repeated whenever little is left to
    // send, so that a client that stops reading also stops the server.
    static void stream(QSslSocket* socket, const QByteArray& piece, qint64 length);
    TestCertificates certificates_;
};
