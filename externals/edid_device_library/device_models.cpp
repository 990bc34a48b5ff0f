/*
 * Recognises the maker's models from an EDID and supplies each model's fixed parameters.
 * identify() reads the manufacturer id, product code and monitor name once, then walks the
 * identification table in order. The first row whose id matches, one of whose product codes
 * matches, and one of whose name tests holds, gives the model. DeviceIdentify then fills the pixel
 * pitch, modes and display name from the parameter table, found by model with a linear search. The
 * serial rule and serial text come from the same table.
 */
#include "device_models.h"

#include "latin1.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

enum class NameRule { equals, beginsWith };

struct NameTest {
    NameRule rule;
    std::string_view text;
};

// Several rows share an id and a product code, such as Tarvo and Tarvo2 with 0x8132, or the two
// JDC rows with 0x0001; only the names then choose the model. One model may have several rows, as
// Solv2 does for QVR and QVE.
struct IdentificationRow {
    uint32_t model;
    std::string_view manufacturerId;
    std::initializer_list<uint16_t> productCodes;
    std::initializer_list<NameTest> names;
};

constexpr NameRule eq = NameRule::equals;
constexpr NameRule begins = NameRule::beginsWith;

// Tested in order; the first row whose id, product code and a name test hold wins.
const IdentificationRow identificationRows[] = {
    {DeviceModelTarvo, "QVR", {0x8132, 0x8465}, {{eq, "QUORVEL-Tarvo"}, {eq, "QV TARVO-1"}}},
    {DeviceModelTarvo2, "QVR", {0x8132, 0x8465}, {{begins, "TARVO2 "}, {eq, "QUORVEL1080P"}, {eq, "QV TARVO-2"}}},
    {DeviceModelTarvo21, "QVR", {0x8132}, {{eq, "QV TARVO-2.1"}}},
    {DeviceModelMirk, "QVR", {0x0001}, {{begins, "MIRK2 "}, {eq, "QUORVEL MIRK"}}},
    {DeviceModelMirk3, "QVR", {0x2763}, {{begins, "MIRK3 "}, {begins, "MIRK-3"}}},
    {DeviceModelMtS1080, "QVR", {0x4817}, {{eq, "QUORVEL1080"}}},
    {DeviceModelMtS720, "QVR", {0x3306}, {{eq, "QUORVEL KQ480"}}},
    {DeviceModelRt5580, "QVR", {0x5580}, {{begins, "RT5580 "}, {eq, "RT5580"}}},
    {DeviceModelSolv3840, "JDC", {0x0001}, {{eq, "JDC_4K_TSW0"}}},
    {DeviceModelSolv4094, "JDC", {0x0001}, {{eq, "4094x2464x24"}}},
    {DeviceModelSolv2, "QVR", {0x9518}, {{begins, "SOLV2 "}, {begins, "QV SOLV-2"}, {eq, "SOLV-2"}}},
    {DeviceModelSolv2, "QVE", {0x9518}, {{eq, "Kintex 7 HDMI"}}},
    {DeviceModelKori, "QVR", {0x7310}, {{eq, "QV KORI"}, {eq, "QVO7310-Phase"}}},
    {DeviceModelVexa, "QVR", {0x1596}, {{begins, "VEXA-"}}},
};

// Adapter masks for the mode table: modes that work over DVI, HDMI and DisplayPort, or over HDMI
// and DisplayPort only.
constexpr uint8_t dviHdmiDp = DeviceModeDvi | DeviceModeHdmi | DeviceModeDisplayPort;
constexpr uint8_t hdmiDp = DeviceModeHdmi | DeviceModeDisplayPort;

// Special values of serialQuotient: anySerial keeps every positive serial, and noSerial keeps
// none.
constexpr int32_t anySerial = -1;
constexpr int32_t noSerial = 0;

struct ModelParameters {
    uint32_t model;
    float pixelSize;
    std::initializer_list<DeviceMode> modes;
    const wchar_t* displayName;
    int32_t serialQuotient; // the serial divided by 10000 that the model keeps
    const char* serialFormat;
};

const ModelParameters modelParameters[] = {
    {DeviceModelTarvo, 8.0e-6f, {{1920, 1080, 60, dviHdmiDp, 0}}, L"QUORVEL Tarvo SLM", 8241, "8241-%04i"},
    {DeviceModelTarvo2, 8.0e-6f, {{1920, 1080, 60, dviHdmiDp, 0}}, L"QUORVEL TARVO-2 SLM", anySerial,
     "9352 8241-%04i"},
    {DeviceModelTarvo21, 8.0e-6f, {{1920, 1080, 60, dviHdmiDp, 0}}, L"QUORVEL TARVO-2.1 SLM", anySerial,
     "9352-1 8241-%04i"},
    {DeviceModelMirk, 6.4e-6f, {{1920, 1080, 60, dviHdmiDp, 0}}, L"QUORVEL MIRK SLM", 2763, "2763-%04i"},
    {DeviceModelMirk3, 6.4e-6f, {{1920, 1080, 60, dviHdmiDp, 0}}, L"QUORVEL MIRK-3 SLM", 27633, "2763-3-%04i"},
    {DeviceModelMtS1080, 8.1e-6f, {{1920, 1080, 60, dviHdmiDp, DeviceModePreferred}, {1920, 1200, 58, dviHdmiDp, 0}},
     L"QUORVEL MT-S 1080 SLM", noSerial, nullptr},
    {DeviceModelMtS720, 20.0e-6f, {{1280, 768, 60, dviHdmiDp, 0}}, L"QUORVEL MT-S 720 SLM", noSerial, nullptr},
    {DeviceModelRt5580, 36.0e-6f, {{1024, 768, 60, dviHdmiDp, 0}}, L"QUORVEL RT5580 SLM", 5580, "5580-%04i"},
    {DeviceModelSolv3840, 3.74e-6f, {{3840, 2160, 30, hdmiDp, 0}}, L"QUORVEL SOLV SLM", noSerial, nullptr},
    {DeviceModelSolv4094, 3.74e-6f, {{4094, 2464, 24, hdmiDp, 0}}, L"QUORVEL SOLV SLM", noSerial, nullptr},
    {DeviceModelSolv2,
     3.74e-6f,
     {{3840, 2160, 60, hdmiDp, DeviceModePreferred},
      {4000, 2464, 60, hdmiDp, DeviceModeCustomTiming},
      {4160, 2464, 58, hdmiDp, DeviceModeCustomTiming}},
     L"QUORVEL SOLV-2 SLM",
     93742,
     "9374-2 %04i"},
    {DeviceModelKori, 4.5e-6f, {{1920, 1080, 60, dviHdmiDp, 0}}, L"QUORVEL KORI SLM", 7310, "7310-%04i"},
    // A serial text but no serial rule: its text is never produced.
    {DeviceModelVexa, 8.0e-6f, {{1920, 1200, 60, dviHdmiDp, 0}}, L"QUORVEL VEXA SLM", noSerial, "1596-%04i"},
};

// Each model listed has one parameter row. An unknown model, DeviceModelNone included, gives null,
// and the callers then leave the device untouched.
const ModelParameters* findModel(uint32_t model)
{
    for (const ModelParameters& parameters : modelParameters) {
        if (parameters.model == model)
            return &parameters;
    }
    return nullptr;
}

bool nameMatches(const NameTest& test, std::string_view name)
{
    if (test.rule == NameRule::equals)
        return name == test.text;
    // substr clamps to the name's length, so a name shorter than the prefix fails the test instead
    // of throwing. For example, "MIRK" tested against "MIRK2 " fails.
    return name.substr(0, test.text.size()) == test.text;
}

uint32_t identify(const uint8_t* edid)
{
    std::string manufacturerId;
    EdidGetManufacturerId(edid, manufacturerId);
    const uint16_t productCode = EdidGetProductCode(edid);
    std::string name;
    EdidGetMonitorName(edid, name);
    for (const IdentificationRow& row : identificationRows) {
        if (row.manufacturerId != manufacturerId)
            continue;
        bool productMatches = false;
        for (const uint16_t code : row.productCodes)
            productMatches = productMatches || code == productCode;
        if (!productMatches)
            continue;
        for (const NameTest& test : row.names) {
            if (nameMatches(test, name))
                return row.model;
        }
    }
    return DeviceModelNone;
}

// The fields follow CustomTiming's order. Kind 1 is the 4000x2464 at 60 Hz timing and kind 2 the
// 4160x2464 at 58 Hz one, the same as Solv2's two custom-timing modes.
const CustomTiming solv2Timings[] = {
    {4000, 4032, 8, 16, 1, 2464, 2478, 4, 6, 1, 60.0f, 0},
    {4160, 4176, 4, 8, 1, 2464, 2477, 4, 5, 1, 58.0f, 0},
};

} // namespace

bool DeviceIdentify(DetectedDevice* device)
{
    if (!device)
        return false;
    // The model is stored before the branch, so a monitor that matches no row keeps
    // DeviceModelNone.
    device->info.model = identify(device->edid);
    if (device->info.model != DeviceModelNone) {
        DeviceSetModelParameters(device);
        return true;
    }
    std::string name;
    EdidGetMonitorName(device->edid, name);
    // Other makers' monitors still get a name in their info block, taken from the EDID and widened
    // from Latin-1.
    DeviceSetDisplayName(device, latin1_to_wide(name).c_str());
    return false;
}

void DeviceSetModelParameters(DetectedDevice* device)
{
    if (!device)
        return;
    const ModelParameters* parameters = findModel(device->info.model);
    if (!parameters)
        return;
    device->info.pixelSize = parameters->pixelSize;
    for (const DeviceMode& mode : parameters->modes)
        DeviceAddMode(device, mode.width, mode.height, mode.refreshRate, mode.adapters, mode.flags);
    DeviceSetDisplayName(device, parameters->displayName);
}

bool DeviceModelAcceptsSerial(uint32_t model, int32_t serial)
{
    const ModelParameters* parameters = findModel(model);
    // The serial is read as signed, so an EDID serial with its top bit set counts as zero or below
    // and is refused.
    if (!parameters || serial <= 0 || parameters->serialQuotient == noSerial)
        return false;
    // Example: Mirk keeps 2763, so serial 27630042 gives 27630042 / 10000 = 2763 and is accepted,
    // while 27640042 gives 2764 and is refused. Mirk3 needs 27633, so it takes serials from
    // 276330000 to 276339999.
    return parameters->serialQuotient == anySerial || serial / 10000 == parameters->serialQuotient;
}

int32_t DeviceGetSerialText(const DeviceInfo* info, char* buffer, int32_t size)
{
    if (!info || !buffer || size < 20)
        return 0;
    // The buffer is cleared first, so every later return of 0 leaves an empty string.
    buffer[0] = 0;
    if (info->serial == 0)
        return 0;
    const ModelParameters* parameters = findModel(info->model);
    if (!parameters || !parameters->serialFormat)
        return 0;
    // Only the last four digits are printed, padded with zeros. Example: Mirk serial 27630042
    // gives 42 and the text "2763-0042". The value is always between 0 and 9999, so the longest
    // format fits in 20 bytes.
    std::snprintf(buffer, size_t(size), parameters->serialFormat, int(info->serial % 10000));
    return 1;
}

int32_t DeviceModelGetCustomTiming(uint32_t model, int32_t kind, CustomTiming* timing)
{
    // Only Solv2 has custom timings, for kinds 1 and 2; anything else returns 0 before `timing` is
    // written.
    if (!timing || model != DeviceModelSolv2 || kind < 1 || kind > 2)
        return 0;
    *timing = solv2Timings[kind - 1];
    return 1;
}
