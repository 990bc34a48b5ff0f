/*
 * Drives NVIDIA's display interface for one detected device at a time. Each public function gets
 * the shared vendor session, holds its NVIDIA mutex for the whole call, starts the driver through
 * startedDriver and looks up the device's display id by its GPU name as Latin-1 bytes. Once a
 * start has failed, the session remembers it and every function returns its neutral answer at
 * once. Custom displays are built from the device model's custom timing and the device's own mode
 * list. The Mosaic query stores the display id on the device, and the connector lookup needs that
 * id to be stored first.
 */
#include "nvidia_control.h"

#include "device_models.h"
#include "latin1.h"
#include "platform/active_display_system.h"
#include "platform/clock.h"
#include "vendor_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace edid::platform;

namespace {

// Also the depth that an existing custom display must have before DeviceSetCustomResolutionNvidia
// reuses it.
constexpr uint32_t customDisplayDepth = 32;
constexpr uint32_t colorFormatA8R8G8B8 = 21;
// Each save attempt first tries the display again; the mutex is released during the wait between
// attempts.
constexpr int customDisplaySaveAttempts = 5;
constexpr std::chrono::milliseconds customDisplaySaveRetry{2000};
// Caps how many distinct left and top edges are counted, so cols and rows stay small enough for
// int8_t.
constexpr size_t maximumMosaicEdges = 16;

// The driver when NVIDIA's interface starts now; it is started at every use
// until it fails once.
GpuVendorDriver* startedDriver(VendorSession& session)
{
    // The failure is sticky for the session's lifetime, so a driver that cannot start is asked
    // only once.
    if (session.nvapiUnavailable)
        return nullptr;
    if (session.driver->nvInitialize() != nvOk) {
        session.nvapiUnavailable = true;
        return nullptr;
    }
    return session.driver.get();
}

std::string driverName(const DetectedDevice& device)
{
    return wide_to_latin1_low_bytes(device.gpuName);
}

std::optional<uint32_t> displayIdOf(GpuVendorDriver& driver, const DetectedDevice& device)
{
    uint32_t id = 0;
    // The driver finds the display by the GPU name's low bytes; any non-OK status means the device
    // has no id.
    if (driver.nvDisplayIdByName(driverName(device), id) != nvOk)
        return std::nullopt;
    return id;
}

uint8_t nvidiaPolarity(uint16_t polarity)
{
    // A polarity of 0 becomes 1, and every other value becomes 0.
    return polarity == 0 ? 1 : 0;
}

NvCustomDisplay customDisplayFor(const DeviceMode& mode, const CustomTiming& timing)
{
    NvCustomDisplay display;
    display.width = mode.width;
    display.height = mode.height;
    display.depth = customDisplayDepth;
    display.colorFormat = colorFormatA8R8G8B8;
    display.xRatio = 1.0f;
    display.yRatio = 1.0f;
    NvTiming& t = display.timing;
    t.horizontalVisible = timing.horizontalActive;
    t.horizontalFrontPorch = timing.horizontalFrontPorch;
    t.horizontalSyncWidth = timing.horizontalSyncWidth;
    t.horizontalTotal = timing.horizontalTotal;
    t.horizontalSyncPolarity = nvidiaPolarity(timing.horizontalSyncPolarity);
    t.verticalVisible = timing.verticalActive;
    t.verticalFrontPorch = timing.verticalFrontPorch;
    t.verticalSyncWidth = timing.verticalSyncWidth;
    t.verticalTotal = timing.verticalTotal;
    t.verticalSyncPolarity = nvidiaPolarity(timing.verticalSyncPolarity);
    t.interlaced = uint16_t(timing.interlaced);
    // The clock is refresh times both totals, in units of 10 kHz. Example: 60 Hz with totals 2200
    // and 1125 gives 148,500,000 / 10000 = 14850.
    t.pixelClock = uint32_t(std::lround(double(timing.refreshRate) * timing.horizontalTotal * timing.verticalTotal / 10000.0));
    // The refresh rate comes from the device mode, rounded, not from the timing: 59.94 becomes 60,
    // so refreshRateTimes1000 is 60000.
    const long refreshRate = std::lround(mode.refreshRate);
    t.refreshRate = uint16_t(refreshRate);
    t.refreshRateTimes1000 = uint32_t(refreshRate * 1000);
    t.pixelRepetition = 1;
    // snprintf truncates the name to the field's size and always ends it with a terminator.
    std::snprintf(t.name.data(), t.name.size(), "QUORVEL %ix%ix%i", int(mode.width), int(mode.height),
                  int(refreshRate));
    return display;
}

uint16_t connectionClassOf(uint32_t connectorType)
{
    switch (connectorType) {
    case nvConnectorVga:
        return DeviceFlagVga;
    case nvConnectorDvi:
        return DeviceFlagDvi;
    case nvConnectorHdmi:
        return DeviceFlagHdmi;
    case nvConnectorDisplayPort:
        return DeviceFlagDisplayPort;
    }
    // Connector types not listed give 0, so the caller adds no flag for them.
    return 0;
}

void queryConnector(GpuVendorDriver& driver, DetectedDevice& device, NvDisplay display)
{
    std::vector<NvGpu> gpus;
    if (driver.nvPhysicalGpusFromDisplay(display, gpus) != nvOk || gpus.empty())
        return;
    // At most nvMaximumGpus GPUs are inspected.
    gpus.resize(std::min(gpus.size(), nvMaximumGpus));
    for (const NvGpu gpu : gpus) {
        uint32_t count = 0;
        // The first call only asks for the count. A failure or zero count on any GPU ends the
        // whole lookup, not just that GPU.
        if (driver.nvConnectedDisplayIds(gpu, nullptr, count, 0) != nvOk || count == 0)
            return;
        std::vector<NvGpuDisplayId> ids(count);
        if (driver.nvConnectedDisplayIds(gpu, ids.data(), count, 0) != nvOk || count == 0)
            return;
        // The second call may report fewer ids than were allocated, so the list shrinks to that
        // count.
        ids.resize(std::min<size_t>(count, ids.size()));
        for (const NvGpuDisplayId& id : ids) {
            // Only the first match whose type maps to a class sets the flag. After that the
            // connection-class test blocks later matches.
            if (id.displayId == device.nvidiaDisplayId && !(device.info.flags & DeviceFlagConnectionClass))
                device.info.flags |= connectionClassOf(id.connectorType);
        }
    }
}

} // namespace

int32_t DeviceColorFormatNvidia(DetectedDevice* device, bool query)
{
    if (!device)
        return 0;
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->nvidiaMutex);
    GpuVendorDriver* driver = startedDriver(*session);
    const std::optional<uint32_t> id = driver ? displayIdOf(*driver, *device) : std::nullopt;
    if (!id)
        return 0;
    NvColorData data;
    if (query) {
        data.command = 1;
        if (driver->nvColorControl(*id, data) != nvOk)
            return 0;
        // Dynamic range 0 reports 2. Any other range reports 1.
        return data.dynamicRange == 0 ? 2 : 1;
    }
    data.command = 2;
    // Setting always asks for the same fixed bits-per-colour value; a driver failure returns 0.
    data.bitsPerColor = 2; // 8 bits
    return driver->nvColorControl(*id, data) == nvOk ? 2 : 0;
}

bool DeviceSetCustomResolutionNvidia(DetectedDevice* device, int32_t index, int32_t how)
{
    CustomTiming timing;
    // The index must be inside the device's mode list, and the model must define a custom timing
    // for it.
    if (!device || index < 0 || index >= device->info.modeCount ||
        !DeviceModelGetCustomTiming(device->info.model, index, &timing))
        return false;
    const DeviceMode mode = device->modeList[size_t(index)];
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::unique_lock<std::mutex> lock(session->nvidiaMutex);
    GpuVendorDriver* driver = startedDriver(*session);
    const std::optional<uint32_t> id = driver ? displayIdOf(*driver, *device) : std::nullopt;
    if (!id)
        return false;

    NvCustomDisplay existing;
    // Each entry is reset before the next call, so a failed enumeration leaves no data from the
    // previous one. A match needs the same size and depth only, not the same rate.
    for (uint32_t i = 0; driver->nvEnumCustomDisplay(*id, i, existing) == nvOk; ++i, existing = NvCustomDisplay{}) {
        if (existing.width != mode.width || existing.height != mode.height || existing.depth != customDisplayDepth)
            continue;
        if (how == ModeSetHowTest)
            return true;
        // The current mode is applied again before the existing display is tried.
        activeDisplaySystem()->reapplyCurrentMode(device->gpuName);
        return driver->nvTryCustomDisplay(*id, existing) == nvOk;
    }
    if (how == ModeSetHowTest)
        return false;

    activeDisplaySystem()->reapplyCurrentMode(device->gpuName);
    const NvCustomDisplay display = customDisplayFor(mode, timing);
    // A failed try ends the loop at once. Only a failed save is retried, up to five times with a
    // 2-second sleep between attempts.
    for (int attempt = 1; attempt <= customDisplaySaveAttempts; ++attempt) {
        if (driver->nvTryCustomDisplay(*id, display) != nvOk)
            return false;
        if (driver->nvSaveCustomDisplay(*id, false, false) == nvOk)
            return true;
        if (attempt < customDisplaySaveAttempts) {
            // Other NVIDIA calls may run while this one sleeps. The driver pointer stays valid
            // because the session is still held.
            lock.unlock();
            activeClock()->sleep(customDisplaySaveRetry);
            lock.lock();
        }
    }
    return false;
}

bool NvidiaHasQuadroGpu()
{
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->nvidiaMutex);
    GpuVendorDriver* driver = startedDriver(*session);
    std::vector<NvGpu> gpus;
    if (!driver || driver->nvEnumPhysicalGpus(gpus) != nvOk)
        return false;
    // A failed Quadro-status query counts as no Quadro for that GPU.
    gpus.resize(std::min(gpus.size(), nvMaximumGpus));
    return std::any_of(gpus.begin(), gpus.end(), [&](NvGpu gpu) {
        uint32_t status = 0;
        return driver->nvQuadroStatus(gpu, status) == nvOk && status != 0;
    });
}

bool NvidiaDriverAvailable()
{
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->nvidiaMutex);
    return startedDriver(*session) != nullptr;
}

void DeviceQueryNvidiaMosaic(DetectedDevice* device)
{
    if (!device)
        return;
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->nvidiaMutex);
    GpuVendorDriver* driver = startedDriver(*session);
    NvDisplay display = 0;
    // Without an associated display handle nothing is recorded, not even the display id.
    if (!driver || driver->nvAssociatedDisplay(driverName(*device), display) != nvOk)
        return;
    const std::optional<uint32_t> id = displayIdOf(*driver, *device);
    if (!id)
        return;
    // Stored before queryConnector, which compares connected ids against this value.
    device->nvidiaDisplayId = *id;

    std::array<NvViewport, nvMaximumViewports> viewports{};
    uint8_t bezelCorrected = 0;
    if (driver->nvMosaicViewports(*id, 0, 0, viewports, bezelCorrected) == nvOk) {
        device->info.flags |= DeviceFlagMosaic;
        std::vector<int32_t> lefts;
        std::vector<int32_t> tops;
        for (const NvViewport& v : viewports) {
            // The array is zero-filled, so the first all-zero viewport ends the list.
            if (v.left == 0 && v.top == 0 && v.right == 0 && v.bottom == 0)
                break;
            if (lefts.size() < maximumMosaicEdges && std::find(lefts.begin(), lefts.end(), v.left) == lefts.end())
                lefts.push_back(v.left);
            if (tops.size() < maximumMosaicEdges && std::find(tops.begin(), tops.end(), v.top) == tops.end())
                tops.push_back(v.top);
        }
        // Columns are the distinct left edges and rows the distinct top edges. Example: a 2×2 wall
        // with lefts {0, 1920} and tops {0, 1080} gives cols 2 and rows 2.
        device->info.cols = int8_t(lefts.size());
        device->info.rows = int8_t(tops.size());
    }
    if (!(device->info.flags & DeviceFlagConnectionClass))
        queryConnector(*driver, *device, display);
}
