#pragma once
// The operating system, processor, memory and executable facts of the
// system information report. Each query gives its failure value (empty
// text, 0) instead of throwing. This platform reads them from its own files
// below the virtual registry's root, so tests can point them at a fixture tree.

#include <cstdint>
#include <string>

struct OsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t revision = 0;
};

struct OsInfo {
    std::string family; // the kernel's name ("Linux")
    std::string name;   // from osName, may be empty
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t revision = 0;
};

struct CpuCounts {
    uint32_t logicalProcessors = 0;
    uint32_t processorCores = 0;
    uint32_t processorPackages = 0;
};

struct MemoryStatus {
    uint64_t totalPhysical = 0;     // bytes
    uint64_t availablePhysical = 0; // bytes
};

OsInfo osInfo();
// The system's product name as UTF-8, up to its first '|'.
std::string osName();
// The kernel's name; empty when it cannot be read.
std::string osFamily();
// The kernel release: "6.1.0-18-amd64" gives 6, 1, 0, 18.
OsVersion osVersion();

// The processor's name as it fits a 65-byte buffer; empty otherwise.
std::string cpuName();
CpuCounts cpuCounts();

MemoryStatus memoryStatus();

// The running program's full path.
std::wstring executablePath();
