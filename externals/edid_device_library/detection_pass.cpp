/*
 * Finds display devices in two passes. The scan reads every monitor of the active display system
 * and creates a device for each one with a readable, valid EDID. It then matches these devices to
 * outputs by a monitor id built from the EDID and the driver key, filling in output, screen, mode,
 * adapter LUID and mirror links. The run then completes every device in the list with serial,
 * colour format, connection and current mode, and clears the handle of the devices it added. The
 * order matters: the LUID lookup needs the output name set by matching, and mirrors need the
 * screen positions.
 */
#include "detection_pass.h"

#include "device_models.h"
#include "latin1.h"
#include "platform/active_display_system.h"
#include "process/support/log.h"
#include "vendor_queries.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

using namespace edid::platform;

namespace {

// A device created in this scan, with how its output lists it.
struct MatchEntry {
    DetectedDevice* device;
    std::wstring monitorId;
    // Set once a screen of the matched output gives the device its position; findMirrors compares
    // only such devices.
    bool onDesktop = false;
};

std::wstring hexHandle(size_t value)
{
    // 24 wide characters hold "0x", any 64-bit value in hex and the terminator.
    wchar_t text[24];
    std::swprintf(text, 24, L"0x%" PRIXMAX, uintmax_t(value));
    return text;
}

// The base block of an EDID value that is one or more whole blocks.
bool readEdid(const std::vector<uint8_t>& value, uint8_t* block)
{
    // A value of two blocks yields its first block; a partial block or an empty value yields
    // nothing.
    if (value.empty() || value.size() % EdidBlockSize != 0)
        return false;
    std::copy(value.begin(), value.begin() + EdidBlockSize, block);
    return true;
}

// The folder of "<folder>/<entry>"; empty when there is none.
std::wstring folderOf(const std::wstring& path)
{
    // Only '/' separates, so "a/b/c" gives "a/b".
    const size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

const Monitor* monitorWithId(const std::vector<Monitor>& monitors, const std::wstring& id)
{
    for (const Monitor& m : monitors) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

const Adapter* adapterNamed(const std::vector<Adapter>& adapters, const std::wstring& name)
{
    for (const Adapter& a : adapters) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

// How `output` lists its monitor; empty when it lists none that can be read.
std::wstring listedMonitorId(const Output& output, const std::vector<Monitor>& monitors)
{
    const Monitor* monitor = output.monitor.empty() ? nullptr : monitorWithId(monitors, output.monitor);
    // At least one whole EDID block is needed to read the hardware id.
    if (!monitor || monitor->edid.size() < EdidBlockSize || monitor->driverKey.empty())
        return {};
    // Built the same way as the id in readMonitor, so equal ids mean the same EDID hardware id and
    // driver key.
    return DeviceBuildMonitorId(monitor->edid.data(), monitor->driverKey);
}

// Creates the device of one monitor; a match entry when it can be matched.
void readMonitor(DeviceDetectionHandle* handle, bool includeAll, size_t index, const Monitor& monitor,
                 std::vector<MatchEntry>& entries)
{
    // Devices are numbered from 1 in hex, so the tenth monitor logs 0xA.
    log_debug(log_level::information, L"Found device: ", hexHandle(index + 1));
    if (!monitor.recordReadable) {
        log_debug(log_level::error, L"Failed to access registry.");
        return;
    }
    if (monitor.path.empty()) {
        log_debug(log_level::error, L"Failed to get registry path.");
        return;
    }
    log_debug(log_level::information, L"Registry path: ", monitor.path);

    // Failures before this point create nothing; the three EDID checks below destroy the device
    // again.
    DetectedDevice* device = DeviceCreate(handle);
    if (!readEdid(monitor.edid, device->edid)) {
        log_debug(log_level::error, L"Failed to access EDID.");
        DeviceDestroy(device);
        return;
    }
    if (!DeviceHasValidEdid(device)) {
        log_debug(log_level::error, L"Failed due to invalid EDID.");
        DeviceDestroy(device);
        return;
    }
    // Unidentified devices are kept only when includeAll is set.
    if (!DeviceIdentify(device) && !includeAll) {
        log_debug(log_level::information, L"Ignoring non-QUORVEL device.");
        DeviceDestroy(device);
        return;
    }
    device->devUid = monitor.id;
    const std::wstring folder = folderOf(monitor.path);
    // From here on, a failure leaves the device created but without a match entry, so it gets no
    // output.
    if (folder.empty()) {
        log_debug(log_level::error, L"Failed to access registry parent: ", monitor.path);
        return;
    }
    if (monitor.driverKey.empty()) {
        log_debug(log_level::error, L"Failed to access registry driver.");
        return;
    }
    // Built from the copied EDID base block and the driver key, the same form listedMonitorId
    // gives an output's monitor.
    MatchEntry entry{device, DeviceBuildMonitorId(device->edid, monitor.driverKey)};
    log_debug(log_level::information,
             device->info.model != DeviceModelNone ? L"Found QUORVEL SLM device: " : L"Found non-QUORVEL device: ",
             entry.monitorId);
    entries.push_back(std::move(entry));
}

struct Desktop {
    std::vector<Adapter> adapters;
    std::vector<Output> outputs;
    std::vector<Monitor> monitors;
    std::vector<Screen> screens;
};

// Gives the entry's device its output, screen and current mode.
void matchOutput(DisplaySystem& displays, const Desktop& desktop, MatchEntry& entry)
{
    DetectedDevice& device = *entry.device;
    for (const Output& output : desktop.outputs) {
        // The first output listing this monitor wins.
        if (listedMonitorId(output, desktop.monitors) != entry.monitorId)
            continue;
        // Never null here: the entry's id is never empty, and listedMonitorId is empty whenever
        // the monitor is not found.
        const Monitor& monitor = *monitorWithId(desktop.monitors, output.monitor);
        const Adapter* adapter = adapterNamed(desktop.adapters, output.adapter);
        const std::wstring adapterDescription = adapter ? adapter->description : std::wstring();
        log_debug(log_level::information, L"Matched device ", entry.monitorId, L" to GPU ", adapterDescription, L" (",
                 output.name, L")");
        device.attachedToDesktop = monitor.attachedToDesktop ? 1 : 0;
        device.devName = DeviceBuildDevName(output.name, monitor.id);
        device.gpuName = output.name;
        device.gpuUid = adapter ? pciIdText(*adapter) : std::wstring();
        device.gpuDescription = adapterDescription;

        // The refresh rate is kept even when no screen is found.
        const std::optional<DisplayMode> current = displays.currentMode(output.name);
        if (current)
            device.info.refreshRate = current->refreshRate;
        const Screen* screen = nullptr;
        // Takes the first screen on the output.
        for (const Screen& s : desktop.screens) {
            if (s.output == output.name && !screen)
                screen = &s;
        }
        if (screen) {
            device.info.x = screen->x;
            device.info.y = screen->y;
            device.info.width = uint16_t(screen->width);
            device.info.height = uint16_t(screen->height);
            // Position, width and height come from the screen; pixel counts come from the current
            // mode.
            if (current) {
                device.info.pixelsX = uint16_t(current->width);
                device.info.pixelsY = uint16_t(current->height);
            }
            entry.onDesktop = true;
        } else {
            log_debug(log_level::warning, L"Could not find monitor data for ", output.name);
        }

        // An unidentified device gets one mode, the current one (0 by 0 when unknown), accepting
        // all four connection classes, and takes the monitor's description as its name.
        if (device.info.model == DeviceModelNone) {
            log_debug(log_level::information, L"Setting up device object ", output.name);
            DeviceAddMode(&device, uint16_t(current ? current->width : 0), uint16_t(current ? current->height : 0),
                          device.info.refreshRate, DeviceModeVga | DeviceModeDvi | DeviceModeHdmi | DeviceModeDisplayPort,
                          0);
            log_debug(log_level::information, L"Changing device name from ", device.displayName, L" to ",
                     monitor.description);
            DeviceSetDisplayName(&device, monitor.description.c_str());
        }
        return;
    }
    log_debug(log_level::error, L"Failed to match device ", entry.monitorId);
}

void findLuid(const std::vector<DisplayPath>& paths, const std::vector<Adapter>& adapters, DetectedDevice& device)
{
    for (const DisplayPath& path : paths) {
        // An unmatched device has an empty output name, which never equals a non-empty path
        // output, so it keeps its LUID.
        if (!path.active || path.output.empty() || path.output != device.gpuName)
            continue;
        if (const Adapter* adapter = adapterNamed(adapters, path.adapter)) {
            device.luidLowPart = adapter->luidLowPart;
            device.luidHighPart = adapter->luidHighPart;
        }
        // The first active path of the output decides, even when its adapter is not listed.
        return;
    }
}

// Only devices with a desktop screen can mirror one another.
void findMirrors(const std::vector<MatchEntry>& entries)
{
    log_debug(log_level::information, L"Finding mirroring devices...");
    // Ordered pairs, so each device is checked against every other. When several share a position,
    // a device keeps the last one by index: with three at one spot, 0 and 1 mirror 2, and 2
    // mirrors 1.
    for (size_t l = 0; l < entries.size(); ++l) {
        for (size_t m = 0; m < entries.size(); ++m) {
            DeviceInfo& first = entries[l].device->info;
            const DeviceInfo& second = entries[m].device->info;
            // Only the top-left corner is compared, not the size.
            if (l == m || !entries[l].onDesktop || !entries[m].onDesktop || first.x != second.x || first.y != second.y)
                continue;
            first.mirror = &entries[m].device->info;
            log_debug(log_level::information, L"Device ", int(l), L" mirroring ", int(m));
        }
    }
}

void complete(DetectedDevice& device)
{
    // Only a positive serial is considered, and one the model rejects becomes 0; zero or a
    // negative value leaves the old serial in place.
    const int32_t serial = int32_t(EdidGetSerialNumber(device.edid));
    if (serial > 0)
        device.info.serial = DeviceModelAcceptsSerial(device.info.model, serial) ? uint32_t(serial) : 0;
    // A query answering 1 means the output format is not as required.
    if (DeviceColorFormat(&device, true) == 1)
        device.info.flags |= DeviceFlagColorFormatWrong;
    DeviceDetectConnection(&device);
    device.info.currentMode = -1;
    // Mosaic devices keep a current mode of -1.
    if (device.info.flags & DeviceFlagMosaic)
        return;
    for (size_t i = 0; i < device.modeList.size(); ++i) {
        const DeviceMode& mode = device.modeList[i];
        // Refresh rates are compared after rounding: 59.94 and 60 both give 60.
        if (mode.width == device.info.width && mode.height == device.info.height &&
            std::lround(mode.refreshRate) == std::lround(device.info.refreshRate)) {
            device.info.currentMode = int16_t(i);
            return;
        }
    }
}

} // namespace

std::wstring DeviceBuildMonitorId(const uint8_t* edid, const std::wstring& driverKey)
{
    // Joins MONITOR, the EDID hardware id and the driver key with backslashes.
    return L"MONITOR\\" + latin1_to_wide(EdidGetHardwareId(edid)) + L"\\" + driverKey;
}

std::wstring DeviceBuildDevName(const std::wstring& output, const std::wstring& monitorId)
{
    return output + L"/" + monitorId;
}

bool DeviceDetectionScan(DeviceDetectionHandle* handle, bool includeAll)
{
    // False only for a missing handle or device list; finding nothing still returns true.
    if (!handle || !handle->devices)
        return false;
    const std::shared_ptr<DisplaySystem> displays = activeDisplaySystem();
    log_debug(log_level::information, L"Starting device detection...");
    std::vector<MatchEntry> entries;
    Desktop desktop;
    // Devices are created only from monitors, which are read before screens, adapters and outputs.
    desktop.monitors = displays->monitors();
    for (size_t i = 0; i < desktop.monitors.size(); ++i)
        readMonitor(handle, includeAll, i, desktop.monitors[i], entries);

    log_debug(log_level::information, L"Matching graphics cards...");
    desktop.screens = displays->screens();
    desktop.adapters = displays->adapters();
    desktop.outputs = displays->outputs();
    for (MatchEntry& entry : entries)
        matchOutput(*displays, desktop, entry);

    const std::vector<DisplayPath> paths = displays->paths();
    for (MatchEntry& entry : entries)
        findLuid(paths, desktop.adapters, *entry.device);

    // Runs after matching, since onDesktop and the positions come from it.
    findMirrors(entries);
    log_debug(log_level::information, L"Finished device detection...");
    return true;
}

bool DeviceDetectionRun(DeviceDetectionHandle* handle, bool includeAll)
{
    if (!handle || !handle->devices)
        return false;
    // Counted first so that only the devices this run adds lose their handle below; complete still
    // runs on every device in the list.
    const size_t before = handle->devices->size();
    const bool result = DeviceDetectionScan(handle, includeAll);
    for (DetectedDevice* device : *handle->devices)
        complete(*device);
    for (size_t i = before; i < handle->devices->size(); ++i)
        (*handle->devices)[i]->handle = nullptr;
    return result;
}
