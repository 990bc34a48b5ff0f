#pragma once
// The flat push button of the device selection: a panel with a normal and a
// hover colour. Every live button is listed in s_buttons, which the device
// selection dialog's hover timer walks (UpdatePanelButtonHover).

#include <wx/event.h>
#include <wx/panel.h>

#include <vector>

class PanelButton : public wxPanel {
public:
    PanelButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~PanelButton() override;

    // A new normal colour, with the hover colour 1.2 times as bright. With
    // refresh, the button repaints in the colour of the state it shows.
    void SetButtonColour(const wxColour& colour, bool refresh);
    void SetHover(bool hover);

    // Every live button, in construction order.
    static std::vector<PanelButton*> s_buttons;

    wxColour m_colour;
    wxColour m_hoverColour;
    // The window that a press on this button stands for; kept for the
    // button's users, never read by the button itself.
    wxWindow* m_target = nullptr;
    bool m_hover = false;
};

// The target of the panel button that holds the pressed window (itself
// included); null for a press outside any panel button.
wxWindow* PressedButtonTarget(const wxMouseEvent& event);

// Whether `mouse` lies in the rectangle at `origin` of `size`: the left and
// top edges inside, the right and bottom edges outside.
bool HoverHit(const wxPoint& origin, const wxSize& size, const wxPoint& mouse);

// One tick of the hover timer: every listed button whose own shown flag is
// set is hovered when the mouse (screen coordinates) is over it.
void UpdatePanelButtonHover(const wxPoint& mouse);
