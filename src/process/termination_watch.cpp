// Before any Qt header, whose emit macro would break log_entry::emit.
#include "process/support/log.h"

#include "termination_watch.h"

#include "network/platform/thread_name.h"
#include "ui/tray/tray_icon.h"

#include <QMetaObject>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// The signal handler writes the terminate byte and the destructor writes the end byte, and the
// thread tells the two apart. retry_ms is how long the thread waits between calls to the quit
// hook.
constexpr char terminate_byte = 'T';
constexpr char end_watch_byte = 'E';
constexpr int retry_ms = 10;

// The write end is kept here for the handler, which can reach no object; -1 makes the handler
// write nothing.
std::atomic<int> signal_pipe{-1};

// write is async-signal-safe, and errno is saved and restored because the interrupted code may
// still read it.
void on_sigterm(int)
{
    const int saved = errno;
    const int fd = signal_pipe.load();
    if (fd >= 0)
        [[maybe_unused]] const ssize_t ignored = ::write(fd, &terminate_byte, 1);
    errno = saved;
}

void set_sigterm_handler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls cut short by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace

termination_watch::termination_watch(TrayIcon& tray) : tray_(tray)
{
    // Without a pipe there is no thread and no handler, so the destructor finds nothing joinable
    // and does nothing.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // The pipe and the thread are ready before the handler is installed, so even the first signal
    // finds somewhere to write.
    signal_pipe = pipe_[1];
    thread_ = std::thread([this] { run(); });
    set_sigterm_handler(on_sigterm);
}

termination_watch::~termination_watch()
{
    if (!thread_.joinable())
        return;
    // The process is ending: the signal's default would only change its exit code.
    set_sigterm_handler(SIG_IGN);
    // The handler is stopped and the shared end cleared before the pipe closes, so no signal
    // writes to a closed descriptor.
    signal_pipe = -1;
    // The end byte wakes the thread whether it is blocked in poll without a limit or waiting in
    // the retry loop.
    [[maybe_unused]] const ssize_t ignored = ::write(pipe_[1], &end_watch_byte, 1);
    thread_.join();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

char termination_watch::next_byte(int timeout_ms) const
{
    pollfd readable{pipe_[0], POLLIN, 0};
    // A timeout or an error gives 0, and run ignores 0 like any other unknown byte.
    if (::poll(&readable, 1, timeout_ms) <= 0)
        return 0;
    char byte = 0;
    return ::read(pipe_[0], &byte, 1) == 1 ? byte : 0;
}

void termination_watch::run()
{
    quorvel::platform::name_this_thread("sigterm-watch");
    char byte = 0;
    while ((byte = next_byte(-1)) != end_watch_byte) {
        if (byte != terminate_byte)
            continue;
        log_debug(log_level::information, L"SIGTERM: quitting as the tray's Close SLM Window does.");
        // The call is queued to the main thread, where the tray lives, and runs when that thread's
        // event loop next processes events. The lambda captures `this`, so the watch must outlive
        // it.
        QMetaObject::invokeMethod(&tray_, [this] { tray_.endDialogs(); }, Qt::QueuedConnection);
        // Before serving has begun there is no hook yet.
        while (!tray_.quitHook()()) {
            if (next_byte(retry_ms) == end_watch_byte)
                return;
        }
    }
}
