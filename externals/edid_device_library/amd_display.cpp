/*
 * Loads the ADL library through the vendor driver, checks that all of its entry points exist and
 * creates a context, then routes each query through that check. findDisplay ties a detected device
 * to an ADL display by output name and EDID monitor name. The colour-format function reads or sets
 * that display's pixel format. The library record lives in the shared vendor session, and the
 * public device functions hold its mutex around every use; AdlLoad must succeed before the other
 * calls have a context to pass.
 */
#include "amd_display.h"

#include "latin1.h"

using namespace edid::platform;

namespace {

// Tried in this order; the first one that loads is used.
const char* const libraryNames[] = {"atiadlxx.dll", "atiadlxy.dll"};

enum AdlEntryPoint : size_t {
    mainControlCreate,
    mainControlRefresh,
    mainControlDestroy,
    adapterNumberOfAdapters,
    adapterInfo,
    displayInfo,
    displayPosition,
    displaySize,
    displayPixelFormatGet,
    displayPixelFormatSet,
    customizedModeListNum,
    customizedModeList,
    customizedModeAdd,
    customizedModeValidate,
    modeTimingOverrideGet,
    modeTimingOverrideSet,
};

// Indexed by AdlEntryPoint, so both lists must keep the same order.
const char* const entryPointNames[AdlEntryPointCount] = {
    "ADL2_Main_ControlX2_Create",
    "ADL2_Main_Control_Refresh",
    "ADL2_Main_Control_Destroy",
    "ADL2_Adapter_NumberOfAdapters_Get",
    "ADL2_Adapter_AdapterInfoX2_Get",
    "ADL2_Display_DisplayInfo_Get",
    "ADL2_Display_Position_Get",
    "ADL2_Display_Size_Get",
    "ADL2_Display_PixelFormat_Get",
    "ADL2_Display_PixelFormat_Set",
    "ADL2_Display_CustomizedModeListNum_Get",
    "ADL2_Display_CustomizedModeList_Get",
    "ADL2_Display_CustomizedMode_Add",
    "ADL2_Display_CustomizedMode_Validate",
    "ADL2_Display_ModeTimingOverride_Get",
    "ADL2_Display_ModeTimingOverride_Set",
};

constexpr int32_t missingEntryPoint = -1;
constexpr int32_t enumerateConnectedAdapters = 1;
constexpr int32_t threadingModel = 1;

// The context is stored only on success, so AdlLoad returns at once on the next call, while a
// failed create is tried again.
int32_t create(AdlLibrary& library)
{
    AdlContext context = 0;
    const int32_t result = library.driver->adlCreate(enumerateConnectedAdapters, threadingModel, context);
    if (result == 0)
        library.context = context;
    return result;
}

// The call's result when its entry point was resolved, else -1.
template <typename Call>
int32_t through(const AdlLibrary& library, AdlEntryPoint entryPoint, Call call)
{
    return library.entryPoints[entryPoint] ? call(*library.driver) : missingEntryPoint;
}

bool findDisplay(AdlLibrary& library, const DetectedDevice& device, AdlDisplayInfo& found)
{
    int32_t count = 0;
    std::vector<AdlAdapterInfo> adapters;
    // Loading first gives the later queries a context; any failure here reports no display.
    if (AdlLoad(library) != 0 || AdlGetAdapterCount(library, count) != 0 || AdlGetAdapterInfo(library, adapters) != 0)
        return false;
    // The wide output name is narrowed to compare with ADL's narrow adapter names.
    const std::string output = wide_to_latin1_low_bytes(device.gpuName);
    for (const AdlAdapterInfo& adapter : adapters) {
        if (adapter.displayName != output)
            continue;
        std::vector<AdlDisplayInfo> displays;
        // Only the first adapter with the output's name is searched; when its displays hold no
        // match, the search ends false.
        if (AdlGetDisplayInfo(library, adapter.adapterIndex, displays, 0) != 0)
            return false;
        std::string monitorName;
        EdidGetMonitorName(device.edid, monitorName);
        // Both bits must be set, not just one of them.
        constexpr int32_t connectedAndMapped = adlDisplayConnected | adlDisplayMapped;
        for (const AdlDisplayInfo& display : displays) {
            if (display.logicalDisplayIndex >= 0 && display.logicalAdapterIndex == adapter.adapterIndex &&
                (display.infoValue & connectedAndMapped) == connectedAndMapped && display.displayName == monitorName) {
                found = display;
                return true;
            }
        }
        return false;
    }
    return false;
}

} // namespace

int32_t AdlLoad(AdlLibrary& library)
{
    if (library.context)
        return 0;
    // Once a failure is marked it stays, and nothing is loaded again.
    if (library.failed || !library.driver)
        return -1;
    // Module and entry points are already in place from an earlier call whose context creation
    // failed, so only creation is retried.
    if (library.moduleLoaded)
        return create(library);
    for (const char* name : libraryNames) {
        library.moduleLoaded = library.driver->adlLoadModule(name);
        if (library.moduleLoaded)
            break;
    }
    if (!library.moduleLoaded) {
        library.failed = true;
        return -1;
    }
    // Every entry point is required; a single missing one unloads the module and marks the library
    // failed.
    for (size_t i = 0; i < AdlEntryPointCount; ++i) {
        library.entryPoints[i] = library.driver->adlHasEntryPoint(entryPointNames[i]);
        if (!library.entryPoints[i]) {
            library.failed = true;
            library.unload();
            return -1;
        }
    }
    return create(library);
}

int32_t AdlGetAdapterCount(AdlLibrary& library, int32_t& count)
{
    return through(library, adapterNumberOfAdapters,
                   [&](GpuVendorDriver& driver) { return driver.adlAdapterCount(library.context, count); });
}

int32_t AdlGetAdapterInfo(AdlLibrary& library, std::vector<AdlAdapterInfo>& adapters)
{
    return through(library, adapterInfo,
                   [&](GpuVendorDriver& driver) { return driver.adlAdapterInfo(library.context, adapters); });
}

int32_t AdlGetDisplayInfo(AdlLibrary& library, int32_t adapterIndex, std::vector<AdlDisplayInfo>& displays,
                          int32_t forceDetect)
{
    return through(library, displayInfo, [&](GpuVendorDriver& driver) {
        return driver.adlDisplayInfo(library.context, adapterIndex, displays, forceDetect);
    });
}

int32_t AdlGetPixelFormat(AdlLibrary& library, int32_t adapterIndex, int32_t displayIndex, int32_t& format)
{
    return through(library, displayPixelFormatGet, [&](GpuVendorDriver& driver) {
        return driver.adlGetPixelFormat(library.context, adapterIndex, displayIndex, format);
    });
}

int32_t AdlSetPixelFormat(AdlLibrary& library, int32_t adapterIndex, int32_t displayIndex, int32_t format)
{
    return through(library, displayPixelFormatSet, [&](GpuVendorDriver& driver) {
        return driver.adlSetPixelFormat(library.context, adapterIndex, displayIndex, format);
    });
}

bool DeviceFindAdlDisplay(DetectedDevice* device, AdlDisplayInfo& display)
{
    if (!device)
        return false;
    // The session is held before the lock is taken, so it outlives the lock and its mutex.
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->adlMutex);
    return findDisplay(session->adl, *device, display);
}

int32_t DeviceColorFormatAmd(DetectedDevice* device, bool query)
{
    if (!device)
        return 0;
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->adlMutex);
    AdlDisplayInfo display;
    if (!findDisplay(session->adl, *device, display))
        return 0;
    // Setting asks for RGB full range and reports 2 only when ADL accepts it.
    if (!query)
        return AdlSetPixelFormat(session->adl, display.logicalAdapterIndex, display.logicalDisplayIndex,
                                 adlPixelFormatRgbFullRange) == 0
                   ? 2
                   : 0;
    int32_t format = 0;
    if (AdlGetPixelFormat(session->adl, display.logicalAdapterIndex, display.logicalDisplayIndex, format) != 0)
        return 0;
    // Any format with the full-range bit counts as required: that bit alone gives 2, zero gives 1.
    return (format & adlPixelFormatRgbFullRange) ? 2 : 1;
}

uint16_t AdlConnectionClass(int32_t connectorType)
{
    // DVI-D and DVI-I share the DVI class, and HDMI types A and B share the HDMI class.
    switch (connectorType) {
    case adlConnectorVga:
        return DeviceFlagVga;
    case adlConnectorDviD:
    case adlConnectorDviI:
        return DeviceFlagDvi;
    case adlConnectorHdmiTypeA:
    case adlConnectorHdmiTypeB:
        return DeviceFlagHdmi;
    case adlConnectorDisplayPort:
        return DeviceFlagDisplayPort;
    }
    return 0;
}
