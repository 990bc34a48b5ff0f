// Which views into an offscreen target need not run again, and when the
// views into other windows run.

#include "other_window_schedule.h"
#include "view_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bgfx::detail::TargetHistory;
using bgfx::detail::ViewExecution;

// "0a" is view 0 with record "a"; a trailing "!" makes it not repeatable.
std::vector<ViewExecution> views(std::initializer_list<const char*> texts)
{
    // Single-digit view ids only, from text[0] - '0'. "1b!" becomes view 1 with record "b", not
    // repeatable, because the record then stops before the '!'. Texts must not be empty, since
    // back() is read.
    std::vector<ViewExecution> made;
    for (const std::string text : texts) {
        const bool repeatable = text.back() != '!';
        made.push_back({bgfx::ViewId(text[0] - '0'), text.substr(1, repeatable ? std::string::npos : text.size() - 2),
                        repeatable});
    }
    return made;
}

TEST(ViewHistory, OnlyTheViewsWhoseResultTheTargetHoldsAreSkipped)
{
    // In these cases, skipped is the length of held when now begins with exactly the held views
    // (same view, same record, all repeatable), and 0 otherwise. Views after the held ones run
    // whatever they are.
    const struct {
        const char* what;
        std::vector<ViewExecution> held, now;
        size_t skipped;
    } cases[] = {
        {"nothing changed", views({"0a", "1b"}), views({"0a", "1b"}), 2},
        {"the same clear of an empty view", views({"0c"}), views({"0c"}), 1},
        {"the first view changed", views({"0a", "1b"}), views({"0x", "1b"}), 0},
        // The second view may now cover less than before: run again, the
        // first overwrites what it no longer covers.
        {"a later view changed", views({"0a", "1b"}), views({"0a", "1x"}), 0},
        {"a later view is gone", views({"0a", "1b"}), views({"0a"}), 0},
        {"a view came after the held ones", views({"0a"}), views({"0a", "1b"}), 1},
        {"the held view now comes after another", views({"1b"}), views({"0a", "1b"}), 0},
        {"same record in another view", views({"0a"}), views({"2a"}), 0},
        {"nothing known of the target", views({}), views({"0a"}), 0},
        {"a view that cannot run twice alike", views({"0a"}), views({"0a!"}), 0},
        {"one that cannot after the held ones", views({"0a"}), views({"0a", "1b!"}), 1},
        {"no views this frame", views({"0a"}), views({}), 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(bgfx::detail::skippablePrefix(each.held, each.now), each.skipped);
    }
}

TEST(ViewHistory, ATargetHoldsWhatRanLastUnlessAViewCannotRunTwiceAlike)
{
    const std::vector<ViewExecution> repeatable = views({"0a", "1b"});
    // Fed back, the history of an all-repeatable run skips both views, while a run with a
    // non-repeatable view leaves nothing held.
    const TargetHistory held = bgfx::detail::historyAfter(repeatable);
    EXPECT_EQ(bgfx::detail::skippablePrefix(held, repeatable), 2u);
    EXPECT_TRUE(bgfx::detail::historyAfter(views({"0a", "1b!"})).empty());
}

TEST(OtherWindowSchedule, OtherWindowsRunInTheTimeLeftAndWhenTheyWaitedTooLong)
{
    using namespace std::chrono_literals;
    using Clock = bgfx::detail::OtherWindowSchedule::Clock;
    const Clock::time_point start{};
    bgfx::detail::OtherWindowSchedule schedule;
    // Nothing has run yet, so other windows are overdue at once.
    EXPECT_TRUE(schedule.overdue(start));
    // Records a run of 4 ms that ends at start + 4 ms.
    schedule.ran(start, start + 4ms);
    // A run fits when the last run's duration, added to the first time, stays within the second:
    // 10 + 4 = 14 fits a 14 ms limit but not a 13 ms one.
    EXPECT_TRUE(schedule.fitsBefore(start + 10ms, start + 14ms));
    EXPECT_FALSE(schedule.fitsBefore(start + 10ms, start + 13ms));
    // The wait counts from the end of the last run at start + 4 ms, and reaching kLongestWait
    // exactly makes it overdue.
    EXPECT_FALSE(schedule.overdue(start + 4ms + bgfx::detail::OtherWindowSchedule::kLongestWait - 1ms));
    EXPECT_TRUE(schedule.overdue(start + 4ms + bgfx::detail::OtherWindowSchedule::kLongestWait));
}

} // namespace
