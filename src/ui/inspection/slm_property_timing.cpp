/*
 * Works out each Timing row from the handle's state stamps. A fixed table gives, for each row, the
 * state whose stamp starts the span and the states whose stamps may end it. A stamp of 0 counts as
 * not reached.
 */
#include "slm_property_timing.h"

#include <vector>

namespace {

// The stamp a span starts from: a state, or the first-visible stamp.
constexpr int FirstVisible = -1;

// The end states are tried in order, so the earliest listed state that was reached wins. For
// Loading (25), ConvertingData's stamp ends it when set, else ProcessingData's, else
// WaitingForTransfer's.
struct Stage {
    int rowId;
    int from;
    std::vector<int> to;  // the first set of these ends it
    bool endsNowWhileVisible;
};

const Stage stages[] = {
    {23, SLMData::Issued,
     {SLMData::WaitingForProcessing, SLMData::LoadingFile, SLMData::ConvertingData, SLMData::ProcessingData,
      SLMData::WaitingForTransfer},
     false},
    {24, SLMData::WaitingForProcessing,
     {SLMData::LoadingFile, SLMData::ConvertingData, SLMData::ProcessingData, SLMData::WaitingForTransfer},
     false},
    {25, SLMData::LoadingFile, {SLMData::ConvertingData, SLMData::ProcessingData, SLMData::WaitingForTransfer},
     false},
    {26, SLMData::ConvertingData, {SLMData::ProcessingData}, false},
    {27, SLMData::ProcessingData, {SLMData::WaitingForTransfer}, false},
    {28, SLMData::WaitingForTransfer, {SLMData::TransferringData}, false},
    {29, SLMData::TransferringData, {SLMData::ReadyToRender}, false},
    {30, SLMData::WaitingForRendering, {SLMData::Rendering}, false},
    {31, SLMData::Rendering, {SLMData::WaitingToBecomeVisible, SLMData::Visible}, false},
    {32, SLMData::WaitingToBecomeVisible, {SLMData::Visible}, false},
    {33, FirstVisible, {SLMData::Finished}, true},
    {34, SLMData::Visible, {SLMData::Finished}, true},
};

} // namespace

const std::array<TimingRow, 12> timingRows = {{
    {23, "Delay"},
    {24, "Processing Wait"},
    {25, "Loading"},
    {26, "Conversion"},
    {27, "Processing"},
    {28, "Transfer Wait"},
    {29, "Transfer"},
    {30, "Render Wait"},
    {31, "Render"},
    {32, "Become Visible"},
    {33, "Visible"},
    {34, "Visible Frame"},
}};

HandleStamps readStamps(const SLMData& handle)
{
    HandleStamps stamps;
    // Each stamp is loaded on its own, so a state change made during the copy can show in some
    // stamps and not in others.
    for (int s = 0; s < SLMData::StateCount; ++s)
        stamps.state[s] = handle.stateTimes[s].load();
    stamps.firstVisible = handle.firstVisibleTime.load();
    stamps.visible = handle.state.load() == SLMData::Visible;
    return stamps;
}

int32_t timingSpan(int rowId, const HandleStamps& stamps, uint32_t now)
{
    for (const Stage& stage : stages) {
        if (stage.rowId != rowId)
            continue;
        const uint32_t from = stage.from == FirstVisible ? stamps.firstVisible : stamps.state[stage.from];
        // The two Visible rows run up to `now` while the handle is still Visible, whatever end
        // stamps are set.
        if (stage.endsNowWhileVisible && stamps.visible)
            return SLMData::timeSpan(from, now);
        for (int to : stage.to)
            if (stamps.state[to] != 0)
                return SLMData::timeSpan(from, stamps.state[to]);
        return -1;
    }
    return -1;
}

QString timingText(int32_t span)
{
    if (span < 0)
        return QStringLiteral("not done");
    // A span of exactly 1000 still shows as "1000ms". 1500 gives "1.5s" and 123456 gives
    // "123.456s", since 'g' drops trailing zeros.
    if (span <= 1000)
        return QString::number(span) + QStringLiteral("ms");
    return QString::number(double(float(span) / 1000.0f), 'g', 6) + QLatin1Char('s');
}
