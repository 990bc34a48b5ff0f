/*
 * Builds each log line in a log_entry as wide text, turns it into UTF-8 with a time and a level
 * tag, and writes it under one mutex to a single process-wide file that has a byte limit. The
 * file's state is a function-local static reached through current_file(), and stream_mutex()
 * guards each write, open and close. When a line would pass the limit, a warning that the file is
 * full is written once in its place and the file is marked full; after that only error lines reach
 * stderr. Debug logging is a global flag, decided by a switch file whose age says whether it is
 * honoured or deleted.
 */
#include "log.h"

#include "text_encoding.h"
#include "utilities.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

std::atomic<bool> debug_logging{false};

namespace {

std::mutex& stream_mutex()
{
    static std::mutex mutex;
    return mutex;
}

const char* level_tag(log_level level)
{
    switch (level) {
    case log_level::warning:
        return "[WRN] ";
    case log_level::error:
        return "[ERR] ";
    default:
        return "[INF] ";
    }
}

template <typename T>
void append_decimal(std::wstring& text, T value)
{
    // to_string gives only ASCII digits and a sign, so widening each char one by one is exact.
    const std::string digits = std::to_string(value);
    text.append(digits.begin(), digits.end());
}

// What a line adds to its text: the time, the level tag and the line feed.
constexpr size_t line_frame_bytes = 16;

// "12:34:56 [ERR] text" and a line feed, the time left out when it cannot be had.
std::string format_line(log_level level, const std::string& text)
{
    std::string line;
    // 16 is the 9 characters of "HH:MM:SS ", the 6 of the tag and 1 for the line feed.
    line.reserve(text.size() + line_frame_bytes);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char clock[16];
    // "%H:%M:%S " needs 9 characters plus the terminator, so it fits in 16; if strftime returns 0,
    // the time is left out.
    if (localtime_r(&now, &local) && std::strftime(clock, sizeof clock, "%H:%M:%S ", &local))
        line += clock;
    line += level_tag(level);
    line += text;
    // The tag keeps the line from being empty, so back() is valid; text that already ends in a
    // line feed does not get a second one.
    if (line.back() != '\n')
        line += '\n';
    return line;
}

// The open log file. Guarded by stream_mutex().
struct log_file {
    FILE* stream = nullptr;
    size_t written = 0;
    size_t limit = default_log_file_limit;
    // The line that says the file is full, made once with the file.
    std::string notice;
    // Once set, nothing more goes into this file; only opening a new file clears it.
    bool full = false;
};

log_file& current_file()
{
    static log_file file;
    return file;
}

void write_to(const log_file& file, const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), file.stream);
    std::fflush(file.stream);
}

std::string full_notice(size_t limit)
{
    return "The log file has reached its limit of " + std::to_string(limit) +
           " bytes; further lines are not written, errors go to stderr.";
}

// Under stream_mutex(): into the file while it has room for the line and
// for the line that says it is full; later errors go to stderr.
void write_line(const std::string& line, log_level level)
{
    log_file& file = current_file();
    if (file.stream && !file.full) {
        // Room is kept for the notice's own framed line. With a limit of 1000, 900 bytes written,
        // a 40-byte line and a 90-byte notice, 900 + 40 + 90 + 16 = 1046 is more than 1000, so the
        // notice is written instead.
        if (file.written + line.size() + file.notice.size() + line_frame_bytes <= file.limit) {
            write_to(file, line);
            file.written += line.size();
            return;
        }
        // The notice takes the place of this line, which then reaches stderr only if it is an
        // error.
        write_to(file, format_line(log_level::warning, file.notice));
        file.full = true;
    }
    // With no stream open, full stays false, so even error lines are dropped.
    if (file.full && level == log_level::error)
        std::fwrite(line.data(), 1, line.size(), stderr);
}

void close_current_file()
{
    if (current_file().stream)
        std::fclose(current_file().stream);
    // The reset leaves a null stream with full false, so every line is dropped until open_log_file
    // runs again.
    current_file() = log_file{};
}

} // namespace

log_entry::~log_entry()
{
    emit();
}

log_entry& log_entry::open(log_level level)
{
    level_ = level;
    // Clearing here lets a default-constructed entry be opened later; opening an entry that is
    // already open starts again from empty text.
    text_.clear();
    text_.reserve(64);
    open_ = true;
    return *this;
}

log_entry& log_entry::append(const wchar_t* text)
{
    if (text)
        text_ += text;
    return *this;
}

log_entry& log_entry::append(std::wstring_view text)
{
    text_ += text;
    return *this;
}

log_entry& log_entry::append(const char* text)
{
    return text ? append(std::string_view(text)) : *this;
}

log_entry& log_entry::append(std::string_view text)
{
    text_ += utf8_to_wide_lossy(text);
    return *this;
}

log_entry& log_entry::append_cut(std::string_view text, size_t most_bytes)
{
    if (text.size() <= most_bytes)
        return append(text);
    size_t cut = most_bytes;
    // Not inside a character: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    append(text.substr(0, cut));
    // The count is the length of the whole text, not of the part that was kept.
    text_ += L"... (";
    append_decimal(text_, text.size());
    text_ += L" bytes in all)";
    return *this;
}

log_entry& log_entry::append(int value) { append_decimal(text_, value); return *this; }
log_entry& log_entry::append(unsigned value) { append_decimal(text_, value); return *this; }
log_entry& log_entry::append(long value) { append_decimal(text_, value); return *this; }
log_entry& log_entry::append(unsigned long value) { append_decimal(text_, value); return *this; }
log_entry& log_entry::append(long long value) { append_decimal(text_, value); return *this; }
log_entry& log_entry::append(unsigned long long value) { append_decimal(text_, value); return *this; }

log_entry& log_entry::append(const void* pointer)
{
    std::string text;
    if (pointer_to_text(pointer, text))
        text_.append(text.begin(), text.end());
    return *this;
}

void log_entry::emit()
{
    if (!open_)
        return;
    // open_ is cleared before writing, so a second emit, such as the destructor after an explicit
    // call, writes nothing.
    open_ = false;

    // Conversion and formatting happen before the lock, so only the write itself is serialised.
    const std::string line = format_line(level_, wide_to_utf8(text_));
    std::lock_guard<std::mutex> lock(stream_mutex());
    write_line(line, level_);
}

void log_line(uint32_t level, bool debug, const char* text)
{
    // A level outside 0 to 2 is still logged, with the [INF] tag from level_tag's default case.
    if (!debug || debug_logging)
        log_entry(static_cast<log_level>(level)).append(text);
}

bool open_log_file(const std::wstring& path, size_t limit)
{
    // The old file is closed and replaced even when fopen fails; the stream is then null and later
    // lines are dropped.
    FILE* stream = std::fopen(wide_to_utf8(path).c_str(), "wb");
    std::lock_guard<std::mutex> lock(stream_mutex());
    close_current_file();
    // The notice is made once here from the limit: 67108864 bytes for the default 64 << 20.
    current_file() = log_file{stream, 0, limit, full_notice(limit), false};
    return stream != nullptr;
}

void close_log_file()
{
    std::lock_guard<std::mutex> lock(stream_mutex());
    close_current_file();
}

namespace {

// The file's creation time where the file system records one, else its last
// modification (which is the creation time of a switch file nobody edits).
bool creation_time(const std::string& path, std::time_t& out)
{
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0)
        return false;
    // statx reports in stx_mask which of the requested times the file system filled in.
    if (info.stx_mask & STATX_BTIME)
        out = static_cast<std::time_t>(info.stx_btime.tv_sec);
    else if (info.stx_mask & STATX_MTIME)
        out = static_cast<std::time_t>(info.stx_mtime.tv_sec);
    else
        return false;
    return true;
}

bool can_open_for_reading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

void enable_debug_logging(const std::wstring& name, std::chrono::system_clock::time_point now)
{
    std::string path = wide_to_utf8(name);
    if (!can_open_for_reading(path)) {
        // The ".txt" name is tried only when the bare name cannot be opened, and the age check
        // then applies to that file.
        path += ".txt";
        if (!can_open_for_reading(path))
            return;
    }

    // 172800 is 2 × 24 × 3600 seconds.
    constexpr std::time_t two_days = 172800;
    std::time_t created;
    // Only a file older than two days that is also deleted leaves debug logging off; a creation
    // time that cannot be read, or a failed unlink, switches it on.
    if (creation_time(path, created) && created + two_days < std::chrono::system_clock::to_time_t(now)
        && ::unlink(path.c_str()) == 0)
        return;

    debug_logging = true;
    log_entry(log_level::information).append(L"Enabled debug logging.");
}
