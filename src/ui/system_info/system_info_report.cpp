/*
 * Writes the plain-text system report section by section. The sections are product and build
 * facts, the operating system, processor and memory, one block per given device with its detection
 * record and EDID, every screen of the detection, the renderer's graphics card and the enumerated
 * graphics adapters. All sections share one stream whose locale and number format
 * writeSystemInfoReport sets first, and the helpers rely on that format for their two-decimal
 * numbers.
 */
#include "system_info_report.h"

#include "edid_device_library/device_detection.h"
#include "edid_device_library/device_models.h"
#include "edid_device_library/edid.h"
#include "SLMRendererBGFX/graphics_adapter.h"
#include "narrow_text.h"
#include "ui/about/product_facts.h"
#include "SLMRendererBGFX/slm_renderer.h"
#include "system_facts.h"

#include <cmath>
#include <locale>
#include <string>

namespace {

void header(std::ostream& out, const std::string& title)
{
    out << title << std::endl << "------------------------" << std::endl;
}

void writeWide(std::ostream& out, const char* label, const wchar_t* text)
{
    out << label;
    // Units above 0xFF are written as '?'.
    writeNarrowed(out, text, '?');
    out << std::endl;
}

// WxH@R with the refresh rate rounded half away from zero.
void writeMode(std::ostream& out, uint16_t width, uint16_t height, float refreshRate)
{
    // A rate of 59.94 gives "1920x1080@60", and 29.5 gives "@30".
    out << width << 'x' << height << '@' << std::lround(refreshRate);
}

void writeMegabytes(std::ostream& out, const char* label, uint64_t bytes)
{
    // Relies on the stream's fixed two-decimal format: 16706289664 bytes print as "15932.36MB".
    out << label << static_cast<float>(static_cast<double>(bytes) / 1024 / 1024) << "MB" << std::endl;
}

const char* connectorName(uint16_t flags)
{
    static const struct {
        uint8_t bit;
        const char* name;
    } connectors[] = {{0x02, "VGA"}, {0x04, "DVI"}, {0x08, "HDMI"}, {0x10, "HDMI (negotiated)"}, {0x20, "DisplayPort"}};
    // The first matching entry in table order wins, so flags 0x0C give "DVI". Flags with none of
    // these bits get the fallback name.
    for (const auto& connector : connectors) {
        if (flags & connector.bit)
            return connector.name;
    }
    return "Unkown";
}

void writeProduct(std::ostream& out)
{
    header(out, "PRODUCT");
    out << "Name:          " << product_facts::productName << std::endl;
    out << "Version:       " << product_facts::shortVersion << '(' << product_facts::buildNumber << ')' << std::endl;
    out << "Build version: " << product_facts::version << std::endl;
    out << "Build time:    " << product_facts::buildTime << std::endl;
    out << "Arch:          " << product_facts::architecture << std::endl;
    writeWide(out, "Process: ", executablePath().c_str());
    out << std::endl;
}

void writeSystem(std::ostream& out)
{
    header(out, "SYSTEM");
    const OsInfo os = osInfo();
    // A missing product name falls back to the kernel's name.
    out << "OS Name:      " << (os.name.empty() ? os.family : os.name) << std::endl;
    // Only major, minor and build are shown, so 6.1.0-18 prints as "6.1 0".
    out << "OS Version:   " << os.major << '.' << os.minor << ' ' << os.build << std::endl;
    out << std::endl;
    out << "CPU Type:     " << cpuName() << std::endl;
    // The count printed is the number of cores, not logical processors.
    out << "CPU Count:    " << cpuCounts().processorCores << std::endl;
    out << std::endl;
    const MemoryStatus memory = memoryStatus();
    const uint64_t used =
        memory.totalPhysical > memory.availablePhysical ? memory.totalPhysical - memory.availablePhysical : 0;
    writeMegabytes(out, "Memory Free:  ", memory.availablePhysical);
    writeMegabytes(out, "Memory Used:  ", used);
    writeMegabytes(out, "Memory Total: ", memory.totalPhysical);
    out << std::endl;
}

void writeDevice(std::ostream& out, DeviceDetectionHandle& detection, const DeviceInfo& info, size_t index)
{
    // A block from another list has no record; its record lines stay empty.
    static const DetectedDevice unknownDevice;
    const DetectedDevice* found = DeviceDetectionFindDevice(&detection, &info);
    const DetectedDevice& device = found ? *found : unknownDevice;
    // A null mode list counts as no modes, which also makes any currentMode print INVALID.
    const int modeCount = info.modes ? info.modeCount : 0;

    header(out, "DEVICE " + std::to_string(index));
    writeWide(out, "Device:          ", info.name);
    if (info.serial != 0) {
        char serial[32] = {};
        // The buffer starts zeroed, so it prints as empty text if nothing is written into it.
        DeviceGetSerialText(&info, serial, sizeof serial);
        out << "Serial Number:   " << serial << std::endl;
    }
    out << "Supported modes: ";
    for (int i = 0; i < modeCount; ++i) {
        if (i > 0)
            out << ", ";
        writeMode(out, info.modes[i].width, info.modes[i].height, info.modes[i].refreshRate);
    }
    out << std::endl;
    out << "Current Mode:    ";
    // A negative or out-of-range index prints INVALID instead of reading outside `modes`.
    if (info.currentMode < 0 || info.currentMode >= modeCount) {
        out << "INVALID";
    } else {
        const DeviceMode& mode = info.modes[info.currentMode];
        writeMode(out, mode.width, mode.height, mode.refreshRate);
    }
    out << std::endl;
    // The size is scaled by one million and printed with two decimals, so 0.000008 shows as 8.00.
    out << "Pixelsize:       " << static_cast<double>(info.pixelSize) * 1000000 << "\xC2\xB5m" << std::endl;
    out << std::endl;

    out << "Screen Resolution: ";
    writeMode(out, info.width, info.height, info.refreshRate);
    out << std::endl;
    out << "Screen Position:   " << info.x << 'x' << info.y << std::endl;
    writeWide(out, "Screen Adapter:    ", device.gpuDescription.c_str());
    out << "Screen Connector:  " << connectorName(info.flags) << std::endl;
    out << std::endl;

    writeWide(out, "Device Name:     ", device.devName.c_str());
    writeWide(out, "Device UID:      ", device.devUid.c_str());
    // Switches back to decimal at once, because the stream's flags outlive this line.
    out << "NvDisplayID:     0x" << std::hex << device.nvidiaDisplayId << std::dec << std::endl;
    out << std::endl;
    out << "EDID:" << std::endl;
    out << EdidToIntelHex(device.edid) << std::flush;
    out << std::endl;
}

// The first screen whose information block is `mirror`; -1 when none is.
int32_t screenIndex(DeviceDetectionHandle& detection, const DeviceInfo* mirror)
{
    // Matches by pointer identity, not by contents.
    for (int32_t j = 0; j < DeviceDetectionGetDeviceCount(&detection); ++j) {
        if (DeviceDetectionGetDeviceInfo(&detection, j) == mirror)
            return j;
    }
    return -1;
}

void writeDesktop(std::ostream& out, DeviceDetectionHandle& detection)
{
    header(out, "DESKTOP");
    for (int32_t i = 0; i < DeviceDetectionGetDeviceCount(&detection); ++i) {
        const DeviceInfo* info = DeviceDetectionGetDeviceInfo(&detection, i);
        out << "Screen " << i << ':' << std::endl;
        writeWide(out, "  Name:       ", info->name);
        out << "  Position:   " << info->x << 'x' << info->y << std::endl;
        out << "  Resolution: ";
        writeMode(out, info->width, info->height, info->refreshRate);
        out << std::endl;
        out << "  Mirroring:  ";
        if (!info->mirror) {
            out << "None";
        } else if (const int32_t j = screenIndex(detection, info->mirror); j >= 0) {
            out << "Screen " << j;
        } else {
            out << "Unknown";
        }
        out << std::endl;
        out << std::endl;
    }
}

void writeGraphicsCard(std::ostream& out, SLMRenderer3D& renderer)
{
    header(out, "GRAPHICS CARD");
    out << "Name:   " << renderer.getGpuName() << std::endl;
    out << "Vendor: " << renderer.getGpuVendor() << std::endl;
    out << "API:    " << renderer.getGraphicsApiName() << " - " << renderer.getGraphicsApiVersionText() << std::endl;
    out << "Driver: " << renderer.getDriverVersion() << std::endl;
    out << std::endl;
}

void writeGraphicAdapters(std::ostream& out)
{
    GraphicsAdapterModule module;
    std::vector<GraphicsAdapter> adapters;
    // When enumeration fails, the whole section is left out, header included.
    if (!enumerateGraphicsAdapters(module, adapters))
        return;
    header(out, "GRAPHIC ADAPTERS");
    for (const GraphicsAdapter& adapter : adapters) {
        writeWide(out, "Name:   ", adapter.description.c_str());
        std::string vendor;
        gpuVendorName(adapter.vendorId, vendor);
        out << "Vendor: " << vendor << std::endl;
        std::string driver;
        out << "Driver: " << gpuDriverVersion(adapter.vendorId, adapter.deviceId, driver) << std::endl;
        out << std::endl;
    }
    out << std::endl;
}

} // namespace

void writeSystemInfoReport(DeviceDetectionHandle& detection, const std::vector<const DeviceInfo*>& devices,
                           SLMRenderer3D* renderer, std::ostream& out)
{
    // These settings come before any section, because writeMegabytes and the pixel size depend on
    // fixed two-decimal output. The classic locale keeps numbers such as 1920 free of group
    // separators.
    out.imbue(std::locale::classic());
    out.precision(2);
    out.setf(std::ios::fixed, std::ios::floatfield);

    writeProduct(out);
    writeSystem(out);
    for (size_t index = 0; index < devices.size(); ++index)
        writeDevice(out, detection, *devices[index], index);
    writeDesktop(out, detection);
    // Without a renderer the graphics card section is skipped; the adapter section does not need a
    // renderer.
    if (renderer)
        writeGraphicsCard(out, *renderer);
    writeGraphicAdapters(out);
}
