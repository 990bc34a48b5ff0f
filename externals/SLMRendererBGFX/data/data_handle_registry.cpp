#include "data_handle_registry.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<uint32_t, SLMData*> handles;
};

Registry& registry()
{
    // Never destroyed: threads that still run while the process ends use it.
    static Registry* const instance = new Registry;
    return *instance;
}

} // namespace

// Removals clear the id under the lock; a handle that nobody referenced then
// is released after the lock is let go. Nobody else can release it any more,
// and a lookup can no longer find it.

SLMDataRef DataHandleRegistry::find(uint32_t id)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    const auto found = registry().handles.find(id);
    return found == registry().handles.end() ? SLMDataRef() : SLMDataRef(found->second);
}

bool DataHandleRegistry::release(uint32_t id)
{
    SLMData* unreferenced = nullptr;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        const auto found = registry().handles.find(id);
        if (found == registry().handles.end())
            return false;
        if (found->second->clearId())
            unreferenced = found->second;
        registry().handles.erase(found);
    }
    if (unreferenced)
        unreferenced->releaseOnce();
    return true;
}

void DataHandleRegistry::releaseAll()
{
    std::vector<SLMData*> unreferenced;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        for (const auto& entry : registry().handles)
            if (entry.second->clearId())
                unreferenced.push_back(entry.second);
        registry().handles.clear();
    }
    for (SLMData* handle : unreferenced)
        handle->releaseOnce();
}

void DataHandleRegistry::enter(SLMData* handle)
{
    SLMData* unreferenced = nullptr;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        SLMData*& entry = registry().handles[handle->id()];
        if (entry && entry != handle && entry->clearId())
            unreferenced = entry;
        entry = handle;
    }
    if (unreferenced)
        unreferenced->releaseOnce();
}
