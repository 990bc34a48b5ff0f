#pragma once
// A counted reference to a data handle. Dropping the last reference of a
// handle without id releases it (see slm_data.h).

#include "slm_data.h"

#include <chrono>

class SLMDataRef {
public:
    SLMDataRef() = default;
    // Takes a reference to `handle` (none for null).
    explicit SLMDataRef(SLMData* handle);
    SLMDataRef(const SLMDataRef& other);
    SLMDataRef(SLMDataRef&& other) noexcept;
    SLMDataRef& operator=(const SLMDataRef& other);
    SLMDataRef& operator=(SLMDataRef&& other) noexcept;
    ~SLMDataRef() { reset(); }

    // Takes over a reference that `handle` already counts for its holder
    // (a command payload, for instance) without counting another.
    static SLMDataRef adopt(SLMData* handle);
    // Gives the handle up without dropping its reference; the caller then
    // holds that reference (see adopt).
    SLMData* detach();

    void reset();

    SLMData* get() const { return handle_; }
    SLMData* operator->() const { return handle_; }
    SLMData& operator*() const { return *handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    SLMData* handle_ = nullptr;
};

// Waits until the handle has given its source pixels back, yielding (a step of
// 0 or less) or sleeping `step` at a time. At once for no handle. Callers
// make sure the pixels are given back (memory used in place is given back
// after its upload).
bool waitForPixelMemoryRelease(const SLMDataRef& handle, std::chrono::milliseconds step);
