/*
 * Builds the machine's display state from X's RandR screen and the kernel's sysfs connectors, and
 * writes RandR CRTC changes back. readState reads the X screen when a connection exists, then
 * sysfs; on Xwayland it ties the compositor's outputs to both, rereading the compositor only when
 * Xwayland's layout changes or a retry is due, and logs the report only when it differs.
 * combineDisplays turns each X output into an output and each CRTC into a source named by its
 * index. writeState works from screen_ as the last readState left it: it switches CRTCs off first,
 * then resizes the screen, then sets the remaining CRTCs.
 */
#include "xrandr_display_system.h"

#include "clock.h"
#include "process/support/log.h"
#include "process/support/text_encoding.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>

namespace edid::platform {
namespace {

// The index is the CRTC's position in x.crtcs, so the third CRTC is "CRTC-2"; crtcChanges pairs
// sources with CRTCs by this same position.
std::wstring sourceName(size_t index)
{
    return L"CRTC-" + std::to_wstring(index);
}

// Three tries, first match wins: a tie that names this X output and a connector, then a connector
// with the same non-empty EDID, then one with the same common connector name. The pointer is into
// kernel.connectors and lives only as long as it does.
const SysfsConnector* kernelConnectorOf(const SysfsDisplays& kernel, const XrandrOutput& output,
                                        const std::vector<WaylandTie>& ties)
{
    for (const WaylandTie& tie : ties) {
        for (const SysfsConnector& c : kernel.connectors) {
            if (tie.xOutput == output.name && tie.connector == c.name)
                return &c;
        }
    }
    for (const SysfsConnector& c : kernel.connectors) {
        // The emptiness check keeps an X output without an EDID from matching a connector that
        // also has none.
        if (!output.edid.empty() && c.edid == output.edid)
            return &c;
    }
    const std::wstring name = commonConnectorName(output.name);
    for (const SysfsConnector& c : kernel.connectors) {
        if (commonConnectorName(c.name) == name)
            return &c;
    }
    return nullptr;
}

std::wstring kernelPath(const SysfsConnector& c)
{
    return L"/sys/class/drm/" + c.name;
}

// Used only without X, so the output gets no modes and no sources; a monitor is attached only
// while the connector is connected.
OutputState outputFromKernel(const SysfsConnector& c)
{
    OutputState output;
    output.name = c.name;
    output.adapter = c.adapter;
    output.connector = c.connector;
    if (c.connected)
        output.monitor = MonitorState{c.name, monitorDescription(c.edid, c.name), c.edid, kernelPath(c)};
    return output;
}

OutputState outputFromX(const SysfsDisplays& kernel, const XrandrScreen& x, const XrandrOutput& o,
                        const std::vector<WaylandTie>& ties)
{
    const SysfsConnector* match = kernelConnectorOf(kernel, o, ties);
    OutputState output;
    output.name = o.name;
    // With no matching connector, the adapter is guessed only when the kernel reports exactly one;
    // otherwise it stays empty.
    if (match)
        output.adapter = match->adapter;
    else if (kernel.adapters.size() == 1)
        output.adapter = kernel.adapters.front().name;
    output.connector = match ? match->connector : connectorFromName(wide_to_utf8(o.name));
    // X's own EDID wins; the kernel's is used only when X has none and a connector matched.
    const std::vector<uint8_t>& edid = !o.edid.empty() || !match ? o.edid : match->edid;
    if (o.connected)
        output.monitor =
            MonitorState{o.name, monitorDescription(edid, o.name), edid, match ? kernelPath(*match) : L"X/" + o.name};
    for (const uint32_t id : o.modes) {
        // Mode ids that are absent from the screen's mode list are dropped.
        if (const XrandrMode* mode = x.findMode(id))
            output.modes.push_back(mode->mode);
    }
    output.rawModes = output.modes;
    // Sources list every CRTC the output can use, not just the lit one, named by its index in
    // x.crtcs.
    for (const uint32_t crtc : o.crtcs) {
        for (size_t i = 0; i < x.crtcs.size(); ++i) {
            if (x.crtcs[i].id == crtc)
                output.sources.push_back(sourceName(i));
        }
    }
    return output;
}

const XrandrOutput* outputNamed(const XrandrScreen& x, const std::wstring& name)
{
    for (const XrandrOutput& output : x.outputs) {
        if (output.name == name)
            return &output;
    }
    return nullptr;
}

// Any id that no output has yields an empty name, so a screen without a primary output gives an
// empty primaryOutput.
std::wstring outputNameOf(const XrandrScreen& x, uint32_t id)
{
    for (const XrandrOutput& output : x.outputs) {
        if (output.id == id)
            return output.name;
    }
    return {};
}

// The id of the first of the output's modes that is `mode`; 0 when none.
uint32_t modeIdOf(const XrandrScreen& x, const XrandrOutput& output, const DisplayMode& mode)
{
    for (const uint32_t id : output.modes) {
        const XrandrMode* found = x.findMode(id);
        if (found && found->mode == mode)
            return id;
    }
    return 0;
}

// True for 90 or 270 degrees, where the CRTC's width and height swap on screen.
bool rotatedQuarter(uint16_t rotation)
{
    return rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270);
}

// A local compositor answers in well under a millisecond; one that takes
// longer than this is stuck, and the detection goes on without it.
constexpr std::chrono::milliseconds waylandPatience{1000};
// A read that failed for a cause that may pass is tried again no sooner than
// this after it ended: a compositor busy once (at log-in) is asked again, and
// a stuck one costs at most one patience in every five seconds.
constexpr std::chrono::milliseconds waylandRetryPause{4000};

// Xwayland's outputs and their places: Xwayland changes them whenever the
// compositor's outputs change.
std::wstring xwaylandLayout(const XrandrScreen& x)
{
    // Serves only for comparison: any change in an output's name or CRTC, or in a CRTC's id,
    // place, size or mode, changes the string and makes waylandTies read the compositor again.
    std::wstring layout;
    for (const XrandrOutput& o : x.outputs)
        layout += o.name + L":" + std::to_wstring(o.crtc) + L";";
    for (const XrandrCrtc& c : x.crtcs) {
        for (const int64_t value : {int64_t(c.id), int64_t(c.x), int64_t(c.y), int64_t(c.width), int64_t(c.height),
                                    int64_t(c.mode)})
            layout += std::to_wstring(value) + L",";
    }
    return layout;
}

// Lines go to the debug log while all is well; when there are warnings they are written as normal
// entries, so the warnings appear with their context.
void logWaylandReport(const WaylandReport& report)
{
    for (const std::string& line : report.lines) {
        if (report.warnings.empty())
            log_debug(log_level::information, line);
        else
            log_entry(log_level::information).append(line);
    }
    for (const std::string& warning : report.warnings)
        log_entry(log_level::warning).append(warning);
}

} // namespace

// Without X there is one output per kernel connector and no sources. With X there is one output
// per X output and one source per CRTC, both in X's order.
DisplayState combineDisplays(const SysfsDisplays& kernel, const std::optional<XrandrScreen>& x,
                             const std::vector<WaylandTie>& ties)
{
    DisplayState state;
    state.adapters = kernel.adapters;
    if (!x) {
        std::transform(kernel.connectors.begin(), kernel.connectors.end(), std::back_inserter(state.outputs),
                       outputFromKernel);
        return state;
    }
    for (const XrandrOutput& o : x->outputs)
        state.outputs.push_back(outputFromX(kernel, *x, o, ties));
    for (size_t i = 0; i < x->crtcs.size(); ++i) {
        const XrandrCrtc& crtc = x->crtcs[i];
        SourceState source;
        source.name = sourceName(i);
        // A source takes the adapter of the first output that can use it.
        for (const OutputState& output : state.outputs) {
            if (std::find(output.sources.begin(), output.sources.end(), source.name) != output.sources.end()) {
                source.adapter = output.adapter;
                break;
            }
        }
        // A CRTC with mode 0 is off: its source keeps no outputs, mode or geometry.
        if (crtc.mode != 0) {
            for (const uint32_t id : crtc.outputs)
                source.outputs.push_back(outputNameOf(*x, id));
            if (const XrandrMode* mode = x->findMode(crtc.mode))
                source.mode = mode->mode;
            source.x = crtc.x;
            source.y = crtc.y;
            source.width = crtc.width;
            source.height = crtc.height;
        }
        state.sources.push_back(std::move(source));
    }
    // Xwayland's modes are made up from the compositor's rate (59.96 Hz for
    // 60): the monitor runs at the compositor's, where that is a monitor's.
    for (const WaylandTie& tie : ties) {
        for (SourceState& source : state.sources) {
            const std::optional<float> rate = monitorRate(tie.output);
            // Ties without an X output are skipped; when two ties hit the same source, the later
            // tie's rate stands.
            if (rate && !tie.xOutput.empty() &&
                std::find(source.outputs.begin(), source.outputs.end(), tie.xOutput) != source.outputs.end())
                source.mode.refreshRate = *rate;
        }
    }
    state.primaryOutput = outputNameOf(*x, x->primary);
    return state;
}

// Gives nullopt when either state has a source count different from the CRTC count, when a named
// output is unknown to X, or when no output of a lit source has the wanted mode.
std::optional<std::vector<CrtcChange>> crtcChanges(const XrandrScreen& x, const DisplayState& current,
                                                   const DisplayState& next)
{
    if (current.sources.size() != x.crtcs.size() || next.sources.size() != x.crtcs.size())
        return std::nullopt;
    std::vector<CrtcChange> offs;
    std::vector<CrtcChange> sets;
    for (size_t i = 0; i < x.crtcs.size(); ++i) {
        const SourceState& was = current.sources[i];
        const SourceState& will = next.sources[i];
        const XrandrCrtc& crtc = x.crtcs[i];
        const bool sameOutputs = was.outputs == will.outputs;
        // For example, a source that keeps its outputs and moves from x 0 to x 1920 is not
        // skipped; it gets one set and no off.
        if (sameOutputs && (!will.lit() || (was.mode == will.mode && was.x == will.x && was.y == will.y)))
            continue;
        // An off is mode 0 with no outputs; it is needed only when the outputs change, because a
        // mode or position change alone is applied by the set.
        if (was.lit() && !sameOutputs)
            offs.push_back(CrtcChange{crtc.id, 0, 0, 0, 1, {}});
        if (!will.lit())
            continue;
        // A CRTC that is already lit keeps its rotation; a newly lit one starts unrotated.
        CrtcChange set{crtc.id, will.x, will.y, 0, was.lit() ? crtc.rotation : uint16_t(XCB_RANDR_ROTATION_ROTATE_0), {}};
        for (const std::wstring& name : will.outputs) {
            const XrandrOutput* output = outputNamed(x, name);
            if (!output)
                return std::nullopt;
            set.outputs.push_back(output->id);
            // The mode id comes from the first output that offers that mode.
            if (set.mode == 0)
                set.mode = modeIdOf(x, *output, will.mode);
        }
        if (set.mode == 0)
            return std::nullopt;
        sets.push_back(std::move(set));
    }
    // Offs go first, so an output that moves from one CRTC to another is released before it is
    // claimed.
    offs.insert(offs.end(), sets.begin(), sets.end());
    return offs;
}

// One connection to the X server, opened again after it broke.
class XrandrDisplaySystem::Connection {
public:
    explicit Connection(std::string display)
        : display_(std::move(display))
    {
    }
    ~Connection() { close(); }

    // Reconnects after any connection error; returns null while no server answers. The warning is
    // written at most once per Connection.
    xcb_connection_t* get()
    {
        if (connection_ && xcb_connection_has_error(connection_))
            close();
        if (!connection_) {
            // An empty display name passes null, which makes xcb use $DISPLAY.
            connection_ = xcb_connect(display_.empty() ? nullptr : display_.c_str(), &screen_);
            if (xcb_connection_has_error(connection_)) {
                // xcb_connect returns a connection object even on failure, and close disconnects
                // it before dropping it.
                close();
                if (debug_logging && !reported_)
                    log_entry(log_level::warning).append(L"Displays: no X server; using the kernel's connectors only.");
                reported_ = true;
            }
        }
        return connection_;
    }

    int screen() const { return screen_; }

private:
    void close()
    {
        if (connection_)
            xcb_disconnect(connection_);
        connection_ = nullptr;
    }

    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    int screen_ = 0;
    bool reported_ = false;
};

XrandrDisplaySystem::XrandrDisplaySystem(std::filesystem::path root, bool useX, std::string xDisplay)
    : root_(std::move(root))
    , connection_(useX ? std::make_unique<Connection>(std::move(xDisplay)) : nullptr)
{
}

XrandrDisplaySystem::~XrandrDisplaySystem() = default;

DisplayState XrandrDisplaySystem::readState()
{
    // Reset first, so a failed read leaves no screen, and writeState then refuses to write.
    screen_.reset();
    if (connection_) {
        if (xcb_connection_t* c = connection_->get())
            screen_ = readXrandrScreen(c, connection_->screen());
    }
    const SysfsDisplays kernel = readSysfsDisplays(root_);
    xwayland_ = screen_ && screen_->xwayland;
    if (!xwayland_) {
        // Away from Xwayland the report is cleared, so waylandReport returns it empty.
        noteWaylandReport({});
        return combineDisplays(kernel, screen_);
    }
    return combineDisplays(kernel, screen_, waylandTies(kernel));
}

std::vector<WaylandTie> XrandrDisplaySystem::waylandTies(const SysfsDisplays& kernel)
{
    const std::wstring layout = xwaylandLayout(*screen_);
    const std::shared_ptr<Clock> clock = activeClock();
    // For example, a read that fails at 10 s with mayPass set is retried on the first call from 14
    // s on, counted from the end of that read; a layout change rereads at once.
    if (layout != waylandReadFor_ || (wayland_.mayPass && clock->now() >= waylandRetryAt_)) {
        wayland_ = readWaylandOutputs(waylandPatience);
        waylandReadFor_ = layout;
        waylandRetryAt_ = clock->now() + waylandRetryPause;
    }
    // Ties are rebuilt on every call, even from cached outputs, because the kernel connectors and
    // the X screen were just read again.
    std::vector<WaylandTie> ties = tieWaylandOutputs(wayland_.outputs, kernel.connectors, *screen_);
    noteWaylandReport(reportWaylandTies(wayland_, ties, kernel.connectors));
    return ties;
}

void XrandrDisplaySystem::noteWaylandReport(WaylandReport report)
{
    std::lock_guard<std::mutex> lock(reportMutex_);
    // An unchanged report is neither logged nor stored, so a steady desktop logs its report once.
    if (report.lines == report_.lines && report.warnings == report_.warnings)
        return;
    logWaylandReport(report);
    report_ = std::move(report);
}

WaylandReport XrandrDisplaySystem::waylandReport()
{
    std::lock_guard<std::mutex> lock(reportMutex_);
    return report_;
}

bool XrandrDisplaySystem::modesSetByDesktop()
{
    quietState();
    // Reflects the most recent readState; false before the first one.
    return xwayland_;
}

bool XrandrDisplaySystem::writeState(const DisplayState& current, const DisplayState& next)
{
    xcb_connection_t* c = connection_ ? connection_->get() : nullptr;
    // Xwayland only pretends a mode change to its clients (the compositor
    // scales their windows): the monitor keeps its mode.
    if (!c || !screen_ || screen_->xwayland)
        return false;
    const std::optional<std::vector<CrtcChange>> changes = crtcChanges(*screen_, current, next);
    if (!changes)
        return false;
    // The screen only grows, to cover every lit source. For example, at 1920x1080 with sources at
    // (0,0) 1920x1080 and (1920,0) 1280x1024, it becomes 3200x1080.
    uint32_t width = screen_->width;
    uint32_t height = screen_->height;
    for (size_t i = 0; i < next.sources.size(); ++i) {
        const SourceState& s = next.sources[i];
        if (!s.lit())
            continue;
        // Uses the current rotation because crtcChanges keeps it for CRTCs that are already lit; i
        // indexes screen_->crtcs because crtcChanges checked that the counts match.
        const bool quarter = current.sources[i].lit() && rotatedQuarter(screen_->crtcs[i].rotation);
        width = std::max<uint32_t>(width, uint32_t(std::max(0, s.x)) + (quarter ? s.mode.height : s.mode.width));
        height = std::max<uint32_t>(height, uint32_t(std::max(0, s.y)) + (quarter ? s.mode.width : s.mode.height));
    }
    // Rejected before any request is sent, so an oversized layout leaves X as it was.
    if (width > screen_->maximumWidth || height > screen_->maximumHeight)
        return false;
    bool done = true;
    for (const CrtcChange& change : *changes) {
        // A failed change marks the result false, but the remaining changes are still sent.
        if (change.mode == 0)
            done = setXrandrCrtc(c, *screen_, change) && done;
    }
    // The resize comes after the offs and before the sets.
    if ((width != screen_->width || height != screen_->height) && !setXrandrScreenSize(c, *screen_, width, height))
        return false;
    for (const CrtcChange& change : *changes) {
        if (change.mode != 0)
            done = setXrandrCrtc(c, *screen_, change) && done;
    }
    return done;
}

} // namespace edid::platform
