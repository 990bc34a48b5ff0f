/*
 * Parses an HTTP/1.x reply incrementally. take() passes each slice of bytes to the handler of the
 * current phase, which returns how many bytes it used, until the slice is spent or the state
 * leaves reading. Once the head's blank line is found, readHead parses the status line and fields,
 * and chooseBody picks how the body ends: at a length, by chunked framing, or at the close. Every
 * end, whether complete, refused or malformed, is set through stop(), after which no more bytes
 * are taken.
 */
#include "http_reply_reader.h"

#include <QList>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Just past the empty line that ends a head, searched from `from`; -1 while it has not come.
qsizetype headEnd(const QByteArray& head, qsizetype from)
{
    // Both LF LF and LF CR LF end a head. For "HTTP/1.1 200 OK\r\n\r\n" the first LF is at 16, and
    // the CR LF after it gives 19, the whole head.
    for (qsizetype at = head.indexOf('\n', int(from)); at >= 0; at = head.indexOf('\n', int(at + 1))) {
        if (at + 1 < head.size() && head[int(at + 1)] == '\n')
            return at + 2;
        if (at + 2 < head.size() && head[int(at + 1)] == '\r' && head[int(at + 2)] == '\n')
            return at + 3;
    }
    return -1;
}

QByteArray withoutCarriageReturn(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool allOf(const QByteArray& text, int (*test)(int))
{
    // Empty text fails, so an empty length or chunk size counts as no number.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [test](char c) { return test(uchar(c)) != 0; });
}

QString longerThan(const char* part, qsizetype cap)
{
    return QStringLiteral("the reply's %1 is longer than %2 bytes").arg(QLatin1String(part)).arg(cap);
}

} // namespace

HttpReplyReader::State HttpReplyReader::take(const char* data, qsizetype size)
{
    qsizetype at = 0;
    while (state_ == State::reading && at < size) {
        const char* rest = data + at;
        const qsizetype left = size - at;
        switch (phase_) {
        case Phase::head: at += takeHead(rest, left); break;
        // A body read to the close takes all it is given; a sized body or a chunk takes only up to
        // left_.
        case Phase::toClose: at += takeBody(rest, left, left); break;
        case Phase::sized:
        case Phase::chunkData: at += takeBody(rest, left, left_); break;
        case Phase::chunkSize:
        case Phase::chunkEnd:
        case Phase::trailers: at += takeFramingLine(rest, left); break;
        }
    }
    // These are the bytes this slice did not consume; after a CONNECT answer they belong to the
    // tunnel.
    unread_ = size - at;
    return state_;
}

HttpReplyReader::State HttpReplyReader::takeAvailable(QIODevice& device)
{
    char piece[16 * 1024];
    while (state_ == State::reading) {
        const qint64 got = device.read(piece, sizeof piece);
        // The loop ends when the device has nothing more or the reply stops. Bytes past the reply
        // stay in the device unless they came in the last piece read.
        if (got <= 0)
            break;
        take(piece, got);
    }
    return state_;
}

QList<QByteArray> HttpReplyReader::fieldValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [fieldName, value] : fields_) {
        if (fieldName == name)
            values.append(value);
    }
    return values;
}

bool HttpReplyReader::closed()
{
    // Only a body with neither a length nor chunking ends at the close. Otherwise the state is
    // kept, and a reply that is still reading gives false.
    if (state_ == State::reading && phase_ == Phase::toClose)
        state_ = State::complete;
    return state_ == State::complete;
}

qsizetype HttpReplyReader::takeHead(const char* data, qsizetype size)
{
    const qsizetype before = head_.size();
    // headBytes_ counts the heads of interim replies too, so a run of "100 Continue" replies
    // shares the one cap.
    const qsizetype room = maxReplyHeadBytes - headBytes_ - before;
    head_.append(data, int(std::min(size, room)));
    const qsizetype end = headEnd(head_, scannedHead_);
    if (end < 0) {
        if (head_.size() == maxReplyHeadBytes - headBytes_)
            stop(State::refused, longerThan("head", maxReplyHeadBytes));
        // Scanning resumes two bytes back, so an end split across slices as LF | CR LF is still
        // found.
        scannedHead_ = std::max<qsizetype>(0, head_.size() - 2);
        return head_.size() - before;
    }
    head_.truncate(int(end));
    headBytes_ += end;
    readHead();
    // Bytes past the head are given back. With 10 bytes held and a slice of 30 whose head ends at
    // 25, 15 bytes are used and 15 go to the body.
    return end - before;
}

void HttpReplyReader::readHead()
{
    const QList<QByteArray> lines = head_.split('\n');
    const QByteArray statusLine = withoutCarriageReturn(lines.first());
    // "HTTP/1.1 200 OK"; the reason may be missing.
    const QByteArray code = statusLine.mid(9, 3);
    // The line needs "HTTP/1.", a digit, a space and three digits, then either nothing or a space.
    // "HTTP/1.1 200" passes with no reason; "HTTP/1.1 2000" fails.
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || !std::isdigit(uchar(statusLine[7])) ||
        statusLine[8] != ' ' || !allOf(code, std::isdigit) || (statusLine.size() > 12 && statusLine[12] != ' ') ||
        code.toInt() < 100) {
        stop(State::malformed, QStringLiteral("the reply has no HTTP status line"));
        return;
    }
    status_ = code.toInt();
    reason_ = statusLine.mid(13);
    QByteArray contentLength, transferEncoding, contentEncoding;
    fields_.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = withoutCarriageReturn(lines[int(i)]);
        const int colon = line.indexOf(':');
        // Lines with nothing before a colon, such as the empty ones left by splitting the final
        // blank line, are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        fields_.append({name, value});
        if (name == "content-length") {
            if (!contentLength.isNull() && contentLength != value) {
                stop(State::malformed, QStringLiteral("the reply has two lengths"));
                return;
            }
            contentLength = value;
        } else if (name == "transfer-encoding" || name == "content-encoding") {
            // Repeated fields are joined in lower case, so two "chunked" fields become "chunked,
            // chunked", which chooseBody refuses.
            QByteArray& codings = name == "transfer-encoding" ? transferEncoding : contentEncoding;
            codings += (codings.isEmpty() ? "" : ", ") + value.toLower();
        }
    }
    head_.clear();
    scannedHead_ = 0;
    // An answer to CONNECT has no body, whatever its fields say, and no interim replies.
    if (reading_ == Reading::headOnly) {
        stop(State::complete, {});
        return;
    }
    // An interim reply ("100 Continue") is followed by the real one.
    if (status_ < 200)
        return;
    chooseBody(contentLength, transferEncoding, contentEncoding);
}

void HttpReplyReader::chooseBody(const QByteArray& contentLength, const QByteArray& transferEncoding,
                                 const QByteArray& contentEncoding)
{
    const bool plainTransfer = transferEncoding.isEmpty() || transferEncoding == "chunked";
    const bool plainContent = contentEncoding.isEmpty() || contentEncoding == "identity";
    // Only no transfer coding or exactly "chunked", together with no content coding or exactly
    // "identity", pass; gzip in either is refused.
    if (!plainTransfer || !plainContent) {
        const QByteArray codings = transferEncoding + (transferEncoding.isEmpty() ? "" : "; ") + contentEncoding;
        stop(State::refused,
             QStringLiteral("the reply is encoded (%1), which was not asked for").arg(QString::fromLatin1(codings)));
        return;
    }
    // 204 and 304 replies have no body, whatever the fields say.
    if (status_ == 204 || status_ == 304) {
        stop(State::complete, {});
    } else if (transferEncoding == "chunked") {
        phase_ = Phase::chunkSize;
    } else if (contentLength.isNull()) {
        phase_ = Phase::toClose;
    } else if (!allOf(contentLength, std::isdigit) || contentLength.size() > 18) {
        stop(State::malformed, QStringLiteral("the reply's length is no number"));
    } else if (contentLength.toLongLong() > maxReplyBodyBytes) {
        stop(State::refused, longerThan("body", maxReplyBodyBytes));
    } else {
        left_ = contentLength.toLongLong();
        phase_ = Phase::sized;
        // No body byte will come to end a zero-length reply, so it completes now.
        if (left_ == 0)
            stop(State::complete, {});
    }
}

qsizetype HttpReplyReader::takeBody(const char* data, qsizetype size, qsizetype limit)
{
    const qsizetype taken = std::min(size, limit);
    if (body_.size() + taken > maxReplyBodyBytes) {
        stop(State::refused, longerThan("body", maxReplyBodyBytes));
        return taken;
    }
    body_.append(data, int(taken));
    if (phase_ == Phase::toClose)
        return taken;
    left_ -= taken;
    if (left_ == 0 && phase_ == Phase::sized)
        stop(State::complete, {});
    else if (left_ == 0)
        phase_ = Phase::chunkEnd;
    return taken;
}

qsizetype HttpReplyReader::takeFramingLine(const char* data, qsizetype size)
{
    const char* newline = static_cast<const char*>(std::memchr(data, '\n', size_t(size)));
    const qsizetype taken = newline ? newline - data + 1 : size;
    // One count covers all size, end and trailer lines, so many small chunks or long extensions
    // share the cap. A line split across slices waits in line_.
    framingBytes_ += taken;
    if (framingBytes_ > maxReplyFramingBytes) {
        stop(State::refused, longerThan("chunk framing", maxReplyFramingBytes));
        return taken;
    }
    line_.append(data, int(taken));
    if (newline) {
        const QByteArray line = withoutCarriageReturn(line_.chopped(1));
        line_.clear();
        lineOfFraming(line);
    }
    return taken;
}

void HttpReplyReader::lineOfFraming(const QByteArray& line)
{
    switch (phase_) {
    case Phase::chunkSize: {
        // The size in hexadecimal, then perhaps extensions after a semicolon.
        const int extensions = line.indexOf(';');
        const QByteArray digits = (extensions < 0 ? line : line.left(extensions)).trimmed();
        if (!allOf(digits, std::isxdigit)) {
            stop(State::malformed, QStringLiteral("a chunk's size is no number"));
            return;
        }
        // The size is checked against the body's remaining room at each digit, so a long run of
        // digits is refused before it can overflow; "1A" gives 26.
        qsizetype chunk = 0;
        for (char digit : digits) {
            chunk = chunk * 16 + (std::isdigit(uchar(digit)) ? digit - '0' : std::tolower(uchar(digit)) - 'a' + 10);
            if (chunk > maxReplyBodyBytes - body_.size()) {
                stop(State::refused, longerThan("body", maxReplyBodyBytes));
                return;
            }
        }
        left_ = chunk;
        phase_ = chunk == 0 ? Phase::trailers : Phase::chunkData;
        return;
    }
    case Phase::chunkEnd:
        if (!line.isEmpty())
            stop(State::malformed, QStringLiteral("a chunk is longer than its size"));
        phase_ = Phase::chunkSize;
        return;
    case Phase::trailers:
        // Trailer fields are read but not kept; only the empty line matters.
        if (line.isEmpty())
            stop(State::complete, {});
        return;
    default: return;
    }
}

void HttpReplyReader::stop(State state, const QString& problem)
{
    state_ = state;
    problem_ = problem;
}
