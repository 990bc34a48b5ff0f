/*
 * Reads the compositor's outputs over a Wayland connection of its own, within one shared deadline.
 * readWaylandOutputs opens the socket, then makes a first round trip in which registryListener
 * binds every wl_output and the first xdg output manager. It then asks for one xdg output per
 * wl_output and makes a second round trip, which delivers the bound outputs' wl_output events and
 * the xdg-output events into each OutputReading's facts. Reading owns every proxy and the display,
 * and its destructor releases them, so each early return in readWaylandOutputs cleans up. Listener
 * callbacks reach their OutputReading through the user-data pointer.
 */
#include "wayland_outputs.h"

#include "process/support/text_encoding.h"

#include "xdg-output-unstable-v1-client-protocol.h"
#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace edid::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Version 4 brings the name and description events; binding takes the smaller of this and the
// advertised version, so it never asks for more than the compositor offers.
constexpr uint32_t newestOutputVersion = 4;    // name and description
constexpr uint32_t newestXdgOutputVersion = 3;

std::wstring wide(const char* text)
{
    // A null pointer from an event becomes an empty string.
    return text ? utf8_to_wide_lossy(text) : std::wstring();
}

// One output as it is being read.
struct OutputReading {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    WaylandOutput facts;
    // Kept apart from facts.name and used only when wl_output gave no name.
    std::wstring xdgName; // xdg-output's name, for compositors whose wl_output has none
};

struct Reading {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    zxdg_output_manager_v1* manager = nullptr;
    // Each OutputReading sits on the heap, so the address passed as listener data stays put while
    // the vector grows.
    std::vector<std::unique_ptr<OutputReading>> outputs;
    // A single deadline for the whole read, so both round trips together take at most the
    // patience.
    Clock::time_point deadline;

    ~Reading()
    {
        // Xdg outputs go before their manager and every proxy before the display is disconnected;
        // release (from WL_OUTPUT_RELEASE_SINCE_VERSION on) also tells the compositor, while
        // destroy frees only the client side.
        for (const auto& o : outputs) {
            if (o->xdgOutput)
                zxdg_output_v1_destroy(o->xdgOutput);
            if (wl_output_get_version(o->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
                wl_output_release(o->output);
            else
                wl_output_destroy(o->output);
        }
        if (manager)
            zxdg_output_manager_v1_destroy(manager);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
};

// Members in the protocol's event order: geometry, mode, done, scale, name, description; from
// geometry only make, model and transform are kept.
const wl_output_listener outputListener = {
    [](void* data, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char* make, const char* model,
       int32_t transform) {
        WaylandOutput& facts = static_cast<OutputReading*>(data)->facts;
        facts.make = wide(make);
        facts.model = wide(model);
        facts.transform = transform;
    },
    [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
        // The compositor sends every mode; only the one flagged current is kept. A refresh of
        // 60000 is 60 Hz in millihertz.
        if (!(flags & WL_OUTPUT_MODE_CURRENT))
            return;
        WaylandOutput& facts = static_cast<OutputReading*>(data)->facts;
        facts.modeWidth = width;
        facts.modeHeight = height;
        facts.refreshMillihertz = refresh;
    },
    [](void*, wl_output*) {},
    [](void* data, wl_output*, int32_t factor) { static_cast<OutputReading*>(data)->facts.scale = factor; },
    [](void* data, wl_output*, const char* name) { static_cast<OutputReading*>(data)->facts.name = wide(name); },
    [](void*, wl_output*, const char*) {},
};

// Event order: logical_position, logical_size, done, name, description.
const zxdg_output_v1_listener xdgOutputListener = {
    [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        WaylandOutput& facts = static_cast<OutputReading*>(data)->facts;
        facts.x = x;
        facts.y = y;
    },
    [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        WaylandOutput& facts = static_cast<OutputReading*>(data)->facts;
        facts.width = width;
        facts.height = height;
    },
    [](void*, zxdg_output_v1*) {},
    [](void* data, zxdg_output_v1*, const char* name) { static_cast<OutputReading*>(data)->xdgName = wide(name); },
    [](void*, zxdg_output_v1*, const char*) {},
};

const wl_registry_listener registryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        Reading& reading = *static_cast<Reading*>(data);
        // Every wl_output is bound, but only the first xdg output manager, thanks to the
        // !reading.manager check.
        if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto output = std::make_unique<OutputReading>();
            output->output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, std::min(version, newestOutputVersion)));
            wl_output_add_listener(output->output, &outputListener, output.get());
            reading.outputs.push_back(std::move(output));
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !reading.manager) {
            reading.manager = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
                registry, name, &zxdg_output_manager_v1_interface, std::min(version, newestXdgOutputVersion)));
        }
    },
    [](void*, wl_registry*, uint32_t) {},
};

// Reads and dispatches events until the compositor has answered everything
// asked before; false when it has not by the deadline, or the link broke.
bool roundTrip(Reading& reading)
{
    wl_display* display = reading.display;
    bool answered = false;
    static const wl_callback_listener syncListener = {
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    // The compositor answers a sync only after it has handled every request sent before it, so the
    // done event marks all earlier answers as delivered.
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &syncListener, &answered);
    while (!answered) {
        // prepare_read fails while events are already queued; those are dispatched first and the
        // loop tries again. After a successful prepare, every path must end in cancel_read or
        // read_events.
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                break;
            continue;
        }
        // Sends the queued requests, including the sync itself; EAGAIN only means not everything
        // has gone out yet, and it is not taken as a broken link.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            break;
        }
        // Rounds up, so 0.4 ms left becomes a 1 ms wait rather than a zero-timeout poll.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(reading.deadline - Clock::now());
        pollfd ready{wl_display_get_fd(display), POLLIN, 0};
        // Once the deadline has passed, poll is skipped and `polled` is 0, which ends the loop;
        // the 60000 ms cap keeps the timeout within poll's int.
        const int polled = left.count() > 0 ? ::poll(&ready, 1, int(std::min<long long>(left.count(), 60000))) : 0;
        if (polled <= 0) {
            wl_display_cancel_read(display);
            // A signal interrupting poll is no failure; the read is prepared again.
            if (polled < 0 && errno == EINTR)
                continue;
            break;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            break;
    }
    // The callback is destroyed whether it was answered or not.
    wl_callback_destroy(sync);
    return answered;
}

// The compositor's socket as libwayland finds it: WAYLAND_DISPLAY, a path
// of its own or a name in XDG_RUNTIME_DIR. Connected here rather than by
// wl_display_connect, which would take a WAYLAND_SOCKET meant for another
// client and change the environment from this thread. A socket that cannot
// be reached now may be later (`mayPass`); a name that names none never.
int connectToCompositor(std::string& problem, bool& mayPass)
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        problem = "WAYLAND_DISPLAY is not set";
        return -1;
    }
    std::string path = name;
    // A relative name is joined to the runtime folder: "wayland-0" under "/run/user/N" gives
    // "/run/user/N/wayland-0".
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || *runtime != '/') {
            problem = "XDG_RUNTIME_DIR is not set, so WAYLAND_DISPLAY \"" + path + "\" names no socket";
            return -1;
        }
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating null, so a path as long as the array is rejected.
    if (path.size() >= sizeof address.sun_path) {
        problem = "the compositor's socket path is too long: " + path;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        problem = "the compositor at " + path + " cannot be reached (" + std::strerror(errno) + ")";
        // Only this path sets mayPass; the earlier failures leave it as the caller set it.
        mayPass = true;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Test seam: weston's x11 backend names its outputs "screen0", "screen1"...;
// "screen0=HDMI-A-1;screen1=DP-1" renames them as a compositor on the kernel's
// connectors would name them.
void renameForTests(std::vector<WaylandOutput>& outputs)
{
    const char* names = std::getenv(waylandOutputNamesVariable);
    if (!names)
        return;
    const std::wstring text = utf8_to_wide_lossy(names);
    size_t start = 0;
    // Walks the ';'-separated pairs; min() turns a missing ';' into the end of the text, so the
    // last pair is handled too and start then passes size, which ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(L';', start), text.size());
        const std::wstring pair = text.substr(start, end - start);
        const size_t equals = pair.find(L'=');
        for (WaylandOutput& output : outputs) {
            // In "screen0=HDMI-A-1;screen1=DP-1" the first pair has '=' at 7 and renames outputs
            // named "screen0" to "HDMI-A-1"; a pair without '=' renames nothing, and pairs apply
            // in order.
            if (equals != std::wstring::npos && output.name == pair.substr(0, equals))
                output.name = pair.substr(equals + 1);
        }
        start = end + 1;
    }
}

// Why a round trip failed: the link broke, else time ran out.
std::string unanswered(const Reading& reading, const char* what, std::chrono::milliseconds patience)
{
    // A non-zero error means the connection is in an error state; otherwise the round trip is
    // taken to have run out of time.
    if (const int error = wl_display_get_error(reading.display))
        return std::string("the Wayland connection broke while ") + what + " (" + std::strerror(error) + ")";
    return std::string("the compositor did not answer within ") + std::to_string(patience.count()) + " ms while " +
           what;
}

} // namespace

bool turnedByAQuarter(const WaylandOutput& output)
{
    // The transforms 1, 3, 5 and 7 (90, 270, flipped 90, flipped 270) swap width and height.
    return output.transform % 2 == 1;
}

bool isScaled(const WaylandOutput& output)
{
    const bool quarterTurn = turnedByAQuarter(output);
    const int32_t shownWidth = quarterTurn ? output.modeHeight : output.modeWidth;
    const int32_t shownHeight = quarterTurn ? output.modeWidth : output.modeHeight;
    // A 3840x2160 mode shown as 1920x1080 at scale 1 counts as scaled; a 1920x1080 mode with
    // transform 1 is compared against 1080x1920.
    return output.scale != 1 || output.width != shownWidth || output.height != shownHeight;
}

std::optional<float> monitorRate(const WaylandOutput& output)
{
    // Inclusive bounds: 0 gives nullopt, and 59940 gives 59.94.
    if (output.refreshMillihertz < lowestMonitorMillihertz || output.refreshMillihertz > highestMonitorMillihertz)
        return std::nullopt;
    return float(output.refreshMillihertz) / 1000.0f;
}

WaylandOutputs readWaylandOutputs(std::chrono::milliseconds patience)
{
    WaylandOutputs result;
    Reading reading;
    // Set before connecting, so connecting and both round trips share the one patience.
    reading.deadline = Clock::now() + patience;
    const int fd = connectToCompositor(result.problem, result.mayPass);
    if (fd < 0)
        return result;
    reading.display = wl_display_connect_to_fd(fd); // owns the socket from here on, also when it fails
    if (!reading.display) {
        result.problem = "no Wayland connection could be made on the compositor's socket";
        result.mayPass = true;
        return result;
    }
    reading.registry = wl_display_get_registry(reading.display);
    wl_registry_add_listener(reading.registry, &registryListener, &reading);
    // Registry globals arrive here, and registryListener binds the outputs and the manager during
    // this dispatch.
    if (!roundTrip(reading)) {
        result.problem = unanswered(reading, "listing its globals", patience);
        result.mayPass = true;
        return result;
    }
    if (!reading.manager) {
        // Without the manager there are no positions; this lasts, so mayPass stays false.
        result.problem = "the compositor offers no xdg-output (zxdg_output_manager_v1): its outputs' places are unknown";
        return result;
    }
    for (const auto& output : reading.outputs) {
        output->xdgOutput = zxdg_output_manager_v1_get_xdg_output(reading.manager, output->output);
        zxdg_output_v1_add_listener(output->xdgOutput, &xdgOutputListener, output.get());
    }
    // Brings the events of the outputs bound in the first round trip and those of their xdg
    // outputs.
    if (!roundTrip(reading)) {
        result.problem = unanswered(reading, "describing its outputs", patience);
        result.mayPass = true;
        return result;
    }
    for (const auto& output : reading.outputs) {
        // Falls back to xdg-output's name for compositors whose wl_output sends none.
        if (output->facts.name.empty())
            output->facts.name = output->xdgName;
        result.outputs.push_back(output->facts);
    }
    // Renames after the name fallback, so test names can match a name from either protocol.
    renameForTests(result.outputs);
    return result;
}

} // namespace edid::platform
