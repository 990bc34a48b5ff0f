// pixolune-list-devices: runs one detection pass on this machine's displays,
// or on the simulated ones PIXOLUNE_SIM_DISPLAYS names, and prints every
// device found with its description; with --query only the device that the
// device query picks.
//
//   pixolune-list-devices [--all] [--debug] [--query "name:tarvo;serial:1234;index:0"]
//
// --all keeps monitors that are no device of the maker; --debug adds the
// devices' output and adapter names. Exit code 1 when the query picks none.

#include "edid_device_library/device_detection.h"
#include "process/support/log.h"
#include "process/support/text_encoding.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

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
    DeviceDetectionRelease(&handle, 1);
    return result;
}
