/*
 * Runs a server script in a sandbox and carries requests and outcomes as QDataStream bytes through
 * descriptors. encodeRequest and decodeRequest mirror each other field by field, as do
 * encodeOutcome and decodeOutcome, so a field added on one side must be added on the other in the
 * same place. evaluateScript turns a decoded request into an outcome, and keepToCaps cuts that
 * outcome both when it is made and again when it is decoded.
 */
#include "script_exchange.h"

#include "page_filling.h"

#include <QDataStream>

#include <unistd.h>

#include <cerrno>
#include <type_traits>

namespace {

// Both ends pin the same stream version, so the byte layout does not depend on whichever default
// each side's Qt would pick.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_5_15;

// A string travels as a QByteArray, a 32-bit length and then the raw bytes, so UTF-8 passes
// through unchanged.
QDataStream& operator<<(QDataStream& stream, const std::string& text)
{
    return stream << QByteArray::fromStdString(text);
}

QDataStream& operator>>(QDataStream& stream, std::string& text)
{
    QByteArray bytes;
    stream >> bytes;
    text = bytes.toStdString();
    return stream;
}

// An optional is a presence flag followed by the value only when present, so a nullopt costs one
// byte.
template <typename T>
QDataStream& operator<<(QDataStream& stream, const std::optional<T>& value)
{
    stream << value.has_value();
    return value ? stream << *value : stream;
}

template <typename T>
QDataStream& operator>>(QDataStream& stream, std::optional<T>& value)
{
    bool present = false;
    stream >> present;
    // Read whole, then stored: GCC 12 at -O3 takes a reset and emplace of the
    // member for a use of an uninitialised string.
    T read{};
    if (present)
        stream >> read;
    value = present ? std::optional<T>(std::move(read)) : std::nullopt;
    return stream;
}

// The tag is the variant's index, and operator>> maps 0, 1 and 2 back to string, lua_Integer and
// double, so those cases must follow LuaValue's order of alternatives.
QDataStream& operator<<(QDataStream& stream, const LuaValue& value)
{
    stream << quint8(value.index());
    std::visit([&stream](const auto& held) { stream << held; }, value);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, LuaValue& value)
{
    quint8 kind = 0;
    stream >> kind;
    switch (kind) {
    case 0: stream >> value.emplace<std::string>(); break;
    case 1: stream >> value.emplace<lua_Integer>(); break;
    case 2: stream >> value.emplace<double>(); break;
    // An unknown tag marks the stream corrupt, which stops the decoders' loops and makes decode
    // return nullopt.
    default: stream.setStatus(QDataStream::ReadCorruptData);
    }
    return stream;
}

template <typename Record, typename Write>
QByteArray encode(const Record& record, Write write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    write(stream, record);
    return bytes;
}

// A record counts only when every read succeeded and no byte is left over, so both a short payload
// and trailing data are rejected rather than partly used.
template <typename Record, typename Read>
std::optional<Record> decode(const QByteArray& bytes, Read read)
{
    QDataStream stream(bytes);
    stream.setVersion(streamVersion);
    Record record;
    read(stream, record);
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return record;
}

// Cuts UTF-8 text to at most `cap` bytes, before a character.
void cut(std::string& text, qsizetype cap)
{
    if (qsizetype(text.size()) <= cap)
        return;
    size_t end = size_t(cap);
    // Steps back over UTF-8 continuation bytes (10xxxxxx). For example, "abcdéf" (7 bytes) with
    // cap 5: text[5] is the second byte of é, so end becomes 4 and "abcd" remains.
    while (end > 0 && (uchar(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

void keepToCaps(ScriptOutcome& outcome)
{
    for (std::optional<std::string>* text : {&outcome.luaError, &outcome.latestVersion}) {
        if (*text)
            cut(**text, maxOutcomeTextBytes);
    }
    cut(outcome.message, maxOutcomeTextBytes);
    if (outcome.filledPage)
        cut(*outcome.filledPage, qsizetype(maxFilledPageBytes));
    // The shown page is rebuilt through cappedPage, so its paragraph and character caps hold for a
    // page that was read from a stream as well.
    outcome.shown = cappedPage(std::move(outcome.shown));
}

} // namespace

LuaLimits limitsOf(const ScriptRequest& request)
{
    LuaLimits limits;
    limits.memoryBytes = request.memoryBytes;
    limits.runTime = std::chrono::nanoseconds(request.runTimeNanoseconds);
    limits.instructionBudget = request.instructionBudget;
    return limits;
}

ScriptOutcome evaluateScript(const ScriptRequest& request, LuaSandbox& lua)
{
    for (const auto& [name, value] : request.parameters)
        lua.setGlobal(name, value);
    ScriptOutcome outcome;
    // The contact text is the error text unless the checks below find a usable answer.
    std::string errorText = request.contactText;
    outcome.luaError = lua.run(request.script);
    // After a Lua error none of the result globals are read; the page is still filled, with the
    // contact text.
    if (!outcome.luaError) {
        outcome.errorSet = lua.global("error").isText();
        if (!outcome.errorSet) {
            const LuaSandbox::Global version = lua.global("latest_version");
            if (version.isText())
                outcome.latestVersion = version.text;
            const LuaSandbox::Global revision = lua.global("latest_revision");
            // Any non-nil revision is stored; one without an integer value becomes 0.
            if (revision.type != LUA_TNIL)
                outcome.latestRevision = int32_t(revision.integer.value_or(0));
            const LuaSandbox::Global message = lua.global("message");
            if (message.isText())
                outcome.message = message.text;
            // An unset version stays "unknown", which counts as an answer.
            if (outcome.latestVersion.value_or("unknown") != "" && outcome.latestRevision > 0 &&
                !outcome.message.empty())
                errorText.clear();
        }
    }
    // Fills the page even when the script failed, so there is always a page unless it is over its
    // caps, and only a filled page gets a shown form.
    outcome.filledPage = fillPage(request.html, lua, errorText);
    if (outcome.filledPage)
        outcome.shown = shownPageOf(QString::fromStdString(*outcome.filledPage));
    keepToCaps(outcome);
    return outcome;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t done = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (done < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin without progress.
        if (done <= 0)
            return false;
        written += done;
    }
    return true;
}

ReadStop readAvailable(int fd, QByteArray& bytes, qsizetype maxBytes)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno == EAGAIN ? ReadStop::wouldBlock : ReadStop::failed;
        // A read of zero means the writer closed its end.
        if (got == 0)
            return ReadStop::ended;
        // The check comes before the append, so bytes never grows past maxBytes, and the chunk
        // that would have overflowed it is dropped.
        if (bytes.size() + got > maxBytes)
            return ReadStop::tooLong;
        bytes.append(buffer, int(got));
    }
}

QByteArray encodeRequest(const ScriptRequest& request)
{
    return encode(request, [](QDataStream& stream, const ScriptRequest& r) {
        stream << r.script << r.html << r.contactText << quint32(r.parameters.size());
        for (const auto& [name, value] : r.parameters)
            stream << name << value;
        stream << quint64(r.memoryBytes) << qint64(r.runTimeNanoseconds) << quint64(r.instructionBudget);
    });
}

std::optional<ScriptRequest> decodeRequest(const QByteArray& bytes)
{
    return decode<ScriptRequest>(bytes, [](QDataStream& stream, ScriptRequest& r) {
        quint32 count = 0;
        stream >> r.script >> r.html >> r.contactText >> count;
        // The loop stops at the first failed read, so a corrupt count cannot keep appending empty
        // parameters.
        for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
            auto& [name, value] = r.parameters.emplace_back();
            stream >> name >> value;
        }
        quint64 memory = 0, budget = 0;
        qint64 runTime = 0;
        stream >> memory >> runTime >> budget;
        r.memoryBytes = memory;
        r.runTimeNanoseconds = runTime;
        r.instructionBudget = budget;
    });
}

QByteArray encodeOutcome(const ScriptOutcome& outcome)
{
    return encode(outcome, [](QDataStream& stream, const ScriptOutcome& o) {
        stream << o.luaError << o.errorSet << o.latestVersion << qint32(o.latestRevision) << o.message
               << o.filledPage << o.shown;
    });
}

std::optional<ScriptOutcome> decodeOutcome(const QByteArray& bytes)
{
    std::optional<ScriptOutcome> outcome = decode<ScriptOutcome>(bytes, [](QDataStream& stream, ScriptOutcome& o) {
        qint32 revision = 0;
        stream >> o.luaError >> o.errorSet >> o.latestVersion >> revision >> o.message >> o.filledPage >> o.shown;
        o.latestRevision = revision;
    });
    // The outcome is cut to its caps again because the bytes come from the script program, whose
    // own cutting is not relied on.
    if (outcome)
        keepToCaps(*outcome);
    return outcome;
}
