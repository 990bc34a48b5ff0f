#include "gpu_vendor_driver.h"

#include "edid.h"
#include "latin1.h"

namespace edid::platform {

uint32_t nvConnectorTypeOf(Connector connector)
{
    switch (connector) {
    case Connector::vga:
        return nvConnectorVga;
    case Connector::dvi:
        return nvConnectorDvi;
    case Connector::hdmi:
        return nvConnectorHdmi;
    case Connector::displayPort:
        return nvConnectorDisplayPort;
    case Connector::unknown:
        break;
    }
    return 0;
}

int32_t adlConnectorTypeOf(Connector connector)
{
    switch (connector) {
    case Connector::vga:
        return adlConnectorVga;
    case Connector::dvi:
        return adlConnectorDviD;
    case Connector::hdmi:
        return adlConnectorHdmiTypeA;
    case Connector::displayPort:
        return adlConnectorDisplayPort;
    case Connector::unknown:
        break;
    }
    return 0;
}

std::optional<uint32_t> videoOutputTechnologyOf(Connector connector)
{
    switch (connector) {
    case Connector::vga:
        return videoOutputVga;
    case Connector::dvi:
        return videoOutputDvi;
    case Connector::hdmi:
        return videoOutputHdmi;
    case Connector::displayPort:
        return videoOutputDisplayPort;
    case Connector::unknown:
        break;
    }
    return std::nullopt;
}

std::wstring monitorInstanceName(const Monitor& monitor)
{
    std::wstring hardwareId = L"Default_Monitor";
    if (monitor.edid.size() >= EdidBlockSize)
        hardwareId = latin1_to_wide(EdidGetHardwareId(monitor.edid.data()));
    return L"DISPLAY\\" + hardwareId + L"\\" + monitor.id + L"_0";
}

} // namespace edid::platform
