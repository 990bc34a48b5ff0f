#pragma once
// Displays described by a simulated display description instead of the
// machine's: the description's state, changed by mode and path changes, its
// injected faults, and a log of every call. The process logs once that a
// simulation is in use; a description that cannot be read is logged with its
// file and line and leaves the simulation without adapters and monitors.

#include "call_log.h"
#include "display_state.h"
#include "sim_description.h"
#include "sim_faults.h"

#include <memory>

namespace edid::platform {

class SimulatedDisplaySystem : public StateDisplaySystem {
public:
    explicit SimulatedDisplaySystem(const SimLoad& load);

    static std::shared_ptr<SimulatedDisplaySystem> fromFile(const std::filesystem::path& file);

    const std::string& error() const { return error_; }
    // The line that says why the description was not read; empty when it was.
    std::string problem() const;
    std::shared_ptr<CallLog> callLog() const { return log_; }

    // What the simulated vendor drivers of the same machine answer from.
    DisplayState state() { return quietState(); }
    const SimVendorDescription& vendorDescription() const { return vendor_; }
    std::shared_ptr<SimFaults> faults() const { return faults_; }

    std::vector<Output> outputs() override;
    std::vector<Monitor> monitors() override;
    std::optional<DisplayMode> currentMode(const std::wstring& output) override;
    std::vector<DisplayPath> paths() override;

protected:
    DisplayState readState() override;
    bool writeState(const DisplayState& current, const DisplayState& next) override;
    void noteCall(const std::string& call) override;

private:
    std::string error_;
    SimVendorDescription vendor_;
    std::shared_ptr<SimFaults> faults_;
    DisplayState state_;      // guarded by the base's mutex
    std::string changingCall_; // likewise: the call that writes the state
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
};

} // namespace edid::platform
