/*
 * Measures a stage from its own entry stamp to the stamp of the first listed later state that the
 * handle reached. SLMData::timeSpan turns the two stamps into milliseconds. A stamp of 0 counts as
 * never entered.
 */
#include "timeline_stage_duration.h"

#include "SLMRendererBGFX/data/slm_data.h"

#include <initializer_list>

namespace {

// The first of `ends` that the handle entered, or 0.
uint32_t firstEntered(const SLMData& handle, std::initializer_list<int> ends)
{
    // Order matters: the ends are checked as listed and the first non-zero stamp wins. For Issued,
    // a handle with no stamp at state 1 but a stamp at LoadingFile (2) ends there.
    for (int end : ends)
        if (const uint32_t time = handle.stateTimes[size_t(end)].load())
            return time;
    return 0;
}

int32_t span(const SLMData& handle, int from, std::initializer_list<int> ends)
{
    return SLMData::timeSpan(handle.stateTimes[size_t(from)].load(), firstEntered(handle, ends));
}

} // namespace

int32_t stageDuration(const SLMData& handle, int stage, uint32_t now)
{
    switch (stage) {
    case SLMData::Issued:
        // Issued ends at the first of states 1 to 5 that has a stamp, checked in that order.
        return span(handle, stage, {1, 2, 3, 4, 5});
    case SLMData::WaitingForProcessing:
        return span(handle, stage, {2, 3, 4, 5});
    case SLMData::LoadingFile:
        return span(handle, stage, {3, 4, 5});
    case SLMData::ConvertingData:
    case SLMData::ProcessingData:
    case SLMData::WaitingForTransfer:
    case SLMData::TransferringData:
    case SLMData::WaitingForRendering:
    case SLMData::WaitingToBecomeVisible:
        // These stages end where the next state starts; for example, WaitingForTransfer (5) ends
        // at TransferringData (6), and TransferringData ends at ReadyToRender (7).
        return span(handle, stage, {stage + 1});
    case SLMData::Rendering:
        // Rendering ends at WaitingToBecomeVisible (10) or, without it, at Visible (11).
        return span(handle, stage, {10, 11});
    case SLMData::Visible:
        // While the handle is still Visible there is no end stamp yet, so the stage is measured up
        // to `now`; otherwise it ends at Finished (12).
        if (handle.state.load() == SLMData::Visible)
            return SLMData::timeSpan(handle.stateTimes[SLMData::Visible].load(), now);
        return span(handle, stage, {12});
    default:
        return -1;
    }
}
