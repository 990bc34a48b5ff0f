/*
 * Compares what a target holds with the frame's views to count the views that can be skipped, and
 * records what the target holds afterwards.
 */
#include "view_history.h"

#include <algorithm>
#include <utility>

namespace bgfx::detail {

size_t skippablePrefix(const TargetHistory& held, const std::vector<ViewExecution>& now)
{
    // Held [A,B] against now [A,B,C] gives 2; an unknown or longer history gives 0.
    if (held.empty() || held.size() > now.size())
        return 0;
    for (size_t i = 0; i < held.size(); ++i)
        if (!now[i].repeatable || now[i].view != held[i].view || now[i].record != held[i].record)
            return 0;
    return held.size();
}

TargetHistory historyAfter(std::vector<ViewExecution> now)
{
    const bool repeatable =
        std::all_of(now.begin(), now.end(), [](const ViewExecution& each) { return each.repeatable; });
    // A single unrepeatable view makes the target's contents unknown.
    return repeatable ? std::move(now) : TargetHistory();
}

} // namespace bgfx::detail
