#include "x_server.h"

#include "end_child.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace {

using steady = std::chrono::steady_clock;

// What Xvfb writes to its display descriptor once it serves: the display
// number and a line end. Empty when nothing came in time.
std::string displayNumber(int descriptor, std::chrono::milliseconds patience)
{
    const auto deadline = steady::now() + patience;
    std::string read;
    while (read.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
        pollfd readable{descriptor, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0)
            return {};
        char chunk[16];
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got <= 0)
            return {};
        read.append(chunk, size_t(got));
    }
    return read.substr(0, read.find('\n'));
}

} // namespace

x_server::x_server(int width, int height)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    // The write end as descriptor 3 of the server, which dup2 keeps open there.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], 3);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments{"Xvfb",     "-displayfd", "3",   "-screen",  "0",
                                       std::to_string(width) + "x" + std::to_string(height) + "x24",
                                       "-nolisten", "tcp",       "-noreset"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
    ::close(ends[1]);
    if (pid_ > 0) {
        const std::string number = displayNumber(ends[0], std::chrono::seconds(30));
        if (!number.empty())
            name_ = ":" + number;
    }
    ::close(ends[0]);
}

x_server::~x_server()
{
    endChild(pid_);
}
