#pragma once
// The Timing rows of a data handle's property page: the time between two of
// the handle's state stamps, as "not done", "Nms" or "N.NNNs".

#include "SLMRendererBGFX/data/slm_data.h"

#include <QString>

#include <array>
#include <cstdint>

// The stamps that one refresh of a page reads, all at once.
struct HandleStamps {
    std::array<uint32_t, SLMData::StateCount> state{};
    uint32_t firstVisible = 0;
    bool visible = false;  // the handle was in state Visible
};

HandleStamps readStamps(const SLMData& handle);

struct TimingRow {
    int rowId;  // 23 to 34
    const char* label;
};
extern const std::array<TimingRow, 12> timingRows;

// Milliseconds of the row's stage, or -1 while it is not done. `now` ends
// the visible stages while the handle is Visible.
int32_t timingSpan(int rowId, const HandleStamps& stamps, uint32_t now);
// "not done" below 0, "Nms" up to 1000, else seconds with 6 significant digits.
QString timingText(int32_t span);
