/*
 * Starts weston with its X11 backend and Xwayland under a socket name unique to this process and
 * object, then checks until weston has exited or its Xwayland, whose display it reads from
 * weston's log, reports as many RandR outputs with a mode as were asked. x_outputs opens its own
 * connection to any X display and lists the outputs that have a CRTC, with their rectangles. The
 * destructor passes the pid to endChild and removes the log.
 */
#include "wayland_desktop.h"

#include "end_child.h"
#include "eventually.h"
#include "x_properties.h"

#include <X11/extensions/Xrandr.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The display weston's Xwayland listens on, from weston's log: ":N", or
// empty while the log does not say yet.
std::string xwaylandDisplay(const std::filesystem::path& log)
{
    std::ifstream lines(log);
    // Built once for every call; found[1] is the ":N" part of the matching line.
    static const std::regex listening("xserver listening on display (:[0-9]+)");
    std::smatch found;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, found, listening))
            return found[1];
    // Also empty when the log cannot be opened yet, since getline then fails at once.
    return {};
}

} // namespace

wayland_desktop::wayland_desktop(int outputs, int width, int height, const std::filesystem::path& log,
                                 std::chrono::milliseconds patience)
    : log_(log)
{
    // Shared by every object in the process, so two desktops get distinct sockets, e.g.
    // pixolune-wayland-1234-0 and then pixolune-wayland-1234-1.
    static std::atomic<int> made{0};
    wayland_display_ = "pixolune-wayland-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
    std::vector<std::string> arguments{"weston",
                                       "--backend=x11-backend.so",
                                       "--use-pixman",
                                       "--xwayland",
                                       "--no-config",
                                       "--idle-time=0",
                                       "--socket=" + wayland_display_,
                                       "--output-count=" + std::to_string(outputs),
                                       "--width=" + std::to_string(width),
                                       "--height=" + std::to_string(height),
                                       "--log=" + log.string()};
    // The pointers point into `arguments`, which lives until posix_spawnp has returned.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // On failure ready_ stays false and the destructor gets -1.
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        return;
    }
    bool gone = false;
    // gone latches, so a child reaped once is not waited for again.
    const auto ended = [&] { return gone = gone || ::waitpid(pid_, nullptr, WNOHANG) == pid_; };
    // Xwayland starts at its first client, which this check is; it has all
    // outputs once the compositor has told it of each.
    const auto serving = [&] {
        // Read from the log only until found; kept after that.
        if (x_display_.empty())
            x_display_ = xwaylandDisplay(log);
        // The count must match exactly: with outputs = 2, one lit output is not yet serving.
        return !x_display_.empty() && int(x_outputs(x_display_).size()) == outputs;
    };
    // Ready only when serving came true within `patience` and weston had not exited.
    ready_ = eventually([&] { return ended() || serving(); }, patience, 20ms) && !gone;
    // A reaped child's pid is dropped so the destructor does not act on it.
    if (gone)
        pid_ = -1;
}

std::vector<wayland_desktop::x_output> wayland_desktop::x_outputs(const std::string& display)
{
    std::vector<x_output> lit;
    const x_properties::DisplayLink link = x_properties::openDisplay(display.c_str());
    if (!link)
        return lit;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(link.get(), DefaultRootWindow(link.get()));
    if (!resources)
        return lit;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(link.get(), resources, resources->outputs[i]);
        if (!output)
            continue;
        // Outputs without a CRTC have no mode set and are left out.
        if (XRRCrtcInfo* crtc = output->crtc ? XRRGetCrtcInfo(link.get(), resources, output->crtc) : nullptr) {
            lit.push_back(x_output{output->name, crtc->x, crtc->y, int(crtc->width), int(crtc->height)});
            XRRFreeCrtcInfo(crtc);
        }
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return lit;
}

wayland_desktop::~wayland_desktop()
{
    endChild(pid_);
    std::error_code ignored;
    // The error_code overload keeps a missing log from throwing in the destructor.
    std::filesystem::remove(log_, ignored);
}
