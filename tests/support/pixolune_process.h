#pragma once
// The display process started as the SDK library starts it, for the
// end-to-end tests, the demo and the benchmarks: with a home folder of its
// own (so its log is found there), optionally with debug logging and a
// simulated display description. Every wait has a time-out, and a process
// that is still running when its object goes is killed.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The machine the tests, the demo and the benchmarks run the process on: a
// 1920x1080 primary monitor and a TARVO-2.1 SLM at 1920x1080 to its right
// (on the harness's 3840x1200 Xvfb screen), as a simulated display description.
namespace simulated_slm {
inline constexpr char description[] = R"(# A desk monitor and a TARVO-2.1 SLM to its right.
adapter gpu0 pci=10DE:2504 luid=0xC6A1 vram=12288 desc="NVIDIA GeForce RTX 3060"
monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk 1920x1080@60 at 0,0 primary
screen  slm  1920x1080@60 at 1920,0
)";
// The device query that picks it, and where its screen is.
inline constexpr char query[] = "name:tarvo";
constexpr int x = 1920;
constexpr int y = 0;
constexpr int width = 1920;
constexpr int height = 1080;

// Writes the description into `folder` as "displays.sim"; its path.
std::filesystem::path write(const std::filesystem::path& folder);
} // namespace simulated_slm

class pixolune_process {
public:
    struct setup {
        // Made with "Veltrano/Pixolune/" in it; the process's HOME.
        std::filesystem::path home;
        std::vector<std::string> arguments;
        // PIXOLUNE_SIM_DISPLAYS; empty leaves the environment's.
        std::filesystem::path simulated_displays;
        // More variables, "NAME=value"; they replace the environment's.
        std::vector<std::string> environment;
        // Names of variables taken out of the environment.
        std::vector<std::string> unset;
        bool debug_logging = true;
    };

    // Starts `executable`; its standard output and error go to "output.txt" in the home folder.
    pixolune_process(const std::filesystem::path& executable, const setup& how);
    pixolune_process(const pixolune_process&) = delete;
    pixolune_process& operator=(const pixolune_process&) = delete;
    ~pixolune_process();

    bool started() const { return pid_ > 0; }
    const std::filesystem::path& home() const { return home_; }
    pid_t pid() const { return pid_; }

    // The exit code, or 128 + the signal that ended it. Nullopt when it has
    // not ended within `patience`: its threads' stacks are then recorded
    // (stacks()) and it is killed.
    std::optional<int> wait_exit(std::chrono::milliseconds patience);
    // The same as long as it takes: only the test's time-out in the harness
    // bounds the wait. -1 when it was never started.
    int wait_exit();
    // True while it runs (it may have ended unseen since the last look).
    bool running();
    void signal(int number) const;

    // The log file's text; empty while there is none.
    std::string log() const;
    // Waits up to `patience` for `text` to appear in the log.
    bool logged(const std::string& text, std::chrono::milliseconds patience) const;
    // What the process wrote to its standard output and error.
    std::string output() const;
    // Where each of its threads was when it did not end in time; empty when it did.
    std::string stacks() const;

private:
    bool reap(int options);

    std::filesystem::path home_;
    pid_t pid_ = -1;
    std::optional<int> ended_;
};

// A figure of /proc/<pid>/status in bytes ("VmRSS:", or "VmHWM:" for the
// highest resident size so far); 0 when the process is gone.
size_t status_bytes(pid_t pid, const std::string& key);
