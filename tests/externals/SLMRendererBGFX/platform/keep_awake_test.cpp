// The keep-awake layer on an X server: holding the display suspends the
// screen saver, giving it back undoes that, and only continuous requests
// change what is held. Xvfb has no DPMS, which the layer must notice.

#include "platform/keep_awake.h"

#include <gtest/gtest.h>

namespace {

using namespace keep_awake;

TEST(KeepAwake, HoldsAndGivesBackTheDisplayOnTheXServer)
{
    const struct {
        const char* name;
        uint32_t flags;
        bool suspended;
    } steps[] = {
        {"display required", continuous | system_required | display_required, true},
        {"held again", continuous | display_required, true},
        {"without continuous nothing changes", 0, true},
        {"given back", continuous, false},
        {"system only holds no display", continuous | system_required, false},
        {"without continuous nothing is held", display_required, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const uint64_t before = recorded().requests;
        request(step.flags);
        const record after = recorded();
        EXPECT_EQ(after.requests, before + 1);
        EXPECT_EQ(after.flags, step.flags);
        EXPECT_EQ(after.screenSaverSuspended, step.suspended);
        EXPECT_FALSE(after.dpmsSwitchedOff);
    }
}

} // namespace
