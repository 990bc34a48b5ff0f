#pragma once
// The whole display configuration as one value, and a DisplaySystem that
// answers every query from it and turns mode and path changes into a new
// value for its implementation to apply. The simulation keeps such a value;
// the real system reads one from X and sysfs on every call.

#include "display_system.h"

#include <mutex>

namespace edid::platform {

struct MonitorState {
    std::wstring id;
    std::wstring description;
    std::vector<uint8_t> edid;
    std::wstring path; // where the system keeps its record
};

struct OutputState {
    std::wstring name;
    std::wstring adapter;
    Connector connector = Connector::unknown;
    std::optional<MonitorState> monitor;
    std::vector<DisplayMode> modes;
    std::vector<DisplayMode> rawModes;
    std::vector<std::wstring> sources; // the sources that can drive it
};

struct SourceState {
    std::wstring name;
    std::wstring adapter;
    std::vector<std::wstring> outputs; // empty: the source is off
    DisplayMode mode;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0; // desktop extent
    uint32_t height = 0;

    bool lit() const { return !outputs.empty(); }
};

struct DisplayState {
    std::vector<Adapter> adapters;
    std::vector<OutputState> outputs;
    std::vector<SourceState> sources;
    std::wstring primaryOutput;

    const OutputState* findOutput(const std::wstring& name) const;
    const SourceState* sourceOf(const std::wstring& output) const; // null when off
};

// The EDID monitor name (Latin-1), else the output's name.
std::wstring monitorDescription(const std::vector<uint8_t>& edid, const std::wstring& output);

// The state after switching the output's source to its offered mode of that
// size and nearest rate; nullopt when the output is off or has no such mode.
std::optional<DisplayState> planModeChange(const DisplayState& state, const std::wstring& output,
                                           const DisplayMode& mode);

// The state with exactly the active paths active. A source that keeps one
// of its outputs keeps its mode and place; a newly lit source takes its first
// output's current mode (else its first offered mode) and place, or, when a
// lit source already stands there, the place right of all lit sources.
// nullopt for an unknown path, an output on two sources, or an output
// without a mode.
std::optional<DisplayState> planPaths(const DisplayState& state, const std::vector<DisplayPath>& paths);

class StateDisplaySystem : public DisplaySystem {
public:
    std::vector<Adapter> adapters() override;
    std::vector<Output> outputs() override;
    std::vector<Monitor> monitors() override;
    std::vector<Screen> screens() override;
    std::optional<DisplayMode> currentMode(const std::wstring& output) override;
    std::vector<DisplayMode> modes(const std::wstring& output) override;
    std::vector<DisplayMode> rawModes(const std::wstring& output) override;
    bool setMode(const std::wstring& output, const DisplayMode& mode) override;
    std::vector<DisplayPath> paths() override;
    bool applyPaths(const std::vector<DisplayPath>& paths) override;

protected:
    // The state as one call would see it, without noting a call.
    DisplayState quietState();

    // Called with the system's mutex held, so one call sees one state.
    virtual DisplayState readState() = 0;
    // Applies `next`, read as `current` in the same call; false when refused.
    virtual bool writeState(const DisplayState& current, const DisplayState& next) = 0;
    virtual void noteCall(const std::string& call) { (void)call; }

private:
    // One state read, and the caller's answer from it, under the mutex.
    template <typename Answer>
    auto answer(const std::string& call, Answer answer);
    // One state read, planned into the next state and written, under the mutex.
    template <typename Plan>
    bool change(const std::string& call, Plan plan);

    std::mutex mutex_;
};

} // namespace edid::platform
