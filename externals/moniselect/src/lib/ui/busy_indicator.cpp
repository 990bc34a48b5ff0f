/*
 * Animates the base's six dots from a 50 ms timer. m_index picks the dot, m_step the tick within
 * it, and m_direction whether dots fill or empty. All dots start hidden. A tick changes nothing
 * while the indicator or its parent is hidden.
 */
#include "busy_indicator.h"

#include <wx/sizer.h>

#include <cmath>

BusyIndicator::BusyIndicator(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : BusyIndicatorBase(parent, id, pos, size, style)
    , m_timer(this)
    , m_segments{m_dot1, m_dot2, m_dot3, m_dot4, m_dot5, m_dot6}
{
    for (wxWindow* segment : m_segments)
        segment->Hide();
    Bind(wxEVT_TIMER, &BusyIndicator::OnTimer, this, m_timer.GetId());
    m_timer.Start(50);
}

BusyIndicator::~BusyIndicator()
{
    // No tick may reach a half-destroyed indicator.
    m_timer.Stop();
}

int BusyIndicator::SegmentBorder(int step, int direction)
{
    // k runs 8 down to 0 while filling and 0 up to 8 while emptying. The border is
    // lround(k*9/8)+1, so k 8 gives 10, k 4 gives 6 (4.5 rounds up) and k 0 gives 1.
    const int k = direction > 0 ? 8 - step : step;
    return int(std::lround(float(k) * 9.0f * 0.125f)) + 1;
}

void BusyIndicator::OnTimer(wxTimerEvent&)
{
    if (!IsShown() || (GetParent() && !GetParent()->IsShown()))
        return;
    wxWindow* segment = m_segments[size_t(m_index)];
    const int border = SegmentBorder(m_step, m_direction);
    GetSizer()->GetItem(segment)->SetBorder(border);
    if (m_direction > 0)
        segment->Show();
    else if (border == 10)
        segment->Hide();
    Layout();
    // Each dot takes nine ticks, steps 0 to 8. After the sixth dot the direction flips, so a full
    // fill-and-empty cycle is 108 ticks.
    if (++m_step > 8) {
        m_step = 0;
        if (++m_index == int(m_segments.size())) {
            m_index = 0;
            m_direction = -m_direction;
        }
    }
}
