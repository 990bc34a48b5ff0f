#pragma once
// The busy indicator: every 50 ms one dot grows in (its border shrinking
// from 10 to 1 pixels in nine ticks), dot after dot; when all six are in,
// they shrink away again in the same order.

#include "busy_indicator_base.h"

#include <wx/timer.h>

#include <array>

class BusyIndicator : public BusyIndicatorBase {
public:
    BusyIndicator(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~BusyIndicator() override;

    // The border of tick `step` (0-8): from 10 down to 1 while filling, from
    // 1 up to 10 while emptying.
    static int SegmentBorder(int step, int direction);

    wxTimer m_timer;
    std::array<wxWindow*, 6> m_segments;
    int m_index = 0;
    int m_step = 0;
    int m_direction = 1;

private:
    void OnTimer(wxTimerEvent& event);
};
