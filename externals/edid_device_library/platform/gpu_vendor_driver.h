#pragma once
// The detection library's view of the graphics vendors' driver interfaces:
// NVIDIA's display control, AMD's display library (ADL), the Intel driver's
// data blocks, and the monitors' connection data the system keeps (WMI).
// Each call answers the way the vendor's own interface answers: 0 is success
// for NVIDIA and ADL, a negative result is a failure for Intel and COM.
// Every call is thread-safe.

#include "display_system.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace edid::platform {

// NVIDIA status codes.
constexpr int32_t nvOk = 0;
constexpr int32_t nvError = -1;
constexpr int32_t nvLibraryNotFound = -2;
constexpr int32_t nvEndEnumeration = -7;
constexpr int32_t nvInvalidArgument = -5;
constexpr int32_t nvDeviceNotFound = -6;

// NVIDIA connector types.
enum NvConnectorType : uint32_t {
    nvConnectorVga = 1,
    nvConnectorHdmi = 4,
    nvConnectorDvi = 5,
    nvConnectorDisplayPort = 7,
};

struct NvColorData {
    uint8_t command = 0; // 1 get, 2 set
    uint8_t colorFormat = 0;
    uint8_t colorimetry = 0;
    uint8_t dynamicRange = 0; // 0 full range
    uint32_t bitsPerColor = 0;
    uint32_t selectionPolicy = 0;
};

// Sync polarities count 0 as positive.
struct NvTiming {
    uint16_t horizontalVisible = 0;
    uint16_t horizontalBorder = 0;
    uint16_t horizontalFrontPorch = 0;
    uint16_t horizontalSyncWidth = 0;
    uint16_t horizontalTotal = 0;
    uint8_t horizontalSyncPolarity = 0;
    uint16_t verticalVisible = 0;
    uint16_t verticalBorder = 0;
    uint16_t verticalFrontPorch = 0;
    uint16_t verticalSyncWidth = 0;
    uint16_t verticalTotal = 0;
    uint8_t verticalSyncPolarity = 0;
    uint16_t interlaced = 0;
    uint32_t pixelClock = 0; // in 10 kHz
    // The timing's extension.
    uint16_t flag = 0;
    uint16_t refreshRate = 0;
    uint32_t refreshRateTimes1000 = 0;
    uint32_t aspect = 0;
    uint16_t pixelRepetition = 0;
    uint32_t status = 0;
    std::array<char, 40> name{};
};

struct NvCustomDisplay {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t colorFormat = 0;
    std::array<float, 4> sourcePartition{};
    float xRatio = 0;
    float yRatio = 0;
    NvTiming timing;
    bool hardwareModeSetOnly = false;
};

struct NvViewport {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
constexpr size_t nvMaximumViewports = 64;
constexpr size_t nvMaximumGpus = 64;

struct NvGpuDisplayId {
    uint32_t connectorType = 0;
    uint32_t displayId = 0;
    uint32_t flags = 0;
};

using NvGpu = uint64_t;     // a physical GPU's handle; 0 is none
using NvDisplay = uint64_t; // a display's handle; 0 is none

// ADL connector types.
enum AdlConnectorType : int32_t {
    adlConnectorVga = 1,
    adlConnectorDviD = 2,
    adlConnectorDviI = 3,
    adlConnectorHdmiTypeA = 10,
    adlConnectorHdmiTypeB = 11,
    adlConnectorDisplayPort = 15,
};

// Bits of AdlDisplayInfo::infoValue, and ADL's pixel formats.
constexpr int32_t adlDisplayConnected = 0x1;
constexpr int32_t adlDisplayMapped = 0x2;
constexpr int32_t adlPixelFormatRgbFullRange = 0x1;
constexpr int32_t adlPixelFormatRgbLimitedRange = 0x2;

using AdlContext = uint64_t; // 0 is none

struct AdlAdapterInfo {
    int32_t adapterIndex = 0;
    std::string displayName; // the GDI name of the adapter output
};

struct AdlDisplayInfo {
    int32_t logicalDisplayIndex = -1;
    int32_t logicalAdapterIndex = -1;
    int32_t controllerIndex = 0;
    std::string displayName;      // the monitor's name
    std::string manufacturerName;
    int32_t displayType = 0;
    int32_t outputType = 0;
    int32_t connectorType = 0;
    int32_t infoMask = 0;
    int32_t infoValue = 0;
};

// The Intel driver's data blocks, laid out in 32-bit words. The display list
// is a header and its entries; the header holds the request (1 for the list's
// size, 0 for the whole list), a value that the whole list's request repeats
// from the size answer, and the number of entries.
enum class IntelBlock { displayList, colorSetting };

constexpr size_t intelListHeaderWords = 4;
constexpr size_t intelListRequest = 1;
constexpr size_t intelListToken = 2;
constexpr size_t intelListCount = 3;
constexpr uint32_t intelSizeRequest = 1;
constexpr uint32_t intelFullRequest = 0;

// An entry: the display id, its width and height, and its desktop placement
// in words 8 to 11 (8 the left, 10 the top edge).
constexpr size_t intelEntryWords = 17;
constexpr size_t intelEntryDisplayId = 0;
constexpr size_t intelEntryWidth = 1;
constexpr size_t intelEntryHeight = 2;
constexpr size_t intelEntryLeft = 8;
constexpr size_t intelEntryTop = 10;
constexpr size_t intelEntryPlacementEnd = 12;

// The colour record: the display id asked about and its colour setting.
constexpr size_t intelColorWords = 20;
constexpr size_t intelColorDisplayId = 7;
constexpr size_t intelColorValue = 16;

// HRESULTs.
constexpr int32_t comOk = 0;
constexpr int32_t comClassNotRegistered = int32_t(0x80040154);
constexpr int32_t comFail = int32_t(0x80004005);

// The Intel driver's interface; released when destroyed. A call succeeds when
// it returns a non-negative result and sets `error` to 0. The block is read
// and written in place; a call never writes beyond its size.
class IntelDriverInterface {
public:
    virtual ~IntelDriverInterface() = default;
    virtual int32_t getData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error) = 0;
    virtual int32_t setData(IntelBlock block, std::vector<uint32_t>& data, uint32_t& error) = 0;
};

// One monitor's connection data as the system keeps it.
struct WmiMonitorConnection {
    std::wstring instanceName;
    std::optional<uint32_t> videoOutputTechnology;
};

// Video output technologies of the connection data.
enum VideoOutputTechnology : uint32_t {
    videoOutputVga = 0,
    videoOutputDvi = 4,
    videoOutputHdmi = 5,
    videoOutputDisplayPort = 10,
};

class GpuVendorDriver {
public:
    virtual ~GpuVendorDriver() = default;

    // NVIDIA. Displays and GPUs are addressed as the driver names them.
    virtual int32_t nvInitialize() = 0;
    virtual int32_t nvDisplayIdByName(const std::string& displayName, uint32_t& displayId) = 0;
    virtual int32_t nvColorControl(uint32_t displayId, NvColorData& data) = 0;
    virtual int32_t nvEnumCustomDisplay(uint32_t displayId, uint32_t index, NvCustomDisplay& display) = 0;
    virtual int32_t nvTryCustomDisplay(uint32_t displayId, const NvCustomDisplay& display) = 0;
    virtual int32_t nvSaveCustomDisplay(uint32_t displayId, bool thisOutputOnly, bool thisMonitorOnly) = 0;
    // At most nvMaximumGpus.
    virtual int32_t nvEnumPhysicalGpus(std::vector<NvGpu>& gpus) = 0;
    virtual int32_t nvQuadroStatus(NvGpu gpu, uint32_t& status) = 0;
    virtual int32_t nvAssociatedDisplay(const std::string& displayName, NvDisplay& display) = 0;
    virtual int32_t nvMosaicViewports(uint32_t displayId, uint32_t sourceWidth, uint32_t sourceHeight,
                                      std::array<NvViewport, nvMaximumViewports>& viewports,
                                      uint8_t& bezelCorrected) = 0;
    virtual int32_t nvPhysicalGpusFromDisplay(NvDisplay display, std::vector<NvGpu>& gpus) = 0;
    // Without `ids` only `count` is answered; with them at most `count`
    // records are filled and `count` becomes the number filled.
    virtual int32_t nvConnectedDisplayIds(NvGpu gpu, NvGpuDisplayId* ids, uint32_t& count, uint32_t flags) = 0;

    // ADL: the library's module and entry points, then its calls.
    virtual bool adlLoadModule(const std::string& name) = 0;
    virtual bool adlHasEntryPoint(const std::string& name) = 0;
    virtual void adlFreeModule() = 0;
    virtual int32_t adlCreate(int32_t enumerateConnectedAdapters, int32_t threadingModel, AdlContext& context) = 0;
    virtual int32_t adlDestroy(AdlContext context) = 0;
    virtual int32_t adlAdapterCount(AdlContext context, int32_t& count) = 0;
    virtual int32_t adlAdapterInfo(AdlContext context, std::vector<AdlAdapterInfo>& adapters) = 0;
    virtual int32_t adlDisplayInfo(AdlContext context, int32_t adapterIndex, std::vector<AdlDisplayInfo>& displays,
                                   int32_t forceDetect) = 0;
    virtual int32_t adlGetPixelFormat(AdlContext context, int32_t adapterIndex, int32_t displayIndex,
                                      int32_t& format) = 0;
    virtual int32_t adlSetPixelFormat(AdlContext context, int32_t adapterIndex, int32_t displayIndex,
                                      int32_t format) = 0;

    // COM for the calling thread, the Intel interface and the connection data.
    virtual int32_t comInitialize() = 0;
    virtual void comUninitialize() = 0;
    // Null with a failure result when the interface cannot be had.
    virtual std::unique_ptr<IntelDriverInterface> intelCreate(int32_t& result) = 0;
    // nullopt when the query cannot be run.
    virtual std::optional<std::vector<WmiMonitorConnection>> wmiMonitorConnections() = 0;
};

uint32_t nvConnectorTypeOf(Connector connector);
int32_t adlConnectorTypeOf(Connector connector);
std::optional<uint32_t> videoOutputTechnologyOf(Connector connector);

// "DISPLAY\QVR8132\<monitor id>_0": the monitor's instance in the connection data.
std::wstring monitorInstanceName(const Monitor& monitor);

} // namespace edid::platform
