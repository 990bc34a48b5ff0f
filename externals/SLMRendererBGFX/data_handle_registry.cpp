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
    static Registry instance;
    return instance;
}

} // namespace

SLMDataRef DataHandleRegistry::find(uint32_t id)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    const auto found = registry().handles.find(id);
    return found == registry().handles.end() ? SLMDataRef() : SLMDataRef(found->second);
}

// Each removal takes a reference under the lock and clears the id; the
// reference, declared before the lock, is dropped after the lock is let go.
// The release rule then decides, and the handle cannot be deleted while it is
// still being looked at.

bool DataHandleRegistry::release(uint32_t id)
{
    SLMDataRef held;
    std::lock_guard<std::mutex> lock(registry().mutex);
    const auto found = registry().handles.find(id);
    if (found == registry().handles.end())
        return false;
    held = SLMDataRef(found->second);
    found->second->id_.store(0);
    registry().handles.erase(found);
    return true;
}

void DataHandleRegistry::releaseAll()
{
    std::vector<SLMDataRef> held;
    std::lock_guard<std::mutex> lock(registry().mutex);
    for (const auto& [id, handle] : registry().handles) {
        held.emplace_back(handle);
        handle->id_.store(0);
    }
    registry().handles.clear();
}

void DataHandleRegistry::enter(SLMData* handle)
{
    SLMDataRef replaced;
    std::lock_guard<std::mutex> lock(registry().mutex);
    SLMData*& entry = registry().handles[handle->id_.load()];
    if (entry && entry != handle) {
        replaced = SLMDataRef(entry);
        entry->id_.store(0);
    }
    entry = handle;
}
