// Picking the graphics adapter by the command line's selector, such as
// "name:GeForce", "low:50849;high:2" or "low:0xC6A1;high:2".

#include "device_selection.h"
#include "process/support/log.h"
#include "process/support/query_items.h"
#include "SLMRendererBGFX/graphics_adapter.h"

#include <optional>
#include <string>
#include <vector>

namespace {

struct AdapterCriteria {
    std::optional<std::wstring> name; // lower-cased
    int32_t low = 0;
    int32_t high = 0;

    bool acceptsAny() const { return low == 0 && high <= 0; }
};

AdapterCriteria criteriaOf(const wchar_t* selector)
{
    // Machine files and adapter lists show LUIDs in hex.
    constexpr auto hex = query_number::reading::decimal_or_hex;
    const query_criteria read = read_query_criteria(selector, L"Try to select GPU...", {L"low", 0, hex}, {L"high", 0, hex});
    return {read.name, read.first, read.second};
}

bool picks(const AdapterCriteria& criteria, const GraphicsAdapter& adapter)
{
    // The low part compares as the unsigned word it is.
    return name_matches(criteria.name, adapter.description) &&
           (criteria.acceptsAny() ||
            (adapter.luidLowPart == uint32_t(criteria.low) && adapter.luidHighPart == criteria.high));
}

} // namespace

bool SelectGpu(const wchar_t* adapterSelector, DeviceSelectionResult& result)
{
    if (!adapterSelector || !*adapterSelector)
        return false;
    const AdapterCriteria criteria = criteriaOf(adapterSelector);
    if (!criteria.name && criteria.low == 0 && criteria.high < 0)
        return false;

    // The list and its source go when this returns.
    GraphicsAdapterModule module;
    std::vector<GraphicsAdapter> adapters;
    if (enumerateGraphicsAdapters(module, adapters)) {
        for (const GraphicsAdapter& adapter : adapters) {
            if (!picks(criteria, adapter))
                continue;
            log_entry(log_level::information).append(L"GPU found: \"").append(adapter.description).append(L"\".");
            SetSelectedAdapter(result, adapter.description, adapter.luidLowPart, adapter.luidHighPart);
            return true;
        }
    }
    log_entry(log_level::information).append(L"No device found matching all critera.");
    return false;
}
