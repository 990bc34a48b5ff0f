#include "https_test_server.h"

#include <QSocketNotifier>
#include <QSslSocket>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace {

QByteArray readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(file), {}));
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return status >= 300 && status < 400 ? "Redirect" : "Status";
    }
}

} // namespace

TestCertificates makeTestCertificates(const std::filesystem::path& folder, const std::string& name)
{
    const std::string base = (folder / name).string();
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2";
    const std::string commands =
        "openssl req -x509" + ec + " -keyout '" + base + "-ca.key' -out '" + base + "-ca.crt' -subj '/CN=" + name +
        " test CA' && openssl req" + ec + " -keyout '" + base + ".key' -out '" + base +
        ".csr' -subj '/CN=127.0.0.1' && printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > '" +
        base + ".ext' && openssl x509 -req -in '" + base + ".csr' -CA '" + base + "-ca.crt' -CAkey '" + base +
        "-ca.key' -CAcreateserial -days 2 -extfile '" + base + ".ext' -out '" + base + ".crt' 2>/dev/null >/dev/null";
    TestCertificates made;
    if (std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) != 0)
        return made;
    made.authority = QSslCertificate(readFile(base + "-ca.crt"));
    made.server = QSslCertificate(readFile(base + ".crt"));
    made.serverKey = QSslKey(readFile(base + ".key"), QSsl::Ec);
    return made;
}

HttpsTestServer::HttpsTestServer(const TestCertificates& certificates) : certificates_(certificates) {}

// The first byte is peeked in the kernel's buffer, so the TLS layer still reads it.
void HttpsTestServer::incomingConnection(qintptr descriptor)
{
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        unsigned char byte = 0;
        if (::recv(int(descriptor), &byte, 1, MSG_PEEK) != 1) {
            ::close(int(descriptor));
            return;
        }
        firstBytes.push_back(byte);
        startTls(descriptor);
    });
}

void HttpsTestServer::startTls(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(certificates_.server);
    socket->setPrivateKey(certificates_.serverKey);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    auto* received = new QByteArray;
    connect(socket, &QObject::destroyed, [received] { delete received; });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, received] {
        received->append(socket->readAll());
        const int end = received->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const int lineEnd = received->indexOf("\r\n");
        targets.append(received->left(lineEnd).split(' ').value(1));
        headers.append(received->mid(lineEnd + 2, end - lineEnd));
        received->clear();
        if (!answer.silent)
            answerOn(socket);
    });
    socket->startServerEncryption();
}

void HttpsTestServer::answerOn(QSslSocket* socket)
{
    if (!answer.raw.isEmpty()) {
        socket->write(answer.raw);
        stream(socket, answer.endless, answer.endless.isEmpty() ? 0 : std::numeric_limits<qint64>::max());
        return;
    }
    const QByteArray body = answer.status == 304 ? QByteArray() : answer.body;
    const qint64 length = std::max<qint64>(body.size(), answer.streamedLength);
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " " + reasonOf(answer.status) +
                  "\r\nContent-Type: application/json\r\nLocation: https://127.0.0.1/elsewhere\r\n"
                  "Content-Length: " + QByteArray::number(length) +
                  "\r\nConnection: close\r\n\r\n" + body);
    stream(socket, QByteArray(64 * 1024, ' '), length - body.size());
}

void HttpsTestServer::stream(QSslSocket* socket, const QByteArray& piece, qint64 length)
{
    if (length == 0) {
        socket->disconnectFromHost();
        return;
    }
    auto* left = new qint64(length);
    connect(socket, &QObject::destroyed, [left] { delete left; });
    auto more = [socket, left, piece] {
        if (socket->encryptedBytesToWrite() + socket->bytesToWrite() > 256 * 1024)
            return;
        const qint64 size = std::min<qint64>(*left, piece.size());
        *left -= size;
        socket->write(piece.left(int(size)));
        if (*left == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, [left, more] {
        if (*left > 0)
            more();
    });
    more();
}
