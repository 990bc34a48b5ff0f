// Fatal-signal handler. Everything the handler needs is prepared at install
// time; the handler itself uses only async-signal-safe calls (no malloc, no
// stdio, no locale), because the heap may be what crashed.

#include "crash_dump.h"

#include "message_box.h"
#include "process/support/text_encoding.h"
#include "process/support/utilities.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sizes the path buffers. Install requires the folder plus 300 bytes to fit, which leaves room for
// "/", a name of up to 255 characters and the 24-character "_YYYY-MM-DD_HH-MM-SS.dmp" suffix, 280
// bytes in all.
constexpr size_t path_capacity = 4096;

// Filled once by install_crash_dump_filter and only read by the handler, so the handler needs no
// allocation or environment lookup to build its path and message.
struct crash_setup {
    char folder[path_capacity];       // profile + "/Veltrano/Crash Dumps"
    char executable[256];             // file name of the executable
    // non_interactive() as it was at install time; false keeps the handler from forking the
    // message program.
    bool interactive;
    // False when the profile folder is empty or too long; then no report is written.
    bool have_folder;
};

crash_setup setup;
// Registered with sigaltstack, and the handler is installed with SA_ONSTACK, so it still has a
// stack when the installing thread's own stack is exhausted.
alignas(16) unsigned char alternate_stack[64 * 1024];

// A tiny fixed buffer writer: the handler cannot allocate.
struct text_buffer {
    char data[path_capacity + 512];
    size_t length = 0;

    // Copies until the text ends or only the terminator's byte is left. Longer text is cut off
    // silently, and data always stays NUL-terminated.
    void add(const char* text)
    {
        while (*text && length + 1 < sizeof data)
            data[length++] = *text++;
        data[length] = 0;
    }
    // Digits come out lowest first and are then added in reverse, padded with zeros up to
    // min_digits. For example, 5 with min_digits 2 gives "05", and 255 in base 16 gives "FF".
    void add_number(unsigned long long value, int min_digits = 1, int base = 10)
    {
        char digits[32];
        int count = 0;
        do {
            const unsigned digit = static_cast<unsigned>(value % base);
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
            value /= base;
        } while (value || count < min_digits);
        while (count)
            add_char(digits[--count]);
    }
    void add_char(char c)
    {
        if (length + 1 < sizeof data) {
            data[length++] = c;
            data[length] = 0;
        }
    }
};

// Loops over partial writes and retries on EINTR. A zero-byte write counts as failure, so the loop
// cannot spin.
bool write_all(int fd, const char* data, size_t length)
{
    while (length) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Civil UTC date from seconds since the epoch (gmtime_r is not signal-safe).
void utc_date(std::time_t seconds, int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    // The time of day uses a floored remainder: -1 second first gives days 0 and rest -1, which is
    // corrected to day -1 at 23:59:59.
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0)
        rest += 86400, --days;
    hour = static_cast<int>(rest / 3600);
    minute = static_cast<int>(rest % 3600 / 60);
    second = static_cast<int>(rest % 60);
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long day_of_era = days - era * 146097;
    const long long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long long mp = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    // Months are counted from March here, so mp 10 and 11 become January and February, and the
    // year is raised by one for those two.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
}

bool write_report(const char* path, int signal, const siginfo_t* info)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    text_buffer report;
    report.add("Signal: ");
    report.add_number(static_cast<unsigned>(signal));
    report.add(" (");
    report.add(sigabbrev_np(signal) ? sigabbrev_np(signal) : "?");
    report.add(")\nAddress: 0x");
    // The address is written as at least 16 hex digits; a missing info writes zero.
    report.add_number(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16, 16);
    report.add("\nThread: ");
    report.add_number(static_cast<unsigned long long>(::syscall(SYS_gettid)));
    report.add("\nBacktrace:\n");
    // The header goes out from the fixed buffer, then backtrace_symbols_fd writes the frames
    // straight to fd. The result of close is folded in, so a failed close also makes the report
    // count as failed.
    bool ok = write_all(fd, report.data, report.length);
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    ok = ::close(fd) == 0 && ok;
    return ok;
}

void show_crash_message(const char* text)
{
    text_buffer line;
    line.add("Application Terminated: ");
    line.add(text);
    line.add("\n");
    write_all(STDERR_FILENO, line.data, line.length);
    if (!setup.interactive)
        return;
    // A separate program shows the box: this process is in no state to run a toolkit.
    const pid_t child = fork();
    // The child calls only execve and _exit. If execve fails, _exit(127) ends the child without
    // running the copied process's exit handlers.
    if (child == 0) {
        char* const argv[] = {const_cast<char*>("xmessage"), const_cast<char*>("-center"),
                              const_cast<char*>("-buttons"), const_cast<char*>("OK"),
                              const_cast<char*>("-title"), const_cast<char*>("Application Terminated"),
                              const_cast<char*>(text), nullptr};
        execve("/usr/bin/xmessage", argv, environ);
        _exit(127);
    }
    if (child > 0) {
        int status;
        // Waits, retrying on EINTR, so the handler does not go on to end the process until the box
        // is closed.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void crash_dump_filter(int signal, siginfo_t* info, void*)
{
    text_buffer path;
    bool written = false;
    if (setup.have_folder) {
        ::mkdir(setup.folder, 0755);
        int year, month, day, hour, minute, second;
        utc_date(std::time(nullptr), year, month, day, hour, minute, second);
        path.add(setup.folder);
        path.add("/");
        path.add(setup.executable);
        path.add("_");
        path.add_number(static_cast<unsigned>(year), 4);
        path.add("-");
        path.add_number(static_cast<unsigned>(month), 2);
        path.add("-");
        path.add_number(static_cast<unsigned>(day), 2);
        path.add("_");
        path.add_number(static_cast<unsigned>(hour), 2);
        path.add("-");
        path.add_number(static_cast<unsigned>(minute), 2);
        path.add("-");
        path.add_number(static_cast<unsigned>(second), 2);
        path.add(".dmp");
        written = write_report(path.data, signal, info);
    }

    text_buffer message;
    message.add("The application was terminated.");
    // When a report was written, the plain message is replaced whole so that it names the report's
    // path.
    if (written) {
        message.length = 0;
        message.add("The application was terminated. A crash dump was saved in \"");
        message.add(path.data);
        message.add("\".");
    }
    show_crash_message(message.data);

    // Let the process end with the signal it got.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

template <size_t N>
void copy_text(char (&target)[N], std::string_view text)
{
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), length);
    target[length] = 0;
}

} // namespace

void install_crash_dump_filter()
{
    std::wstring profile;
    user_profile_folder(profile);
    const std::string folder = wide_to_utf8(profile) + "/Veltrano/Crash Dumps";
    // The profile is looked up here because the handler cannot do it.
    setup.have_folder = !profile.empty() && folder.size() + 300 < path_capacity;
    copy_text(setup.folder, folder);

    char executable_path[path_capacity];
    // readlink does not terminate its text, hence the byte kept back. On failure it returns -1,
    // and the executable name stays empty.
    const ssize_t length = ::readlink("/proc/self/exe", executable_path, sizeof executable_path - 1);
    executable_path[length > 0 ? length : 0] = 0;
    const char* name = std::strrchr(executable_path, '/');
    copy_text(setup.executable, name ? name + 1 : executable_path);
    setup.interactive = !non_interactive();

    // The first backtrace() loads libgcc, which allocates: do it now, not in the handler.
    void* frame;
    backtrace(&frame, 1);

    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = crash_dump_filter;
    // SA_RESETHAND restores the default action on entry, so a second fault of the same signal
    // inside the handler ends the process instead of re-entering it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(signal, &action, nullptr);
}
