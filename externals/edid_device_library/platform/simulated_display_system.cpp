#include "simulated_display_system.h"

#include "log.h"

#include <atomic>

namespace edid::platform {
namespace {

void announceOnce(const std::string& origin)
{
    static std::atomic<bool> announced{false};
    if (!announced.exchange(true))
        log_entry(log_level::information).append(L"Simulated displays in use: ").append(origin);
}

} // namespace

SimulatedDisplaySystem::SimulatedDisplaySystem(const SimLoad& load)
    : error_(load.error)
    , state_(load.description.displays)
{
    announceOnce(load.origin);
    if (!error_.empty())
        log_entry(log_level::error).append(L"Simulated displays: ").append(error_);
}

std::shared_ptr<SimulatedDisplaySystem> SimulatedDisplaySystem::fromFile(const std::filesystem::path& file)
{
    return std::make_shared<SimulatedDisplaySystem>(readSimDescription(file));
}

DisplayState SimulatedDisplaySystem::readState()
{
    return state_;
}

bool SimulatedDisplaySystem::writeState(const DisplayState&, const DisplayState& next)
{
    state_ = next;
    return true;
}

void SimulatedDisplaySystem::noteCall(const std::string& call)
{
    log_->add(call);
}

} // namespace edid::platform
