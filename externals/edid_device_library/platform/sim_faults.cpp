/*
 * Decides, under one mutex, whether an injected fault holds for a call: both queries take the
 * first matching fault that still holds and spend one of its uses when it was given a number of
 * times.
 */
#include "sim_faults.h"

namespace edid::platform {

SimFaults::SimFaults(std::vector<SimFault> faults)
    : faults_(std::move(faults))
{
}

SimFault* SimFaults::holding(const std::string& call, const std::wstring& monitor)
{
    for (SimFault& fault : faults_) {
        // A fault without a monitor matches every monitor, and one without times never runs out,
        // which value_or(1) keeps true.
        if (fault.call == call && (fault.monitor.empty() || fault.monitor == monitor) && fault.times.value_or(1) > 0)
            return &fault;
    }
    return nullptr;
}

bool SimFaults::fails(const std::string& call, const std::wstring& monitor)
{
    std::lock_guard<std::mutex> lock(mutex_);
    SimFault* fault = holding(call, monitor);
    if (fault && fault->times)
        --*fault->times;
    return fault != nullptr;
}

std::optional<int64_t> SimFaults::count(const std::string& call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    SimFault* fault = holding(call, {});
    if (!fault)
        return std::nullopt;
    if (fault->times)
        --*fault->times;
    return fault->count;
}

} // namespace edid::platform
