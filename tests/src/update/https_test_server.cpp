/*
 * Makes test certificates with the openssl command line and serves HTTPS on loopback with one
 * canned answer. Each accepted descriptor is first watched by a QSocketNotifier. When bytes arrive
 * they are peeked without being consumed, the first byte and any TLS server name are recorded, and
 * only then is the descriptor handed to a QSslSocket in startTls(). That socket collects bytes
 * until a request head ends, records its target and header fields, and lets answerOn() write
 * either `raw` followed by `endless`, or a built status reply. stream() then paces any remainder
 * by the bytes still waiting to go out.
 */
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
    // A file that cannot be opened yields an empty array.
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(file), {}));
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 304: return "Not Modified";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Codes without an entry get a generic reason: 301 gives "Redirect", 418 gives "Status".
    default: return status >= 300 && status < 400 ? "Redirect" : "Status";
    }
}

// The host name in a TLS ClientHello's server name extension; empty when it has none.
QByteArray serverNameOf(const QByteArray& hello)
{
    // Reads past the end give 0, so a truncated or non-TLS first packet walks to an end no further
    // than the peeked size and finds nothing.
    const auto byte = [&hello](qsizetype at) { return at < hello.size() ? uchar(hello[int(at)]) : 0; };
    const auto pair = [&byte](qsizetype at) { return qsizetype(byte(at) << 8 | byte(at + 1)); };
    // Record header, handshake header, version and random; then the session id,
    // the cipher suites and the compression methods, each with its length.
    qsizetype at = 5 + 4 + 2 + 32;
    // Each skip adds the size of its length field plus the length read there: one byte for the
    // session id, two bytes for the cipher suites, one byte for the compression methods.
    at += 1 + byte(at);
    at += 2 + pair(at);
    at += 1 + byte(at);
    // The end of the extensions block, clamped to the bytes actually peeked.
    const qsizetype end = std::min(at + 2 + pair(at), qsizetype(hello.size()));
    // Each extension is a two-byte type, a two-byte length and its data. at + 4 <= end keeps the
    // header inside the block. With the extension at offset 100, the name's length is read at 107
    // and the name starts at 109.
    for (at += 2; at + 4 <= end; at += 4 + pair(at + 2)) {
        // Extension 0: the list's length, the name's type and length, the name.
        if (pair(at) == 0)
            return hello.mid(int(at + 9), int(pair(at + 7)));
    }
    return {};
}

} // namespace

TestCertificates makeTestCertificates(const std::filesystem::path& folder, const std::string& name)
{
    const std::string base = (folder / name).string();
    // P-256 keys, key files without a passphrase, and two days' validity.
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2";
    const std::string commands =
        "openssl req -x509" + ec + " -keyout '" + base + "-ca.key' -out '" + base + "-ca.crt' -subj '/CN=" + name +
        " test CA' && openssl req" + ec + " -keyout '" + base + ".key' -out '" + base +
        ".csr' -subj '/CN=127.0.0.1' && printf 'subjectAltName=IP:127.0.0.1,DNS:" + std::string(testServerName) +
        "\\nbasicConstraints=CA:FALSE\\n' > '" +
        base + ".ext' && openssl x509 -req -in '" + base + ".csr' -CA '" + base + "-ca.crt' -CAkey '" + base +
        "-ca.key' -CAcreateserial -days 2 -extfile '" + base + ".ext' -out '" + base + ".crt' 2>/dev/null >/dev/null";
    TestCertificates made;
    // Any failing step gives a nonzero status and returns the default-constructed, null
    // certificates.
    if (std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) != 0)
        return made;
    made.authority = QSslCertificate(readFile(base + "-ca.crt"));
    made.server = QSslCertificate(readFile(base + ".crt"));
    made.serverKey = QSslKey(readFile(base + ".key"), QSsl::Ec);
    return made;
}

HttpsTestServer::HttpsTestServer(const TestCertificates& certificates) : certificates_(certificates) {}

// The first bytes are peeked in the kernel's buffer, so the TLS layer still reads them.
void HttpsTestServer::incomingConnection(qintptr descriptor)
{
    // Reading is put off until the descriptor is readable, so that the ClientHello is there to
    // peek.
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
        // Disabled before deleteLater so that it cannot fire again before it is gone.
        notifier->setEnabled(false);
        notifier->deleteLater();
        // 16 KiB is the largest TLS record payload; only the first `got` bytes are kept.
        QByteArray hello(16 * 1024, '\0');
        // MSG_PEEK leaves the bytes in the kernel's queue for the TLS layer to read.
        const ssize_t got = ::recv(int(descriptor), hello.data(), size_t(hello.size()), MSG_PEEK);
        // No QSslSocket owns the descriptor yet, so a closed or failed connection is closed here.
        if (got <= 0) {
            ::close(int(descriptor));
            return;
        }
        hello.truncate(int(got));
        // got > 0 guarantees that hello[0] exists.
        firstBytes.push_back(uchar(hello[0]));
        serverNames.append(serverNameOf(hello));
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
    // Freed by the destroyed handler, so the buffer lives as long as the socket.
    auto* received = new QByteArray;
    connect(socket, &QObject::destroyed, [received] { delete received; });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, received] {
        received->append(socket->readAll());
        // Only the first head in the buffer is taken; clear() also drops anything after it, such
        // as a body or a second request.
        const int end = received->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const int lineEnd = received->indexOf("\r\n");
        // value(1) is the second space-separated word of the request line, the target; it is empty
        // if the line has fewer words.
        targets.append(received->left(lineEnd).split(' ').value(1));
        // Spans from the first field through the CRLF that ends the last field. For "GET /
        // HTTP/1.1\r\n\r\n", lineEnd equals end and the text is empty.
        headers.append(received->mid(lineEnd + 2, end - lineEnd));
        received->clear();
        // A silent answer leaves the connection open after the handshake, so the client runs into
        // its own timeout.
        if (!answer.silent)
            answerOn(socket);
    });
    socket->startServerEncryption();
}

void HttpsTestServer::answerOn(QSslSocket* socket)
{
    if (!answer.raw.isEmpty()) {
        socket->write(answer.raw);
        // An empty `endless` gives length 0, which makes stream() close at once; otherwise the
        // length is the largest qint64, in effect no end.
        stream(socket, answer.endless, answer.endless.isEmpty() ? 0 : std::numeric_limits<qint64>::max());
        return;
    }
    // A 304 sends no body, and Content-Length is then streamedLength, or 0.
    const QByteArray body = answer.status == 304 ? QByteArray() : answer.body;
    // The declared length is the body's size or streamedLength, whichever is larger. A 10-byte
    // body with streamedLength 100 declares 100 and streams 90 blanks after it.
    const qint64 length = std::max<qint64>(body.size(), answer.streamedLength);
    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " " + reasonOf(answer.status) +
                  "\r\nContent-Type: application/json\r\nLocation: https://127.0.0.1/elsewhere\r\n"
                  "Content-Length: " + QByteArray::number(length) +
                  "\r\nConnection: close\r\n\r\n" + body);
    // A remainder of zero makes stream() close the connection right after this write.
    stream(socket, QByteArray(64 * 1024, ' '), length - body.size());
}

void HttpsTestServer::stream(QSslSocket* socket, const QByteArray& piece, qint64 length)
{
    if (length == 0) {
        socket->disconnectFromHost();
        return;
    }
    // A heap counter shared by the copies of `more` below and deleted with the socket, so every
    // copy sees one value.
    auto* left = new qint64(length);
    connect(socket, &QObject::destroyed, [left] { delete left; });
    auto more = [socket, left, piece] {
        // Counts both the plaintext still buffered and the encrypted bytes not yet sent; the next
        // encryptedBytesWritten calls back in.
        if (socket->encryptedBytesToWrite() + socket->bytesToWrite() > 256 * 1024)
            return;
        // At most one piece per call. With 100 bytes left and a 64 KiB piece, 100 bytes are
        // written and the connection closes.
        const qint64 size = std::min<qint64>(*left, piece.size());
        *left -= size;
        socket->write(piece.left(int(size)));
        if (*left == 0)
            socket->disconnectFromHost();
    };
    // The guard keeps later write notifications from writing empty pieces or closing again once
    // the count is spent.
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, [left, more] {
        if (*left > 0)
            more();
    });
    more();
}
