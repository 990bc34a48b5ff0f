#pragma once
// An X server of a test's own beside the harness's Xvfb, for a process that
// is given one server while another is at hand: an Xvfb on a free display
// number, ended when the object goes.

#include <sys/types.h>

#include <string>
#include <vector>

class x_server {
public:
    // Starts it with a screen of this size, and Xvfb's `options` (such as
    // "-extension", "MIT-SHM" for a server without it), and waits (at most
    // 30 s) until it serves.
    x_server(int width, int height, const std::vector<std::string>& options = {});
    x_server(const x_server&) = delete;
    x_server& operator=(const x_server&) = delete;
    ~x_server();

    // Its name as DISPLAY holds it, ":N"; empty when it did not start.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};
