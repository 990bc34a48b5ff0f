#pragma once
// A program that a test helper starts and owns (an X server, a bus daemon)
// and that says on a descriptor when it serves: started from PATH with its
// standard output and error to /dev/null and a pipe as its descriptor 3,
// then the first line it writes there is waited for, at most `patience`.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

struct announced_start {
    // -1 when it could not be started.
    pid_t pid = -1;
    // What it wrote without the line end; empty when nothing came in time.
    std::string line;
};

inline announced_start startAnnounced(std::vector<std::string> arguments, std::chrono::milliseconds patience)
{
    extern char** environ;
    announced_start started;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return started;
    // The write end as descriptor 3 of the program, which dup2 keeps open there.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], 3);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&started.pid, argv[0], &files, nullptr, argv.data(), environ) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&files);
    ::close(ends[1]);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string read;
    while (started.pid > 0 && read.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{ends[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0)
            break;
        char chunk[256];
        const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        read.append(chunk, size_t(got));
    }
    ::close(ends[0]);
    if (read.find('\n') != std::string::npos)
        started.line = read.substr(0, read.find('\n'));
    return started;
}
