/*
 * Maps the library's connector kinds to the codes each vendor interface uses, through one table
 * searched by connector kind, and builds a monitor's instance name in the connection data. A kind
 * with no row, such as Connector::unknown, gives 0 for NVIDIA and ADL and nullopt for the output
 * technology.
 */
#include "gpu_vendor_driver.h"

#include "edid.h"
#include "latin1.h"

namespace edid::platform {

namespace {

// What each vendor calls a connector kind.
struct ConnectorCodes {
    Connector connector;
    uint32_t nvidia;
    int32_t adl;
    uint32_t videoOutputTechnology;
};

const ConnectorCodes connectorCodes[] = {
    {Connector::vga, nvConnectorVga, adlConnectorVga, videoOutputVga},
    {Connector::dvi, nvConnectorDvi, adlConnectorDviD, videoOutputDvi},
    {Connector::hdmi, nvConnectorHdmi, adlConnectorHdmiTypeA, videoOutputHdmi},
    {Connector::displayPort, nvConnectorDisplayPort, adlConnectorDisplayPort, videoOutputDisplayPort},
};

const ConnectorCodes* codesOf(Connector connector)
{
    // Linear search that returns the first row whose kind matches; with four rows the cost is
    // negligible.
    for (const ConnectorCodes& codes : connectorCodes) {
        if (codes.connector == connector)
            return &codes;
    }
    return nullptr;
}

} // namespace

uint32_t nvConnectorTypeOf(Connector connector)
{
    const ConnectorCodes* codes = codesOf(connector);
    return codes ? codes->nvidia : 0;
}

int32_t adlConnectorTypeOf(Connector connector)
{
    const ConnectorCodes* codes = codesOf(connector);
    return codes ? codes->adl : 0;
}

std::optional<uint32_t> videoOutputTechnologyOf(Connector connector)
{
    const ConnectorCodes* codes = codesOf(connector);
    return codes ? std::optional<uint32_t>(codes->videoOutputTechnology) : std::nullopt;
}

std::wstring monitorInstanceName(const Monitor& monitor)
{
    std::wstring hardwareId = L"Default_Monitor";
    // An EDID shorter than one block falls back to "Default_Monitor", so a name is still formed:
    // an empty EDID on monitor M1 gives DISPLAY\Default_Monitor\M1_0.
    if (monitor.edid.size() >= EdidBlockSize)
        hardwareId = latin1_to_wide(EdidGetHardwareId(monitor.edid.data()));
    return L"DISPLAY\\" + hardwareId + L"\\" + monitor.id + L"_0";
}

} // namespace edid::platform
