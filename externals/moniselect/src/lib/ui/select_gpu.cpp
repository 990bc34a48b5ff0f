// Picking the graphics adapter by the command line's selector, such as
// "name:GeForce", "low:50849;high:2" or "low:0xC6A1;high:2".

#include "device_selection.h"
#include "process/support/log.h"
#include "SLMRendererBGFX/adapter_selector.h"
#include "SLMRendererBGFX/graphics_adapter.h"

#include <vector>

bool SelectGpu(const wchar_t* adapterSelector, DeviceSelectionResult& result)
{
    if (!adapterSelector || !*adapterSelector)
        return false;
    const AdapterSelector selector = readAdapterSelector(adapterSelector);
    if (!selector.searches())
        return false;

    // The list and its source go when this returns.
    GraphicsAdapterModule module;
    std::vector<GraphicsAdapter> adapters;
    if (enumerateGraphicsAdapters(module, adapters)) {
        if (const GraphicsAdapter* adapter = pickedAdapter(selector, adapters)) {
            log_entry(log_level::information).append(L"GPU found: \"").append(adapter->description).append(L"\".");
            SetSelectedAdapter(result, adapter->description, adapter->luidLowPart, adapter->luidHighPart);
            return true;
        }
    }
    log_entry(log_level::information).append(L"No device found matching all critera.");
    return false;
}
