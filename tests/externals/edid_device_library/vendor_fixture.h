#pragma once
// A simulated machine whose monitors were detected (every one of them) before
// the test asks the vendor drivers about them; the call log starts empty.

#include "device_detection.h"
#include "sim_machine.h"

class VendorMachine : public SimMachine {
protected:
    void TearDown() override
    {
        DeviceDetectionRelease(&handle, 1);
        SimMachine::TearDown();
    }

    DeviceList& detect(const std::string& description)
    {
        DeviceDetectionRelease(&handle, 0);
        install(description);
        EXPECT_EQ(DeviceDetectionStart(&handle, 0, 1), 1);
        calls();
        return *handle.devices;
    }

    DetectedDevice& device(size_t index) { return *handle.devices->at(index); }

    DeviceDetectionHandle handle{};
};
