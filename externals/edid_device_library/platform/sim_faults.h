#pragma once
// The faults a simulated description injects, shared by the simulated layers
// of one machine.

#include "sim_vendor_description.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace edid::platform {

class SimFaults {
public:
    explicit SimFaults(std::vector<SimFault> faults);

    // Whether `call` fails now, for `monitor` or for every monitor; a fault
    // given a number of times is used up by each use.
    bool fails(const std::string& call, const std::wstring& monitor = {});
    // The count a counting fault reports now; nullopt when it does not hold.
    std::optional<int64_t> count(const std::string& call);

private:
    SimFault* holding(const std::string& call, const std::wstring& monitor);

    std::mutex mutex_;
    std::vector<SimFault> faults_;
};

} // namespace edid::platform
