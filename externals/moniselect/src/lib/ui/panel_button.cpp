#include "panel_button.h"

#include <algorithm>
#include <cmath>

std::vector<PanelButton*> PanelButton::s_buttons;

PanelButton::PanelButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    s_buttons.push_back(this);
}

PanelButton::~PanelButton()
{
    const auto found = std::find(s_buttons.begin(), s_buttons.end(), this);
    if (found != s_buttons.end())
        s_buttons.erase(found);
}

namespace {

unsigned char Brighter(unsigned char channel)
{
    return static_cast<unsigned char>(std::min(255L, std::lroundf(static_cast<float>(channel) * 1.2f)));
}

} // namespace

void PanelButton::SetButtonColour(const wxColour& colour, bool refresh)
{
    // Compared by colour, not by state: a white button shows "its hover
    // colour" whether hovered or not.
    const bool showsHover = GetBackgroundColour() == m_hoverColour;
    m_colour = colour;
    m_hoverColour = wxColour(Brighter(colour.Red()), Brighter(colour.Green()), Brighter(colour.Blue()), 255);
    if (!refresh)
        return;
    SetBackgroundColour(showsHover ? m_hoverColour : m_colour);
    Refresh(true);
}

void PanelButton::SetHover(bool hover)
{
    if (hover == m_hover)
        return;
    m_hover = hover;
    // The colour a button has at its first hover becomes its normal colour.
    if (!m_hoverColour.IsOk() || m_hoverColour.GetRGBA() == 0)
        SetButtonColour(GetBackgroundColour(), false);
    SetBackgroundColour(hover ? m_hoverColour : m_colour);
    Refresh(true);
}

bool HoverHit(const wxPoint& origin, const wxSize& size, const wxPoint& mouse)
{
    return wxRect(origin, size).Contains(mouse);
}

void UpdatePanelButtonHover(const wxPoint& mouse)
{
    // By index, the length read again each time: a hover change may create
    // or destroy buttons.
    for (size_t i = 0; i < PanelButton::s_buttons.size(); ++i) {
        PanelButton* button = PanelButton::s_buttons[i];
        if (!button->IsShown())
            continue;
        button->SetHover(HoverHit(button->ClientToScreen(wxPoint(0, 0)), button->GetSize(), mouse));
    }
}

wxWindow* PressedButtonTarget(const wxMouseEvent& event)
{
    for (auto* window = static_cast<wxWindow*>(event.GetEventObject()); window; window = window->GetParent()) {
        if (auto* button = dynamic_cast<PanelButton*>(window))
            return button->m_target;
    }
    return nullptr;
}
