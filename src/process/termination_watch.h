#pragma once
// SIGTERM ends the process through its ordered shut-down, as the tray's
// "Close SLM Window" does, so that the SLM screen is closed and the display
// kept awake no longer. The signal only wakes a thread of the watch's own,
// which has the main thread end its dialogs as every ordered end does
// (TrayIcon::endDialogs: a start without a port waits in a message box) and
// calls the tray's quit hook, again every 10 ms until serving has installed it.
//
// Lives on main's stack between the tray icon and the end of main.

#include <thread>

class TrayIcon;

class termination_watch {
public:
    explicit termination_watch(TrayIcon& tray);
    termination_watch(const termination_watch&) = delete;
    termination_watch& operator=(const termination_watch&) = delete;
    // SIGTERM is ignored from then on: main is tearing down.
    ~termination_watch();

private:
    void run();
    // Waits up to `timeout_ms` (-1: without limit) for a byte; 0 when none came.
    char next_byte(int timeout_ms) const;

    TrayIcon& tray_;
    // The signal handler and the destructor write into it; the thread reads.
    int pipe_[2] = {-1, -1};
    std::thread thread_;
};
