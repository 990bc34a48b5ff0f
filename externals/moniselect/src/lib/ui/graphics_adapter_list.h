#pragma once
// The graphics adapters that an adapter selector picks from.

#include <cstdint>
#include <string>
#include <vector>

struct SelectableAdapter {
    std::wstring description;
    uint32_t luidLowPart = 0;
    int32_t luidHighPart = 0;
};

// The adapters in list order; false when they cannot be listed.
bool ListSelectableAdapters(std::vector<SelectableAdapter>& adapters);
