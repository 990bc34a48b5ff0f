/*
 * Counts references to a data handle: building from a pointer or copying adds one, reset and
 * destruction drop one, and moving, adopt and detach pass a reference on without counting.
 */
#include "slm_data_ref.h"

#include <thread>
#include <utility>

SLMDataRef::SLMDataRef(SLMData* handle) : handle_(handle)
{
    if (handle_)
        handle_->addReference();
}

SLMDataRef::SLMDataRef(const SLMDataRef& other) : SLMDataRef(other.handle_) {}

SLMDataRef::SLMDataRef(SLMDataRef&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SLMDataRef& SLMDataRef::operator=(const SLMDataRef& other)
{
    // Copies into a temporary, which adds a reference, then moves it in, which drops the old one.
    if (this != &other)
        *this = SLMDataRef(other);
    return *this;
}

SLMDataRef& SLMDataRef::operator=(SLMDataRef&& other) noexcept
{
    if (this != &other) {
        // The old reference is dropped before the other one is taken over.
        reset();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SLMDataRef SLMDataRef::adopt(SLMData* handle)
{
    SLMDataRef reference;
    reference.handle_ = handle;
    return reference;
}

SLMData* SLMDataRef::detach()
{
    return std::exchange(handle_, nullptr);
}

void SLMDataRef::reset()
{
    if (SLMData* handle = std::exchange(handle_, nullptr))
        handle->dropReference();
}

bool waitForPixelMemoryRelease(const SLMDataRef& handle, std::chrono::milliseconds step)
{
    // Polls the flag, and returns true once it is set; an empty reference returns at once.
    while (handle && !handle->pixelMemoryReleased.load()) {
        if (step.count() <= 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(step);
    }
    return true;
}
