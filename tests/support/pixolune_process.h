#pragma once
// The display process started as the SDK library starts it, for the
// end-to-end tests, the demo and the benchmarks: with a home folder of its
// own (so its log is found there), optionally with debug logging and a
// simulated display description. Every wait has a time-out, and a process
// that is still running when its object goes is killed.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class pixolune_process {
public:
    struct setup {
        // Made with "Veltrano/Pixolune/" in it; the process's HOME.
        std::filesystem::path home;
        std::vector<std::string> arguments;
        // PIXOLUNE_SIM_DISPLAYS; empty leaves the environment's.
        std::filesystem::path simulated_displays;
        bool debug_logging = true;
    };

    // Starts `executable`; its standard output and error go to "output.txt" in the home folder.
    pixolune_process(const std::filesystem::path& executable, const setup& how);
    pixolune_process(const pixolune_process&) = delete;
    pixolune_process& operator=(const pixolune_process&) = delete;
    ~pixolune_process();

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The exit code, or 128 + the signal that ended it. Nullopt when it has
    // not ended within `patience`: it is then killed.
    std::optional<int> wait_exit(std::chrono::milliseconds patience);
    // True while it runs (it may have ended unseen since the last look).
    bool running();
    void signal(int number) const;

    // The log file's text; empty while there is none.
    std::string log() const;
    // Waits up to `patience` for `text` to appear in the log.
    bool logged(const std::string& text, std::chrono::milliseconds patience) const;
    // What the process wrote to its standard output and error.
    std::string output() const;

private:
    bool reap(int options);

    std::filesystem::path home_;
    pid_t pid_ = -1;
    std::optional<int> ended_;
};
