#pragma once
// The command line's graphics adapter selector ("-gpu"), such as
// "name:GeForce", "low:50849;high:2" or "low:0xC6A1;high:2", and the adapter
// it picks: the device selection renders on that one, and the device list
// tool offers a selector for each adapter.

#include "graphics_adapter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AdapterSelector {
    std::optional<std::wstring> name; // lower-cased
    uint32_t low = 0;
    int32_t high = 0;

    // A LUID of 0 with a high part of 0 or below stands for any adapter.
    bool acceptsAnyLuid() const { return low == 0 && high <= 0; }
    // Without a name, a LUID of 0 with a negative high part asks for none.
    bool searches() const { return name || low != 0 || high >= 0; }
};

// Reads the selector's items (a missing number is 0) and logs them:
// "Try to select GPU...  name:<name or <None>>  low:<n>  high:<n>".
AdapterSelector readAdapterSelector(const wchar_t* selector);

// The first adapter in list order whose description holds the name and whose
// LUID is the selector's, or any LUID where the selector accepts any; null
// when none does or the selector asks for no search.
const GraphicsAdapter* pickedAdapter(const AdapterSelector& selector, const std::vector<GraphicsAdapter>& adapters);
