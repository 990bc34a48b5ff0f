/*
 * Chooses on each open where adapters come from: while a simulated display system is the active
 * one, adapters come from it and no driver versions are known; otherwise a kernel source reads the
 * PCI display controllers below a root folder. Each kernel source copies the root when it is
 * opened, so setGraphicsAdapterRoot changes only sources opened after it. The NVIDIA version comes
 * from the line of the driver's proc file that names it. DRM versions come from opening the
 * adapter's device node and asking the driver through libdrm.
 */
#include "graphics_adapter_source.h"

#include "edid_device_library/platform/active_display_system.h"
#include "edid_device_library/platform/number_text.h"
#include "edid_device_library/platform/simulated_display_system.h"
#include "edid_device_library/platform/sysfs_displays.h"
#include "process/support/text_encoding.h"

#include <xf86drm.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;
using edid::platform::Adapter;

namespace {

// Guards adapterRoot, which one thread may set while another opens a source.
std::mutex rootMutex;
fs::path adapterRoot = edid::platform::kernelDisplaysRoot();

// "535.129.03" -> 535, 129, 3; nullopt unless it starts with "digits.digits".
std::optional<std::vector<uint32_t>> versionNumbers(std::string_view text)
{
    std::vector<uint32_t> numbers;
    while (!text.empty()) {
        const size_t dot = text.find('.');
        const std::string_view digits = text.substr(0, dot);
        // A part holding anything but digits ends the scan and keeps the numbers before it:
        // "535.129abc" gives 535 alone, and so nullopt below.
        if (digits.find_first_not_of("0123456789") != std::string_view::npos)
            break;
        const auto number = edid::platform::parseWholeNumber(digits, 0, UINT32_MAX);
        if (!number)
            break;
        numbers.push_back(uint32_t(*number));
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    // A single number is not taken as a version: "535" gives nullopt, "535.129" gives 535, 129.
    if (numbers.size() < 2)
        return std::nullopt;
    return numbers;
}

// The simulation describes no driver versions.
class SimulatedAdapterSource : public GraphicsAdapterSource {
public:
    explicit SimulatedAdapterSource(std::shared_ptr<edid::platform::SimulatedDisplaySystem> system)
        : system_(std::move(system))
    {
    }

    std::optional<std::vector<Adapter>> adapters() const override { return system_->adapters(); }
    std::optional<std::vector<uint32_t>> nvidiaDriverVersion() const override { return std::nullopt; }
    std::optional<std::vector<uint32_t>> drmDriverVersion(uint32_t, uint32_t) const override { return std::nullopt; }

private:
    std::shared_ptr<edid::platform::SimulatedDisplaySystem> system_;
};

class KernelAdapterSource : public GraphicsAdapterSource {
public:
    explicit KernelAdapterSource(fs::path root) : root_(std::move(root)) {}

    std::optional<std::vector<Adapter>> adapters() const override
    {
        std::error_code error;
        // Without the PCI devices folder the root counts as unreadable and gives nullopt, and
        // readSysfsDisplays is not asked.
        if (!fs::is_directory(root_ / "sys/bus/pci/devices", error))
            return std::nullopt;
        return edid::platform::readSysfsDisplays(root_).adapters;
    }

    // The module's own line: "NVRM version: NVIDIA UNIX x86_64 Kernel Module  535.129.03  <date>".
    std::optional<std::vector<uint32_t>> nvidiaDriverVersion() const override
    {
        std::ifstream file(root_ / "proc/driver/nvidia/version");
        std::string line;
        while (std::getline(file, line)) {
            // Only the line that starts with "NVRM version:" is looked at, and its first word that
            // reads as a version is taken.
            if (line.rfind("NVRM version:", 0) != 0)
                continue;
            std::istringstream words(line);
            std::string word;
            while (words >> word) {
                if (auto numbers = versionNumbers(word)) {
                    // Only major and minor are kept: "535.129.03" gives 535, 129, and a two-part
                    // version stays as it is.
                    numbers->resize(2);
                    return numbers;
                }
            }
        }
        return std::nullopt;
    }

    std::optional<std::vector<uint32_t>> drmDriverVersion(uint32_t vendorId, uint32_t deviceId) const override
    {
        // The adapters are read again on each call, and the adapter's name, as UTF-8, is taken as
        // its PCI slot folder. Adapters sharing the ids are tried in order until one answers.
        const std::optional<std::vector<Adapter>> list = adapters();
        if (!list)
            return std::nullopt;
        for (const Adapter& adapter : *list) {
            if (adapter.vendorId != vendorId || adapter.deviceId != deviceId)
                continue;
            if (auto version = drmVersionOf(wide_to_utf8(adapter.name)))
                return version;
        }
        return std::nullopt;
    }

private:
    // Through the adapter's render node, else its card node.
    std::optional<std::vector<uint32_t>> drmVersionOf(const std::string& slot) const
    {
        std::vector<std::string> nodes;
        std::error_code error;
        // With the error code, a slot without a drm folder yields no entries instead of throwing.
        for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "sys/bus/pci/devices" / slot / "drm", error)) {
            const std::string name = entry.path().filename().string();
            // Render nodes go to the front so they are tried before card nodes; other entries are
            // ignored.
            if (name.rfind("renderD", 0) == 0)
                nodes.insert(nodes.begin(), name);
            else if (name.rfind("card", 0) == 0)
                nodes.push_back(name);
        }
        for (const std::string& node : nodes) {
            // A node that cannot be opened read-write is skipped for the next one.
            const int fd = ::open((root_ / "dev/dri" / node).c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            drmVersionPtr version = drmGetVersion(fd);
            ::close(fd);
            if (!version)
                continue;
            std::vector<uint32_t> numbers{uint32_t(version->version_major), uint32_t(version->version_minor),
                                          uint32_t(version->version_patchlevel)};
            // The three numbers are copied out before libdrm's answer is freed.
            drmFreeVersion(version);
            return numbers;
        }
        return std::nullopt;
    }

    fs::path root_;
};

} // namespace

GraphicsAdapterModule openGraphicsAdapterSource()
{
    // An active simulated display system wins over whatever root setGraphicsAdapterRoot set.
    if (auto simulated = std::dynamic_pointer_cast<edid::platform::SimulatedDisplaySystem>(
            edid::platform::activeDisplaySystem()))
        return std::make_shared<SimulatedAdapterSource>(std::move(simulated));
    std::lock_guard<std::mutex> lock(rootMutex);
    return std::make_shared<KernelAdapterSource>(adapterRoot);
}

void setGraphicsAdapterRoot(fs::path root)
{
    std::lock_guard<std::mutex> lock(rootMutex);
    adapterRoot = std::move(root);
}
