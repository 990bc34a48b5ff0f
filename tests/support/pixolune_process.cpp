/*
 * Runs the program under test as a child process in a home folder of the test's choosing, and
 * follows it until it ends. The constructor builds the environment from this process's own, with
 * HOME and the setup's variables overriding it. It sends standard output and error to
 * home/output.txt and records the pid. reap is the one place that collects the exit status into
 * ended_. wait_exit, running, signal and the destructor all go through it, so the child is waited
 * for at most once. A timed wait that runs out saves a gdb backtrace to stacks.txt before killing
 * the child.
 */
#include "pixolune_process.h"

#include "eventually.h"
#include "file_text.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

// This process's environment with HOME, PIXOLUNE_SIM_DISPLAYS and the
// setup's own variables set, and its unset ones taken out.
std::vector<std::string> child_environment(const pixolune_process::setup& how)
{
    std::vector<std::string> overrides{"HOME=" + how.home.string()};
#ifdef PIXOLUNE_PROCESS_PRELOAD
    // Sanitizer builds keep a library loaded until the leak check at exit
    // (tests/support/CMakeLists.txt says which and why).
    overrides.push_back("LD_PRELOAD=" PIXOLUNE_PROCESS_PRELOAD);
#endif
    if (!how.simulated_displays.empty())
        overrides.push_back("PIXOLUNE_SIM_DISPLAYS=" + how.simulated_displays.string());
    overrides.insert(overrides.end(), how.environment.begin(), how.environment.end());
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // The name keeps its '=', so "PATH=" matches an override "PATH=..." but not "PATHX=...".
        const std::string name = variable.substr(0, variable.find('=') + 1);
        const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                          [&](const std::string& set) { return set.rfind(name, 0) == 0; });
        // Unset names are given without '=', so they are compared with the part before it.
        const bool unset = std::count(how.unset.begin(), how.unset.end(), variable.substr(0, variable.find('='))) > 0;
        if (!replaced && !unset)
            variables.push_back(variable);
    }
    // Overrides go last, each once, after every inherited variable that none of them replaces.
    variables.insert(variables.end(), overrides.begin(), overrides.end());
    return variables;
}

// The pointers point into the strings' own buffers, so `texts` must outlive the list and must not
// change size. The trailing null ends the list as exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Starts the program (found on PATH unless a path names it) with its
// standard output and error into `output`; -1 when it could not be started.
pid_t spawn_writing_to(std::vector<std::string> arguments, const fs::path& output, char* const* envp)
{
    const std::vector<char*> argv = pointers(arguments);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Truncation makes each start begin with an empty file. The dup2 comes after the open, so
    // standard error shares that same open file.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawnp searches PATH only when argv[0] has no slash.
    if (posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// gdb's backtrace of every thread of a process that hangs, into `file`; a
// minute at most, and nothing when gdb is missing.
void record_stacks(pid_t pid, const fs::path& file)
{
    // -nx skips gdb's start-up files, and -batch makes gdb exit after the one command.
    const pid_t gdb =
        spawn_writing_to({"gdb", "-p", std::to_string(pid), "-batch", "-nx", "-ex", "thread apply all bt"}, file, environ);
    if (gdb <= 0)
        return;
    // The wait polls every 10 ms. A gdb that hangs itself is killed and reaped, so no process is
    // left behind.
    if (!eventually([gdb] { return ::waitpid(gdb, nullptr, WNOHANG) == gdb; }, std::chrono::minutes(1),
                    std::chrono::milliseconds(10))) {
        ::kill(gdb, SIGKILL);
        ::waitpid(gdb, nullptr, 0);
    }
}

} // namespace

fs::path simulated_slm::write(const fs::path& folder)
{
    const fs::path file = folder / "displays.sim";
    std::ofstream(file) << description;
    return file;
}

pixolune_process::pixolune_process(const fs::path& executable, const setup& how) : home_(how.home)
{
    // The folder must exist before the start, because log() and the debuglog marker both live in
    // it.
    fs::create_directories(home_ / "Veltrano" / "Pixolune");
    if (how.debug_logging)
        std::ofstream(home_ / "Veltrano" / "Pixolune" / "debuglog");

    std::vector<std::string> arguments{executable.string()};
    arguments.insert(arguments.end(), how.arguments.begin(), how.arguments.end());
    std::vector<std::string> environment = child_environment(how);
    // The pointer array is a temporary that lives until the spawn returns, while `environment`
    // holds the strings.
    pid_ = spawn_writing_to(arguments, home_ / "output.txt", pointers(environment).data());
}

pixolune_process::~pixolune_process()
{
    // The kill and the blocking reap leave neither a running process nor a zombie behind.
    if (started() && !ended_) {
        ::kill(pid_, SIGKILL);
        reap(0);
    }
}

// Returns true when there is nothing left to wait for. With WNOHANG it returns false while the
// child still runs. A signal ends as 128 plus its number, so SIGKILL (9) gives 137.
bool pixolune_process::reap(int options)
{
    if (!started() || ended_)
        return true;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, options);
    } while (got < 0 && errno == EINTR);
    if (got != pid_)
        return false;
    ended_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

std::optional<int> pixolune_process::wait_exit(std::chrono::milliseconds patience)
{
    const auto deadline = steady::now() + patience;
    // The stacks are saved before the kill, so a hang can be examined after the test.
    while (!reap(WNOHANG)) {
        if (steady::now() > deadline) {
            record_stacks(pid_, home_ / "stacks.txt");
            ::kill(pid_, SIGKILL);
            reap(0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ended_;
}

int pixolune_process::wait_exit()
{
    // Blocks until the child ends. It gives -1 when the program never started.
    reap(0);
    return ended_.value_or(-1);
}

bool pixolune_process::running()
{
    return started() && !reap(WNOHANG);
}

void pixolune_process::signal(int number) const
{
    // Once the child has been reaped its pid may be reused, so no signal is sent then.
    if (started() && !ended_)
        ::kill(pid_, number);
}

std::string pixolune_process::log() const
{
    std::error_code error;
    // The error_code form makes a missing folder give an empty log instead of throwing. The first
    // .log file found is the one read.
    for (const fs::directory_entry& entry : fs::directory_iterator(home_ / "Veltrano" / "Pixolune", error)) {
        if (entry.path().extension() == ".log")
            return file_text(entry.path());
    }
    return {};
}

bool pixolune_process::logged(const std::string& text, std::chrono::milliseconds patience) const
{
    const auto deadline = steady::now() + patience;
    while (log().find(text) == std::string::npos) {
        if (steady::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string pixolune_process::output() const
{
    return file_text(home_ / "output.txt");
}

std::string pixolune_process::stacks() const
{
    return file_text(home_ / "stacks.txt");
}

// Reads whitespace-split words from /proc/PID/status, so `key` must include its colon. With key
// "VmRSS:" and the line "VmRSS: 2048 kB", the result is 2097152 bytes. The result is 0 when the
// key or the file is missing.
size_t status_bytes(pid_t pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    size_t kib = 0;
    while (status >> word)
        if (word == key && status >> kib)
            break;
    return kib * 1024;
}
