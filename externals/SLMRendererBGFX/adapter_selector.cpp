#include "adapter_selector.h"

#include "process/support/query_items.h"

AdapterSelector readAdapterSelector(const wchar_t* selector)
{
    // LUIDs are shown in hex by machine files and adapter lists, and the low
    // part signed by the log and the dialog's adapter tip: the low part reads
    // in either sign (-1 and 4294967295 are 0xFFFFFFFF), the high part as a
    // signed word.
    const query_criteria read = read_query_criteria(selector, L"Try to select GPU...",
                                                    {L"low", 0, query_number::reading::word_of_either_sign},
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
