/*
 * Turns a device's connection flags into a numbered class through one ordered table, and gives
 * each class's display name and the mode bit a mode must carry for it. The class number is the
 * table index plus one, so 0 stays free for no class, and every lookup rejects numbers outside
 * 1..classCount. OverallState reduces the mode and connection verdicts to one leading problem
 * code.
 */
#include "device_evaluation.h"

#include "edid_device_library/device_records.h"

namespace {

struct ConnectionClass {
    uint16_t flag;
    uint8_t modeBit;
    const wchar_t* name;
};

// In the order the flags are tested; the class is the index plus 1.
constexpr ConnectionClass connectionClasses[] = {
    {DeviceFlagVga, DeviceModeVga, L"VGA"},
    {DeviceFlagDvi, DeviceModeDvi, L"DVI"},
    {DeviceFlagHdmi, DeviceModeHdmi, L"HDMI"},
    {DeviceFlagHdmiFromWindows, 0, L"HDMI (negotiated)"},
    {DeviceFlagDisplayPort, DeviceModeDisplayPort, L"DisplayPort"},
};
constexpr int32_t classCount = int32_t(sizeof(connectionClasses) / sizeof(connectionClasses[0]));

} // namespace

int32_t ConnectionClassOf(uint16_t flags)
{
    // The first matching flag in table order wins, so a device flagged both DVI and HDMI is class
    // 2.
    for (int32_t i = 0; i < classCount; ++i) {
        if (flags & connectionClasses[i].flag)
            return i + 1;
    }
    return 0;
}

const wchar_t* ConnectionClassName(int32_t connectionClass)
{
    if (connectionClass < 1 || connectionClass > classCount)
        return L"Unknown";
    return connectionClasses[connectionClass - 1].name;
}

uint8_t ConnectionClassModeBit(int32_t connectionClass)
{
    if (connectionClass < 1 || connectionClass > classCount)
        return 0;
    return connectionClasses[connectionClass - 1].modeBit;
}

int32_t OverallState(int32_t modeState, int32_t connectionState)
{
    // A mode problem outranks a connection problem: an unusable mode gives 1 even when the
    // connection also fails.
    if (modeState == ModeStateUnsupported || modeState == ModeStateQuadroMosaic)
        return 1;
    return connectionState != ConnectionStateCarries ? 2 : 0;
}
