#pragma once
// What the library keeps of the vendor drivers between calls: whether
// NVIDIA's interface failed to start, ADL's module and context, the Intel
// interface with its cache of slow colour queries. It belongs to the vendor
// drivers in use and starts afresh when they are replaced; each vendor's part
// is used under its own mutex, so that a query sees it whole.

#include "platform/gpu_vendor_driver.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

constexpr size_t AdlEntryPointCount = 16;

struct AdlLibrary {
    edid::platform::GpuVendorDriver* driver = nullptr;
    bool moduleLoaded = false;
    std::array<bool, AdlEntryPointCount> entryPoints{};
    edid::platform::AdlContext context = 0;
    bool failed = false;

    // Frees the module and forgets its entry points (the context and the
    // failed flag stay).
    void unload();
};

struct IntelState {
    edid::platform::GpuVendorDriver* driver = nullptr;
    bool comInitialized = false;
    std::unique_ptr<edid::platform::IntelDriverInterface> interface; // from IntelOpen to IntelClose
    std::map<std::wstring, int32_t> colorCache; // devUid -> result of a slow query
};

struct VendorSession {
    explicit VendorSession(std::shared_ptr<edid::platform::GpuVendorDriver> vendorDriver);
    // Releases a held Intel interface, then destroys ADL's context and frees its module.
    ~VendorSession();
    VendorSession(const VendorSession&) = delete;
    VendorSession& operator=(const VendorSession&) = delete;

    const std::shared_ptr<edid::platform::GpuVendorDriver> driver;

    std::atomic<bool> nvapiUnavailable{false};
    std::mutex nvidiaMutex;

    std::mutex adlMutex;
    AdlLibrary adl;

    std::mutex intelMutex;
    IntelState intel;
};

// The session of the active vendor drivers.
std::shared_ptr<VendorSession> vendorSession();
