#pragma once
// One log line under construction; written whole when the entry is destroyed.
//
//   log_entry(log_level::warning).append(L"Frame too small: ").append(size);
//
// A line that only debug logging writes:
//
//   log_debug(log_level::warning, L"Frame too small: ", size);

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

enum class log_level : uint32_t { information = 0, warning = 1, error = 2 };

// Set once at start-up by enable_debug_logging, read by every debug line.
extern std::atomic<bool> debug_logging;

class log_entry {
public:
    log_entry() = default;
    explicit log_entry(log_level level) { open(level); }
    log_entry(const log_entry&) = delete;
    log_entry& operator=(const log_entry&) = delete;
    ~log_entry();

    log_entry& open(log_level level);

    log_entry& append(const wchar_t* text);
    log_entry& append(std::wstring_view text);
    log_entry& append(const std::wstring& text) { return append(std::wstring_view(text)); }
    // Narrow text is UTF-8; invalid bytes become U+FFFD.
    log_entry& append(const char* text);
    log_entry& append(std::string_view text);
    log_entry& append(const std::string& text) { return append(std::string_view(text)); }
    // At most the first `most_bytes` of UTF-8 text, cut before a character
    // that does not fit whole; a cut text is followed by its length, as in
    // "abc... (5000 bytes in all)".
    log_entry& append_cut(std::string_view text, size_t most_bytes);
    log_entry& append(int value);
    log_entry& append(unsigned value);
    log_entry& append(long value);
    log_entry& append(unsigned long value);
    log_entry& append(long long value);
    log_entry& append(unsigned long long value);
    // "0x" and 16 upper-case hexadecimal digits.
    log_entry& append(const void* pointer);

    // Writes the line of an open entry once; the destructor calls it.
    void emit();

private:
    log_level level_ = log_level::information;
    std::wstring text_;
    bool open_ = false;
};

// Writes one line of `parts` while debug logging is on.
template <typename... Parts>
void log_debug(log_level level, const Parts&... parts)
{
    if (!debug_logging)
        return;
    log_entry entry(level);
    (entry.append(parts), ...);
}

// One line of a layer that logs through a function handed to it (the OpenGL
// layer): level as log_level counts, UTF-8 text; a debug line is written only
// while debug logging is on.
void log_line(uint32_t level, bool debug, const char* text);

// A log file takes at most this many bytes, its last line saying that it is
// full; lines of level error that come later go to stderr.
constexpr size_t default_log_file_limit = size_t(64) << 20;

// Replaces the process-wide log stream with a new file (replaced when it
// exists; written as UTF-8) of at most `limit` bytes. Lines logged while no
// stream is open are dropped. Returns false when the file cannot be created.
bool open_log_file(const std::wstring& path, size_t limit = default_log_file_limit);
void close_log_file();

// Decides debug_logging from the switch file `name` (or `name` + ".txt"):
// younger than two days switches it on, older is deleted and leaves it off,
// unless the deletion fails. `now` is injectable for tests.
void enable_debug_logging(const std::wstring& name,
                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
