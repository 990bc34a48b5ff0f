/*
 * Serves a display system from an in-memory state loaded from a simulation description, applying
 * the description's faults on top of the answers StateDisplaySystem gives. The base class reads
 * and writes the state through readState and writeState. writeState refuses a change when a
 * "set-mode" or "apply-paths" fault matches the call most recently passed to noteCall, so noteCall
 * must come before the write it names. Every noted call goes to the shared CallLog that the
 * simulated vendor drivers also write to.
 */
#include "simulated_display_system.h"

#include "process/support/log.h"

#include <atomic>

namespace edid::platform {
namespace {

void announceOnce(const std::string& origin)
{
    // exchange on a static atomic makes the announcement happen once per process, across every
    // instance and thread. Only the first instance's origin is logged.
    static std::atomic<bool> announced{false};
    if (!announced.exchange(true))
        log_entry(log_level::information).append(L"Simulated displays in use: ").append(origin);
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

SimulatedDisplaySystem::SimulatedDisplaySystem(const SimLoad& load)
    : error_(load.error)
    , vendor_(load.description.vendor)
    , faults_(std::make_shared<SimFaults>(load.description.faults))
    , state_(load.description.displays)
{
    announceOnce(load.origin);
    // A load error is logged once here. The simulation still runs on the loaded description.
    if (!error_.empty())
        log_entry(log_level::error).append(problem());
}

std::string SimulatedDisplaySystem::problem() const
{
    return error_.empty() ? std::string() : "Simulated displays: " + error_;
}

std::shared_ptr<SimulatedDisplaySystem> SimulatedDisplaySystem::fromFile(const std::filesystem::path& file)
{
    return std::make_shared<SimulatedDisplaySystem>(readSimDescription(file));
}

std::vector<Output> SimulatedDisplaySystem::outputs()
{
    std::vector<Output> outputs = StateDisplaySystem::outputs();
    for (Output& output : outputs) {
        // The "unlisted" fault, keyed by monitor id, removes the monitor only from this output's
        // answer.
        if (!output.monitor.empty() && faults_->fails("unlisted", output.monitor))
            output.monitor.clear();
    }
    return outputs;
}

std::vector<Monitor> SimulatedDisplaySystem::monitors()
{
    std::vector<Monitor> monitors = StateDisplaySystem::monitors();
    for (Monitor& m : monitors) {
        if (faults_->fails("registry", m.id))
            m.recordReadable = false;
        if (faults_->fails("path", m.id))
            m.path.clear();
        // Because "parent" is applied after "path", it wins when both faults are set: the path
        // becomes the monitor id rather than empty.
        if (faults_->fails("parent", m.id))
            m.path = m.id;
        if (faults_->fails("driver", m.id))
            m.driverKey.clear();
        if (faults_->fails("edid", m.id))
            m.edid.clear();
    }
    return monitors;
}

std::optional<DisplayMode> SimulatedDisplaySystem::currentMode(const std::wstring& output)
{
    std::optional<DisplayMode> mode = StateDisplaySystem::currentMode(output);
    const DisplayState state = quietState();
    const OutputState* found = state.findOutput(output);
    // A mode is dropped only when the base returned one and the output has a monitor whose id the
    // "current-mode" fault names.
    if (mode && found && found->monitor && faults_->fails("current-mode", found->monitor->id))
        mode.reset();
    return mode;
}

std::vector<DisplayPath> SimulatedDisplaySystem::paths()
{
    std::vector<DisplayPath> paths = StateDisplaySystem::paths();
    if (faults_->fails("paths"))
        paths.clear();
    return paths;
}

DisplayState SimulatedDisplaySystem::readState()
{
    return state_;
}

bool SimulatedDisplaySystem::writeState(const DisplayState&, const DisplayState& next)
{
    // changingCall_ is matched by prefix, so a noted call that carries arguments after its name
    // still matches.
    if ((startsWith(changingCall_, "setMode") && faults_->fails("set-mode")) ||
        (startsWith(changingCall_, "applyPaths") && faults_->fails("apply-paths")))
        return false;
    // On success the whole stored state becomes next. The current state passed in is not
    // consulted.
    state_ = next;
    return true;
}

void SimulatedDisplaySystem::noteCall(const std::string& call)
{
    changingCall_ = call;
    log_->add(call);
}

} // namespace edid::platform
