#pragma once
// The thread that serves the SDK link while the main thread runs the Qt
// event passes. Its result becomes the process's exit code.

#include "network/threadex.h"

#include <atomic>
#include <cstdint>

class SLMManagerProcess;
class TrayIcon;

class ProcessLoopThread : public quorvel::threadex {
public:
    ProcessLoopThread(SLMManagerProcess& manager, int32_t port, TrayIcon& tray);
    // Waits until serving has ended.
    ~ProcessLoopThread() override;

    // serve_process's result; -1 until it returned.
    std::atomic<int32_t> result{-1};
    // True once serving has ended; false while it runs and also before the
    // thread has begun to run, which may take a while after start().
    bool finished() const { return result.load() != -1; }

protected:
    void run() override;

private:
    SLMManagerProcess& manager_;
    const int32_t port_;
    TrayIcon& tray_;
};
