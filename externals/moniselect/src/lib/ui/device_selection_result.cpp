/*
 * Fills the adapter part of a DeviceSelectionResult and keeps its fixed-size description buffer
 * zero-terminated.
 */
#include "device_selection_result.h"

#include <algorithm>

void SetSelectedAdapter(DeviceSelectionResult& result, std::wstring_view description, uint32_t luidLowPart,
                        int32_t luidHighPart)
{
    // With 64 units, a 63-unit description fits and gets its zero at index 63. A 64-unit one
    // leaves the field empty.
    const bool fits = description.size() < DeviceSelectionResult::adapterDescriptionUnits;
    const size_t kept = fits ? description.size() : 0;
    std::copy_n(description.data(), kept, result.adapterDescription);
    result.adapterDescription[kept] = L'\0';
    result.adapterLuidLowPart = luidLowPart;
    result.adapterLuidHighPart = luidHighPart;
}
