#pragma once
// A simulated machine installed as the process's displays and vendor drivers
// (with a fake clock) for one test.

#include "fake_clock.h"
#include "platform/active_display_system.h"
#include "platform/simulated_gpu_vendor_driver.h"
#include "sim_fixture.h"

#include <memory>
#include <string>

class SimMachine : public SimFolder {
protected:
    void SetUp() override
    {
        SimFolder::SetUp();
        edid::platform::setActiveClock(clock);
    }
    void TearDown() override
    {
        edid::platform::setActiveDisplaySystem(nullptr);
        edid::platform::setActiveClock(nullptr);
        SimFolder::TearDown();
    }

    // Installs the described machine; its vendor drivers follow.
    std::shared_ptr<edid::platform::SimulatedDisplaySystem> install(const std::string& description)
    {
        displays = std::make_shared<edid::platform::SimulatedDisplaySystem>(parse(description));
        EXPECT_EQ(displays->error(), "");
        edid::platform::setActiveDisplaySystem(displays);
        drivers = std::dynamic_pointer_cast<edid::platform::SimulatedGpuVendorDriver>(
            edid::platform::activeGpuVendorDriver());
        return displays;
    }

    // The calls logged since the last look, those starting with `prefix` only.
    std::vector<std::string> calls(const std::string& prefix = "")
    {
        std::vector<std::string> matching;
        for (const std::string& call : displays->callLog()->entries()) {
            if (call.compare(0, prefix.size(), prefix) == 0)
                matching.push_back(call);
        }
        displays->callLog()->clear();
        return matching;
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<edid::platform::SimulatedDisplaySystem> displays;
    std::shared_ptr<edid::platform::SimulatedGpuVendorDriver> drivers;
};
