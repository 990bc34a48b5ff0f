// pixolune-list-devices: runs one detection pass on this machine's displays,
// or on the simulated ones PIXOLUNE_SIM_DISPLAYS names, and prints every
// device found with its description, then the graphics adapters with a
// "-gpu" selector that picks each; with --query only the device that the
// device query picks. A simulation file that cannot be read is said on
// stderr, as the process's log says it, and nothing else is listed.
//
//   pixolune-list-devices [--all] [--debug] [--query "name:tarvo;serial:1234;index:0"]
//
// --all keeps monitors that are no device of the maker; --debug adds the
// devices' output and adapter names, and on a Wayland desktop the
// compositor's outputs with the kernel connector and Xwayland output of each
// (printed without --debug too where a monitor there cannot be listed). Exit code 1 when the query picks none,
// 2 for a wrong command line, 3 when the simulation file cannot be read.

#include "adapter_lines.h"

#include "SLMRendererBGFX/graphics_adapter.h"
#include "edid_device_library/device_detection.h"
#include "edid_device_library/platform/active_display_system.h"
#include "edid_device_library/platform/simulated_display_system.h"
#include "edid_device_library/platform/xrandr_display_system.h"
#include "process/support/log.h"
#include "process/support/text_encoding.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

int usage(const char* problem)
{
    std::fprintf(stderr,
                 "pixolune-list-devices: %s\n"
                 "usage: pixolune-list-devices [--all] [--debug] [--query TEXT]\n",
                 problem);
    return 2;
}

void print(DeviceDetectionHandle& handle, const DeviceInfo* info)
{
    std::string text;
    DeviceGetInfoText(&handle, info, text);
    std::printf("%s\n", text.c_str());
}

void printAdapters()
{
    GraphicsAdapterModule module;
    std::vector<GraphicsAdapter> adapters;
    if (!enumerateGraphicsAdapters(module, adapters)) {
        std::printf("\nThe graphics adapters cannot be listed.\n");
        return;
    }
    std::printf("\n%d adapter(s)\n", int(adapters.size()));
    for (size_t i = 0; i < adapters.size(); ++i)
        std::printf("%s\n", adapterLine(adapters, i).c_str());
}

// Says why a simulation file was not read; false then. Nothing is said of
// the machine's own displays.
bool simulationRead()
{
    const auto simulated =
        std::dynamic_pointer_cast<edid::platform::SimulatedDisplaySystem>(edid::platform::activeDisplaySystem());
    if (!simulated || simulated->problem().empty())
        return true;
    std::fprintf(stderr, "%s\n", simulated->problem().c_str());
    return false;
}

void printWaylandReport()
{
    const auto real =
        std::dynamic_pointer_cast<edid::platform::XrandrDisplaySystem>(edid::platform::activeDisplaySystem());
    if (!real)
        return;
    const edid::platform::WaylandReport report = real->waylandReport();
    if (!debug_logging && report.warnings.empty())
        return;
    std::printf("\n");
    for (const std::string& line : report.lines)
        std::printf("%s\n", line.c_str());
    for (const std::string& warning : report.warnings)
        std::printf("Warning: %s\n", warning.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    bool includeAll = false;
    std::optional<std::wstring> query;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--all") == 0)
            includeAll = true;
        else if (std::strcmp(argv[i], "--debug") == 0)
            debug_logging = true;
        else if (std::strcmp(argv[i], "--query") == 0 && i + 1 < argc)
            query = utf8_to_wide_lossy(argv[++i]);
        else
            return usage((std::string("unexpected ") + argv[i]).c_str());
    }

    if (!simulationRead())
        return 3;
    DeviceDetectionHandle handle{};
    DeviceDetectionStart(&handle, 0, includeAll ? 1 : 0);
    int result = 0;
    if (query) {
        const DeviceInfo* chosen = DeviceDetectionSelectDevice(&handle, query->c_str());
        if (chosen)
            print(handle, chosen);
        else
            std::printf("No device matches the query.\n");
        result = chosen ? 0 : 1;
    } else {
        const int32_t count = DeviceDetectionGetDeviceCount(&handle);
        std::printf("%d device(s)\n", int(count));
        for (int32_t i = 0; i < count; ++i) {
            std::printf("\nDevice %d\n", int(i));
            print(handle, DeviceDetectionGetDeviceInfo(&handle, i));
        }
    }
    printWaylandReport();
    if (!query)
        printAdapters();
    DeviceDetectionRelease(&handle, 1);
    return result;
}
