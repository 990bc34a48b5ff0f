/*
 * Fills an adapter tile with its caption, identity and tool tip, and switches its background
 * between the selected and plain shades.
 */
#include "adapter_button.h"

#include "form_kit.h"

AdapterButton::AdapterButton(wxWindow* parent)
    : AdapterButtonBase(parent, wxID_ANY, wxDefaultPosition, wxSize(180, 200), wxTAB_TRAVERSAL)
{
}

void AdapterButton::SetAdapter(const std::wstring& description, uint8_t index, uint32_t luidLowPart,
                               int32_t luidHighPart, bool isAdapter, bool sharedMemory, bool recommended)
{
    m_description = description;
    m_luidLowPart = luidLowPart;
    m_luidHighPart = luidHighPart;
    m_isAdapter = isAdapter;
    wxString caption(description);
    // Index 2 gives, for example, "name #2"; 0 and values from 128 up leave the caption plain.
    if (index >= 1 && index <= 127)
        caption += wxString::Format(" #%i", int(index));
    m_text->SetLabel(caption);
    // The low part is printed through int32_t, so values of 0x80000000 and above show as negative.
    // Dedicated memory is the opposite of sharedMemory.
    const wxString tip = wxString::Format("Recommended: %s\nDedicated Memory: %s\nAdapter ID Low: %i\nAdapter ID High: %i",
                                          recommended ? "yes" : "no", sharedMemory ? "no" : "yes",
                                          int32_t(luidLowPart), luidHighPart);
    // The button and its icon and caption each get the tip, so it appears wherever the pointer
    // rests.
    for (wxWindow* window : {static_cast<wxWindow*>(m_button), static_cast<wxWindow*>(m_icon),
                             static_cast<wxWindow*>(m_text)})
        window->SetToolTip(tip);
}

void AdapterButton::SetSelected(bool selected)
{
    m_selected = selected;
    // Selected tiles use the lighter shade.
    m_button->SetButtonColour(FormColour(selected ? "rgb(42,42,42)" : "rgb(33,33,33)"), true);
}
