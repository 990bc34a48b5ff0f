/*
 * Packs ShowDataHandles payloads into one calloc block: a 32-bit count, then that many SLMData
 * pointers. Each stored pointer carries a reference that the block owns. setShowDataHandlesEntry
 * stores references one by one. The take functions turn the raw pointers back into owning
 * SLMDataRefs and clear the payload, so each reference is released exactly once.
 */
#include "show_data_handles_payload.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The pointers follow the count without a gap, so they are not aligned and
// are copied in and out bytewise.
constexpr size_t entriesOffset = sizeof(int32_t);

int32_t entryCount(const void* block)
{
    int32_t count;
    std::memcpy(&count, block, sizeof count);
    return count;
}

SLMData* entry(const void* block, int32_t index)
{
    SLMData* handle;
    std::memcpy(&handle, static_cast<const char*>(block) + entriesOffset + sizeof handle * size_t(index),
                sizeof handle);
    return handle;
}

void setEntry(void* block, int32_t index, SLMData* handle)
{
    std::memcpy(static_cast<char*>(block) + entriesOffset + sizeof handle * size_t(index), &handle, sizeof handle);
}

} // namespace

RenderCommand makeShowDataHandlesCommand(int32_t count)
{
    count = std::max(count, 0);
    // calloc zeroes the entries, so unset entries are null and adopt as empty references. With
    // three entries on a 64-bit build, the block is 4 + 24 = 28 bytes.
    void* block = std::calloc(1, entriesOffset + sizeof(SLMData*) * size_t(count));
    if (block)
        std::memcpy(block, &count, sizeof count);
    return RenderCommand{block, RenderCommand::ShowDataHandles};
}

bool setShowDataHandlesEntry(RenderCommand& command, int32_t index, const SLMDataRef& handle)
{
    if (!command.payload || index < 0 || index >= entryCount(command.payload))
        return false;
    // The new reference is taken before the old entry is let go. Storing the handle that already
    // sits at the index therefore never drops its last reference.
    SLMDataRef stored = handle;
    SLMDataRef::adopt(entry(command.payload, index)).reset();
    setEntry(command.payload, index, stored.detach());
    return true;
}

void takeShowDataHandles(void*& payload, std::vector<SLMDataRef>& handles)
{
    handles.clear();
    if (!payload)
        return;
    const int32_t count = entryCount(payload);
    handles.reserve(size_t(count));
    // Each adopt takes over the reference the block held without adding one, so the block is freed
    // with no counts left dangling.
    for (int32_t i = 0; i < count; ++i)
        handles.push_back(SLMDataRef::adopt(entry(payload, i)));
    std::free(payload);
    payload = nullptr;
}

void takeDataHandlePayload(void*& payload, SLMDataRef& handle)
{
    handle = SLMDataRef::adopt(static_cast<SLMData*>(payload));
    payload = nullptr;
}
