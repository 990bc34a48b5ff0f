#include "pixolune_process.h"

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
        const std::string name = variable.substr(0, variable.find('=') + 1);
        const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                          [&](const std::string& set) { return set.rfind(name, 0) == 0; });
        const bool unset = std::count(how.unset.begin(), how.unset.end(), variable.substr(0, variable.find('='))) > 0;
        if (!replaced && !unset)
            variables.push_back(variable);
    }
    variables.insert(variables.end(), overrides.begin(), overrides.end());
    return variables;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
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
    fs::create_directories(home_ / "Veltrano" / "Pixolune");
    if (how.debug_logging)
        std::ofstream(home_ / "Veltrano" / "Pixolune" / "debuglog");

    std::vector<std::string> arguments{executable.string()};
    arguments.insert(arguments.end(), how.arguments.begin(), how.arguments.end());
    std::vector<std::string> environment = child_environment(how);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string output = (home_ / "output.txt").string();
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&files);
}

pixolune_process::~pixolune_process()
{
    if (started() && !ended_) {
        ::kill(pid_, SIGKILL);
        reap(0);
    }
}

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

namespace {

// gdb's backtrace of every thread of a process that hangs, into `file`; a
// minute at most, and nothing when gdb is missing.
void record_stacks(pid_t pid, const fs::path& file)
{
    std::vector<std::string> arguments{"gdb", "-p", std::to_string(pid), "-batch", "-nx", "-ex", "thread apply all bt"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t gdb = -1;
    const bool spawned = posix_spawnp(&gdb, argv[0], &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    if (!spawned)
        return;
    const auto deadline = steady::now() + std::chrono::minutes(1);
    while (::waitpid(gdb, nullptr, WNOHANG) != gdb) {
        if (steady::now() > deadline) {
            ::kill(gdb, SIGKILL);
            ::waitpid(gdb, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

std::optional<int> pixolune_process::wait_exit(std::chrono::milliseconds patience)
{
    const auto deadline = steady::now() + patience;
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
    reap(0);
    return ended_.value_or(-1);
}

bool pixolune_process::running()
{
    return started() && !reap(WNOHANG);
}

void pixolune_process::signal(int number) const
{
    if (started() && !ended_)
        ::kill(pid_, number);
}

std::string pixolune_process::log() const
{
    std::error_code error;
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
