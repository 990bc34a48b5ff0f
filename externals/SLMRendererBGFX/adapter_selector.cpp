#include "adapter_selector.h"

#include "process/support/query_items.h"

AdapterSelector readAdapterSelector(const wchar_t* selector)
{
    // LUIDs are shown in hex by machine files and adapter lists; the low
    // part is an unsigned word, the high part a signed one.
    const query_criteria read = read_query_criteria(selector, L"Try to select GPU...",
                                                    {L"low", 0, query_number::reading::unsigned_word},
                                                    {L"high", 0, query_number::reading::signed_word});
    return {read.name, uint32_t(read.first), read.second};
}

const GraphicsAdapter* pickedAdapter(const AdapterSelector& selector, const std::vector<GraphicsAdapter>& adapters)
{
    if (!selector.searches())
        return nullptr;
    for (const GraphicsAdapter& adapter : adapters) {
        if (name_matches(selector.name, adapter.description) &&
            (selector.acceptsAnyLuid() ||
             (adapter.luidLowPart == selector.low && adapter.luidHighPart == selector.high)))
            return &adapter;
    }
    return nullptr;
}
