#include "stage_durations.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "SLMRendererBGFX/data/time_base.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

using S = SLMData;

// Stands for the first-visible time as a stage's start.
constexpr int first_visible = -1;
// Stands for the end of being visible: Finished, or now while Visible.
constexpr int visible_end = -2;

// A stage runs from its start stamp to the first stamp set among
// [end_first, end_last]; stages that a handle skipped are left out that way.
struct stage {
    int start;
    int end_first;
    int end_last;
};

constexpr stage stages[] = {
    {S::Issued, S::WaitingForProcessing, S::TransferringData},
    {S::WaitingForProcessing, S::LoadingFile, S::TransferringData},
    {S::LoadingFile, S::ConvertingData, S::TransferringData},
    {S::ConvertingData, S::ProcessingData, S::ProcessingData},
    {S::ProcessingData, S::WaitingForTransfer, S::WaitingForTransfer},
    {S::WaitingForTransfer, S::TransferringData, S::TransferringData},
    {S::TransferringData, S::ReadyToRender, S::ReadyToRender},
    {S::WaitingForRendering, S::Rendering, S::Rendering},
    {S::Rendering, S::WaitingToBecomeVisible, S::Visible},
    {S::WaitingToBecomeVisible, S::Visible, S::Visible},
    {first_visible, visible_end, visible_end},
    {S::Visible, visible_end, visible_end},
};
static_assert(std::size(stages) == stage_duration_count);

using stamps = std::array<uint32_t, S::StateCount>;

uint32_t first_stamp(const stamps& times, int first, int last)
{
    for (int state = first; state <= last; ++state) {
        if (const uint32_t stamp = times[size_t(state)])
            return stamp;
    }
    return 0;
}

stamps live_stamps(const SLMData& handle)
{
    stamps times;
    for (size_t state = 0; state < times.size(); ++state)
        times[state] = handle.stateTimes[state];
    return times;
}

// Saturates rather than wrapping: a handle visible for 40 s must not report
// a negative time.
int16_t to_wire(int32_t milliseconds)
{
    return int16_t(std::clamp<int32_t>(milliseconds, -1, std::numeric_limits<int16_t>::max()));
}

} // namespace

stage_duration_list stage_durations(const SLMData& handle, bool visible)
{
    // A repaint may be drawing a visible handle again right now, with the
    // times of its way to the screen renewed or cleared.
    const stamps times = visible ? handle.stateTimesAtLastVisible() : live_stamps(handle);
    const uint32_t end_of_visible = visible ? uint32_t(millisecondsSinceStart()) : times[S::Finished];
    stage_duration_list durations{};
    for (size_t i = 0; i < stage_duration_count; ++i) {
        const stage& s = stages[i];
        const uint32_t start = s.start == first_visible ? uint32_t(handle.firstVisibleTime) : times[size_t(s.start)];
        const uint32_t end = s.end_first == visible_end ? end_of_visible : first_stamp(times, s.end_first, s.end_last);
        durations[i] = to_wire(SLMData::timeSpan(start, end));
    }
    return durations;
}
