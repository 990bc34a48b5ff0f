/*
 * Starts an Xvfb child through startAnnounced, keeping its pid and the display number it announces
 * on descriptor 3 (-displayfd), and ends that child in the destructor.
 */
#include "x_server.h"

#include "announced_start.h"
#include "end_child.h"

#include <chrono>

x_server::x_server(int width, int height, const std::vector<std::string>& options)
{
    std::vector<std::string> command{"Xvfb", "-displayfd", "3", "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                                     "-noreset"};
    command.insert(command.end(), options.begin(), options.end());
    const announced_start started = startAnnounced(command, std::chrono::seconds(30));
    pid_ = started.pid;
    // A line such as "7" gives the name ":7".
    if (!started.line.empty())
        name_ = ":" + started.line;
}

x_server::~x_server()
{
    endChild(pid_);
}
