#pragma once
// An HTTP/1.1 reply read from its bytes as they arrive, with a cap on each of
// its parts: the head (status line and header fields, interim replies
// included), the chunk framing and the body. Past a cap the reading stops at
// once, so that nothing a server sends costs more memory than the caps. A
// body the server compressed, though none was asked for, is refused too.
// A proxy's answer to CONNECT is read as a head alone: what follows it is
// the tunnel's.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>

inline constexpr qsizetype maxReplyHeadBytes = 64 * 1024;
inline constexpr qsizetype maxReplyFramingBytes = 64 * 1024;
inline constexpr qsizetype maxReplyBodyBytes = 1 << 20;

class HttpReplyReader {
public:
    enum class State { reading, complete, refused, malformed };
    enum class Reading { wholeReply, headOnly };

    explicit HttpReplyReader(Reading reading = Reading::wholeReply) : reading_(reading) {}

    // Reads the next bytes of the connection; the state after them.
    State take(const char* data, qsizetype size);
    // Takes what the device has, piece by piece, while the reply is still
    // being read; the state after.
    State takeAvailable(QIODevice& device);
    // The connection has closed: true when the reply is complete, which a
    // body without a length is at the close.
    bool closed();

    State state() const { return state_; }
    int status() const { return status_; }
    const QByteArray& reason() const { return reason_; }
    const QByteArray& body() const { return body_; }
    // The values of the header fields of that name (lower case), in their order.
    QList<QByteArray> fieldValues(const QByteArray& name) const;
    // How many bytes that the last take() was given came after the complete reply.
    qsizetype unread() const { return unread_; }
    // Why the reply was refused or is malformed.
    const QString& problem() const { return problem_; }

private:
    enum class Phase { head, sized, toClose, chunkSize, chunkData, chunkEnd, trailers };

    qsizetype takeHead(const char* data, qsizetype size);
    qsizetype takeBody(const char* data, qsizetype size, qsizetype limit);
    qsizetype takeFramingLine(const char* data, qsizetype size);
    void readHead();
    void chooseBody(const QByteArray& contentLength, const QByteArray& transferEncoding,
                    const QByteArray& contentEncoding);
    void lineOfFraming(const QByteArray& line);
    void stop(State state, const QString& problem);

    Reading reading_;
    State state_ = State::reading;
    Phase phase_ = Phase::head;
    QByteArray head_;
    qsizetype headBytes_ = 0;    // heads of interim replies included
    qsizetype scannedHead_ = 0;  // where the search for the head's end goes on
    QByteArray line_;            // a line of chunk framing being read
    qsizetype framingBytes_ = 0;
    qsizetype left_ = 0;         // of the sized body or the chunk
    int status_ = 0;
    QByteArray reason_;
    QList<QPair<QByteArray, QByteArray>> fields_; // lower-case name, value
    QByteArray body_;
    qsizetype unread_ = 0;
    QString problem_;
};
