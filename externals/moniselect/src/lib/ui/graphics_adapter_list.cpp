#include "graphics_adapter_list.h"

#include "platform/active_display_system.h"

// The display system's adapters: the devices' LUIDs come from the same
// source, so a selector's LUID and a device's own adapter agree.
bool ListSelectableAdapters(std::vector<SelectableAdapter>& adapters)
{
    adapters.clear();
    for (const edid::platform::Adapter& adapter : edid::platform::activeDisplaySystem()->adapters())
        adapters.push_back({adapter.description, adapter.luidLowPart, adapter.luidHighPart});
    return true;
}
