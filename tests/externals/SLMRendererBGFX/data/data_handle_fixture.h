#pragma once
// Shared by the data handle tests: a fixture that leaves no handle behind, a
// recording listener and a release counter.

#include "data/data_handle_registry.h"
#include "data/released_data_handles.h"
#include "data/slm_data_bgfx.h"
#include "data/slm_data_listener.h"
#include "data/time_base.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// Counts the releases of every handle whose release callback it is, then
// lists the handle for deletion as usual.
inline std::atomic<int> releaseCount{0};

inline void countRelease(SLMData* handle)
{
    ++releaseCount;
    queueReleasedDataHandle(handle);
}

// Releases every registered handle and deletes whatever was released.
class DataHandleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A stamp of 0 means "never": make sure stamps taken now are not.
        while (millisecondsSinceStart() < 2)
            std::this_thread::sleep_for(1ms);
    }
    void TearDown() override
    {
        DataHandleRegistry::releaseAll();
        deleteReleasedDataHandles();
    }

    // A handle from the caller's memory that nobody gives back (owner 0).
    static SLMDataRef memoryHandle(uint32_t id, SLMData::Format format = SLMData::Grayscale8)
    {
        static uint8_t pixels[16];
        SLMDataBGFX::MemoryPixels source;
        source.pixels = pixels;
        source.width = 2;
        source.height = 2;
        source.format = format;
        source.pitch = 8;
        return SLMDataBGFX::createFromMemory(source, id, 1.0f, 0, 10);
    }
};

class RecordingListener : public SLMDataListener {
public:
    RecordingListener() { add(this); }
    ~RecordingListener() override { remove(this); }

    void dataCreated(SLMData* handle) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        created_.push_back(handle);
    }
    void dataDestroyed(SLMData* handle) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        destroyed_.push_back(handle);
    }
    std::vector<SLMData*> created() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return created_;
    }
    std::vector<SLMData*> destroyed() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return destroyed_;
    }
    bool wasCreated(SLMData* handle) const
    {
        const auto list = created();
        return std::find(list.begin(), list.end(), handle) != list.end();
    }
    bool wasDestroyed(SLMData* handle) const
    {
        const auto list = destroyed();
        return std::find(list.begin(), list.end(), handle) != list.end();
    }

private:
    mutable std::mutex mutex_;
    std::vector<SLMData*> created_;
    std::vector<SLMData*> destroyed_;
};
