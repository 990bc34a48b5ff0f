#pragma once
// Which views into an offscreen target need not run again. A view's record
// holds everything its execution depends on (program, uniforms, textures and
// their contents, state, vertices, target, rectangle, clear); a view without
// blending writes the same pixels whatever the target held before, so
// running the views that last ran into a target again changes nothing.
//
// Views overlap, and a view that now covers less than it did would leave
// its old pixels where an earlier view, run again, overwrites them. So only
// a prefix of the frame's views is skipped, and only when it is exactly the
// sequence that last ran into the target: then the target holds its result
// and nothing else.

#include <bgfx/bgfx.h>

#include <string>
#include <vector>

namespace bgfx::detail {

struct ViewExecution {
    ViewId view = 0;
    std::string record;
    // Without blending, and reading nothing that this frame writes.
    bool repeatable = false;
};

// What a target holds: the views that last ran into it, in order; empty
// when that is unknown.
using TargetHistory = std::vector<ViewExecution>;

// How many leading views of `now` need not run into a target that holds `held`.
size_t skippablePrefix(const TargetHistory& held, const std::vector<ViewExecution>& now);

// What the target holds once `now` has run (its prefix skipped or not).
TargetHistory historyAfter(std::vector<ViewExecution> now);

} // namespace bgfx::detail
