/*
 * Plans display changes on a whole DisplayState value and exposes it through the DisplaySystem
 * queries. StateDisplaySystem funnels every query through answer and every change through change.
 * Both hold one mutex, note the call text and read the state once from the subclass. Changes are
 * planned by pure functions (planModeChange, planPaths) that copy the state, and are written back
 * only when a plan succeeds. quietState reads the state the same way but notes no call.
 */
#include "display_state.h"

#include "edid.h"
#include "latin1.h"
#include "process/support/text_encoding.h"

#include <algorithm>
#include <cmath>

namespace edid::platform {
namespace {

bool contains(const std::vector<std::wstring>& list, const std::wstring& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::string callText(const char* call, const std::wstring& output)
{
    return std::string(call) + ' ' + wide_to_utf8(output);
}

// Only modes of the same size count, and a rate must be within 0.5 Hz. Example: wanting 60 with
// 59.94 and 60.0 offered picks 60.0. With only 50 offered it gives null. On equal distance the
// first mode wins.
const DisplayMode* nearestOfferedMode(const OutputState& output, const DisplayMode& wanted)
{
    const DisplayMode* nearest = nullptr;
    for (const DisplayMode& mode : output.modes) {
        if (mode.width != wanted.width || mode.height != wanted.height)
            continue;
        const float distance = std::fabs(mode.refreshRate - wanted.refreshRate);
        if (distance < 0.5f && (!nearest || distance < std::fabs(nearest->refreshRate - wanted.refreshRate)))
            nearest = &mode;
    }
    return nearest;
}

struct Placement {
    int32_t x;
    int32_t y;
};

// Where a newly lit source goes: its output's old place unless a lit source
// stands there, else right of everything lit.
Placement placeNewSource(const std::vector<SourceState>& placed, const SourceState* oldSource)
{
    const auto taken = [&](int32_t x, int32_t y) {
        return std::any_of(placed.begin(), placed.end(), [&](const SourceState& s) { return s.x == x && s.y == y; });
    };
    if (oldSource && !taken(oldSource->x, oldSource->y))
        return {oldSource->x, oldSource->y};
    // The right edge is the largest x + width, computed in 64 bits and clamped to INT32_MAX. With
    // nothing placed it is 0. Example: sources at x 0 width 1920 and x 1920 width 2560 give 4480,
    // and y is always 0.
    int64_t right = 0;
    for (const SourceState& s : placed)
        right = std::max<int64_t>(right, int64_t(s.x) + s.width);
    return {int32_t(std::min<int64_t>(right, INT32_MAX)), 0};
}

} // namespace

const OutputState* DisplayState::findOutput(const std::wstring& name) const
{
    for (const OutputState& output : outputs) {
        if (output.name == name)
            return &output;
    }
    return nullptr;
}

const SourceState* DisplayState::sourceOf(const std::wstring& output) const
{
    for (const SourceState& source : sources) {
        if (contains(source.outputs, output))
            return &source;
    }
    return nullptr;
}

std::wstring monitorDescription(const std::vector<uint8_t>& edid, const std::wstring& output)
{
    std::string name;
    if (edid.size() >= EdidBlockSize)
        EdidGetMonitorName(edid.data(), name);
    // An EDID shorter than one block, or one without a name, falls back to the output's name.
    return name.empty() ? output : latin1_to_wide(name);
}

std::optional<DisplayState> planModeChange(const DisplayState& state, const std::wstring& output,
                                           const DisplayMode& mode)
{
    const OutputState* target = state.findOutput(output);
    const SourceState* source = state.sourceOf(output);
    if (!target || !source)
        return std::nullopt;
    const DisplayMode* offered = nearestOfferedMode(*target, mode);
    if (!offered)
        return std::nullopt;
    DisplayState next = state;
    // source points into state.sources, so its offset finds the same slot in the copy.
    SourceState& changed = next.sources[size_t(source - state.sources.data())];
    changed.mode = *offered;
    // The desktop extent follows the chosen mode; the position is kept.
    changed.width = offered->width;
    changed.height = offered->height;
    return next;
}

std::optional<DisplayState> planPaths(const DisplayState& state, const std::vector<DisplayPath>& paths)
{
    std::vector<std::wstring> claimedOutputs;
    // Inactive paths are ignored. Each active path's output must exist, must be able to take that
    // source, and may appear only once.
    for (const DisplayPath& path : paths) {
        if (!path.active)
            continue;
        const OutputState* output = state.findOutput(path.output);
        if (!output || !contains(output->sources, path.source) || contains(claimedOutputs, path.output))
            return std::nullopt;
        claimedOutputs.push_back(path.output);
    }
    // Gives the outputs this source drives after the change, in the order of state.outputs.
    const auto activeOn = [&](const SourceState& source) {
        std::vector<std::wstring> outputs;
        for (const OutputState& output : state.outputs) {
            for (const DisplayPath& path : paths) {
                if (path.active && path.source == source.name && path.output == output.name)
                    outputs.push_back(output.name);
            }
        }
        return outputs;
    };

    DisplayState next = state;
    std::vector<size_t> newlyLit;
    std::vector<SourceState> placed;
    for (size_t i = 0; i < next.sources.size(); ++i) {
        SourceState& source = next.sources[i];
        std::vector<std::wstring> outputs = activeOn(source);
        const bool keepsOne = std::any_of(outputs.begin(), outputs.end(),
                                          [&](const std::wstring& o) { return contains(source.outputs, o); });
        // A source with no active path is reset to off with a zero mode, place and extent. A
        // source that still drives any of its old outputs keeps its mode and place. Every other
        // lit source is placed in the second pass.
        if (outputs.empty())
            source = SourceState{source.name, source.adapter, {}, {}, 0, 0, 0, 0};
        else if (keepsOne)
            placed.push_back(source);
        else
            newlyLit.push_back(i);
        source.outputs = std::move(outputs);
    }
    for (const size_t i : newlyLit) {
        SourceState& source = next.sources[i];
        // Newly lit sources are handled in source order, after all kept sources are in placed.
        // Each one joins placed, so later ones avoid its spot. The first output was checked in
        // validation, so output is never null here.
        const std::wstring& first = source.outputs.front();
        // The old source of the first output, from the state before the change, gives both the
        // mode and the preferred place.
        const SourceState* oldSource = state.sourceOf(first);
        const OutputState* output = state.findOutput(first);
        if (oldSource)
            source.mode = oldSource->mode;
        else if (!output->modes.empty())
            source.mode = output->modes.front();
        else
            return std::nullopt;
        source.width = source.mode.width;
        source.height = source.mode.height;
        const Placement place = placeNewSource(placed, oldSource);
        source.x = place.x;
        source.y = place.y;
        placed.push_back(source);
    }
    // The primary output is cleared when no lit source drives it any more.
    if (!next.sourceOf(next.primaryOutput))
        next.primaryOutput.clear();
    return next;
}

template <typename Answer>
auto StateDisplaySystem::answer(const std::string& call, Answer answer)
{
    // The lock covers the call note, the read and the answer, so each query sees one consistent
    // state.
    std::lock_guard<std::mutex> lock(mutex_);
    noteCall(call);
    return answer(readState());
}

template <typename Plan>
bool StateDisplaySystem::change(const std::string& call, Plan plan)
{
    std::lock_guard<std::mutex> lock(mutex_);
    noteCall(call);
    const DisplayState state = readState();
    const std::optional<DisplayState> next = plan(state);
    // writeState gets the same state the plan read, and is skipped when the plan gives nullopt.
    return next && writeState(state, *next);
}

DisplayState StateDisplaySystem::quietState()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return readState();
}

std::vector<Adapter> StateDisplaySystem::adapters()
{
    return answer("adapters", [](const DisplayState& state) { return state.adapters; });
}

std::vector<Output> StateDisplaySystem::outputs()
{
    // An output without a monitor gets an empty monitor id; an output that is off gets an empty
    // source name.
    return answer("outputs", [](const DisplayState& state) {
        std::vector<Output> outputs;
        for (const OutputState& o : state.outputs) {
            const SourceState* source = state.sourceOf(o.name);
            outputs.push_back(Output{o.name, o.adapter, o.connector, o.monitor ? o.monitor->id : std::wstring(),
                                     source ? source->name : std::wstring()});
        }
        return outputs;
    });
}

std::vector<Monitor> StateDisplaySystem::monitors()
{
    return answer("monitors", [](const DisplayState& state) {
        std::vector<Monitor> monitors;
        for (const OutputState& o : state.outputs) {
            // Only outputs with a monitor are listed. Whether the output is lit comes from
            // sourceOf, and the monitor id is passed twice.
            if (o.monitor)
                monitors.push_back(Monitor{o.monitor->id, o.name, o.monitor->description, o.monitor->edid,
                                           state.sourceOf(o.name) != nullptr, true, o.monitor->path,
                                           o.monitor->id});
        }
        return monitors;
    });
}

std::vector<Screen> StateDisplaySystem::screens()
{
    return answer("screens", [](const DisplayState& state) {
        std::vector<Screen> screens;
        for (const OutputState& o : state.outputs) {
            // One screen per lit output. Outputs sharing a source each get a screen with the same
            // rectangle.
            if (const SourceState* s = state.sourceOf(o.name))
                screens.push_back(Screen{o.name, s->x, s->y, s->width, s->height, o.name == state.primaryOutput});
        }
        return screens;
    });
}

std::optional<DisplayMode> StateDisplaySystem::currentMode(const std::wstring& output)
{
    return answer(callText("currentMode", output), [&](const DisplayState& state) -> std::optional<DisplayMode> {
        if (const SourceState* source = state.sourceOf(output))
            return source->mode;
        return std::nullopt;
    });
}

std::vector<DisplayMode> StateDisplaySystem::modes(const std::wstring& output)
{
    return answer(callText("modes", output), [&](const DisplayState& state) {
        const OutputState* found = state.findOutput(output);
        return found ? found->modes : std::vector<DisplayMode>();
    });
}

std::vector<DisplayMode> StateDisplaySystem::rawModes(const std::wstring& output)
{
    return answer(callText("rawModes", output), [&](const DisplayState& state) {
        const OutputState* found = state.findOutput(output);
        return found ? found->rawModes : std::vector<DisplayMode>();
    });
}

bool StateDisplaySystem::setMode(const std::wstring& output, const DisplayMode& mode)
{
    // The call text adds the wanted mode, e.g. "setMode HDMI-1 1920x1080@60".
    return change(callText("setMode", output) + ' ' + formatMode(mode),
                  [&](const DisplayState& state) { return planModeChange(state, output, mode); });
}

std::vector<DisplayPath> StateDisplaySystem::paths()
{
    return answer("paths", [](const DisplayState& state) {
        std::vector<DisplayPath> paths;
        // One path per pair of an output and a source that can drive it, in output order. A path
        // is active when that source drives the output now.
        for (const OutputState& o : state.outputs) {
            for (const SourceState& s : state.sources) {
                if (contains(o.sources, s.name))
                    paths.push_back(DisplayPath{s.name, s.adapter, o.name,
                                                o.monitor ? o.monitor->id : std::wstring(), contains(s.outputs, o.name)});
            }
        }
        return paths;
    });
}

bool StateDisplaySystem::applyPaths(const std::vector<DisplayPath>& paths)
{
    std::string call = "applyPaths";
    // Only active paths appear in the call text, as source:output in UTF-8.
    for (const DisplayPath& path : paths) {
        if (path.active)
            call += ' ' + wide_to_utf8(path.source) + ':' + wide_to_utf8(path.output);
    }
    return change(call, [&](const DisplayState& state) { return planPaths(state, paths); });
}

} // namespace edid::platform
