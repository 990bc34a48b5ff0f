#pragma once
// A kernel's display files below a folder of a test's own, as the detection
// reads them below its root: PCI devices, DRM cards and their connectors with
// status and EDID, and other files such as NVIDIA's model line. The folder
// goes with the object.

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

class KernelTree {
public:
    explicit KernelTree(std::filesystem::path folder)
        : root(std::move(folder))
    {
        std::filesystem::create_directories(root);
    }
    KernelTree(const KernelTree&) = delete;
    KernelTree& operator=(const KernelTree&) = delete;
    ~KernelTree() { std::filesystem::remove_all(root); }

    void file(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    void pciDevice(const std::string& slot, std::initializer_list<std::pair<std::string, std::string>> attributes) const
    {
        for (const auto& [name, value] : attributes)
            file("sys/bus/pci/devices/" + slot + "/" + name, value + "\n");
    }
    // A DRM card of the PCI device in `slot`.
    void card(const std::string& name, const std::string& slot) const
    {
        std::filesystem::create_directories(root / "sys/class/drm" / name);
        std::filesystem::create_directory_symlink("../../../bus/pci/devices/" + slot,
                                                  root / "sys/class/drm" / name / "device");
    }
    void connector(const std::string& name, const std::string& status, const std::vector<uint8_t>& edid) const
    {
        file("sys/class/drm/" + name + "/status", status + "\n");
        file("sys/class/drm/" + name + "/edid", std::string(edid.begin(), edid.end()));
    }

    const std::filesystem::path root;
};
