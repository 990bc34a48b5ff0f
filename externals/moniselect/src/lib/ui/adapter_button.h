#pragma once
// A graphics adapter's tile in the dialog's bottom bar: the adapter's name,
// its identity for the dialog's selection, a tool tip, and a lighter
// background while it is the selected one.

#include "adapter_button_base.h"

#include <cstdint>
#include <string>

class AdapterButton : public AdapterButtonBase {
public:
    explicit AdapterButton(wxWindow* parent);

    // `index` 1 to 127 numbers adapters that share a description; any other
    // value leaves the name alone.
    void SetAdapter(const std::wstring& description, uint8_t index, uint32_t luidLowPart, int32_t luidHighPart,
                    bool isAdapter, bool sharedMemory, bool recommended);
    void SetSelected(bool selected);

    std::wstring m_description;
    uint32_t m_luidLowPart = 0;
    int32_t m_luidHighPart = 0;
    bool m_isAdapter = false;
    bool m_selected = false;

    // The dialog binds its presses.
    using AdapterButtonBase::m_button;
};
