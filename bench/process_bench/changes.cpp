/*
 * Times how soon changes reach the simulated SLM screen by reading a small patch of it back.
 * changesOnTheSlm sets up a shown pattern, two gradients and an overlay. It then settles the two
 * pictures of each toggle with settledProbe. In rounds at random moments it times each form with
 * untilShown until the patch matches the settled picture, and compares every change with the 110
 * update measured in the same rounds. showBehindAFlood times a show with reply through timedShow,
 * first with nothing before it and then after a paced flood of colour matrices and Zernike values.
 */
#include "changes.h"

#include "probe_steps.h"
#include "served.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "SLMRendererBGFX/platform/desktop_capture.h"
#include "bench_support/figure_line.h"
#include "bench_support/percentile.h"
#include "bench_support/probe_bound.h"
#include "bench_support/processor_time.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A change the client sends in two forms that leave different pictures on
// the SLM: `send` sends the message of one form.
struct Toggle {
    // The name printed at the head of the change's line.
    const char* what;
    std::function<bool(bool form)> send;
};

// A patch of the SLM screen; empty when it cannot be read.
std::vector<uint8_t> probe()
{
    // The patch lies 600 px right of and 400 px below the SLM's corner and holds 64 by 16 pixels
    // of three bytes each, which is 3072 bytes.
    constexpr int x = 600, y = 400, width = 64, height = 16;
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    // An empty vector stands for no picture, so a failed read is told apart from any real patch.
    if (!captureDesktop(simulated_slm::x + x, simulated_slm::y + y, width, height, false, rgb.data()))
        rgb.clear();
    return rgb;
}

// The patch once the form sent is drawn for sure: unchanged through several
// repaints (a program built for it on a loaded machine takes a while).
std::vector<uint8_t> settledProbe(sdk_client& sdk, const Toggle& toggle, bool form)
{
    // Nothing is read when the send or the ping after it fails, and the result is then empty.
    if (!toggle.send(form) || !sdk.ping())
        return {};
    const auto start = BenchClock::now();
    auto since = start;
    std::vector<uint8_t> picture = probe();
    // The picture counts as settled once it has not changed for 1 s. One still changing 20 s after
    // the send is returned as it stands.
    while (BenchClock::now() - since < 1s && BenchClock::now() - start < 20s) {
        std::this_thread::sleep_for(20ms);
        std::vector<uint8_t> now = probe();
        // Each change restarts the quiet second: a change seen at 300 ms keeps the loop running
        // until at least 1.3 s.
        if (now != picture) {
            picture = std::move(now);
            since = BenchClock::now();
        }
    }
    return picture;
}

// How long a change may take to reach the SLM screen before it counts as lost.
constexpr auto changeLimit = 10s;

// Refresh periods from sending one form until the patch shows `expected`,
// read back every millisecond; nullopt when it did not within changeLimit.
std::optional<double> untilShown(const Toggle& toggle, bool form, const std::vector<uint8_t>& expected)
{
    const auto start = BenchClock::now();
    const auto deadline = start + changeLimit;
    // A send that fails counts as lost, the same as a change not shown in time.
    if (toggle.send(form))
        while (BenchClock::now() < deadline) {
            if (probe() == expected)
                return seconds(BenchClock::now() - start) * refreshRate;
            // Reading every millisecond keeps the timing within about a millisecond plus the time
            // of one screen read.
            std::this_thread::sleep_for(1ms);
        }
    return std::nullopt;
}

// Refresh periods from sending a show with reply to its answer; 0 when it
// was not Visible, with why in `failure`.
double timedShow(sdk_client& sdk, uint32_t id, std::string& failure)
{
    const auto start = BenchClock::now();
    // The time spans both the send and the state that comes back with the reply.
    const auto state = sdk.show(id);
    if (state && state->state == SLMData::Visible)
        return seconds(BenchClock::now() - start) * refreshRate;
    failure = notVisible(state);
    // Callers test for 0.0 to tell a failed show from a timed one.
    return 0.0;
}

} // namespace

void changesOnTheSlm(sdk_client& sdk)
{
    // Every loop below checks the bound, so the figure stops after 6 minutes; rounds left undone
    // are reported with bound.within().
    const ProbeBound bound(6min);
    constexpr int width = simulated_slm::width, height = simulated_slm::height;
    constexpr uint32_t shownId = 7000, gradientId = 7001, otherGradientId = 7002;
    constexpr uint8_t overlayId = 9;
    // The overlay covers the left half of the SLM at full height.
    constexpr int16_t overlayWidth = width / 2;
    std::vector<uint8_t> gradient(256 * 256), otherGradient(256 * 256);
    for (size_t i = 0; i < gradient.size(); ++i) {
        // A 256 by 256 ramp that wraps: row 200, column 100 (i = 51300) gives 100 + 200 = 300,
        // stored as 44.
        gradient[i] = uint8_t(i % 256 + i / 256);
        // The other gradient triples each byte with wrap-around, so 44 becomes 132; the two
        // gradients differ at most pixels, which lets the data toggle change the picture.
        otherGradient[i] = uint8_t(gradient[i] * 3);
    }
    const Toggle toggles[] = {
        {"110 update",
         [&](bool form) {
             message_datahandle_update_v1 shift;
             shift.handle_id = shownId;
             shift.parts = message_datahandle_update_v1::cyclic_shift_part;
             // One form shifts the pattern cyclically by a quarter, the other not at all.
             shift.cyclic_shift = form ? 0.25f : 0.0f;
             return sdk.send(shift);
         }},
        {"colour matrix (70)",
         [&](bool form) {
             const float g = form ? 0.5f : 1.0f;
             return sdk.set_color_matrix(0, {g, 0, 0, g, 0, 0, g, 0, 0});
         }},
        {"Zernike values (90)", [&](bool form) { return sdk.set_zernike_values(0, {1102, form ? 0.75f : 0.25f, 0.5f}); }},
        {"overlay weights (200)",
         [&](bool form) {
             const float w = form ? 0.5f : 0.25f;
             return sdk.set_overlay(overlayId, 0, 0, overlayWidth, height, {w, w, w, w}, 0, 1);
         }},
        {"overlay data (210)",
         [&](bool form) { return sdk.set_overlay_data(overlayId, form ? otherGradientId : gradientId); }},
    };
    // count is 5, and index 0, the 110 update, is the reference of the rest.
    constexpr size_t count = std::size(toggles);
    // Why a change has no figure; empty while it may have one. The 110
    // update is the reference of the others: without it they have none.
    std::string missing[count];

    // Each && skips the steps after the first one that fails, so ready is false from that step on.
    bool ready = preload(sdk, shownId, width, height, 0x60) &&
                 sdk.load_from_memory(gradientId, SLMData::Grayscale8, 256, 256, 256, gradient) &&
                 sdk.load_from_memory(otherGradientId, SLMData::Grayscale8, 256, 256, 256, otherGradient);
    const auto shown = ready ? sdk.show(shownId) : std::nullopt;
    ready = shown && shown->state == SLMData::Visible;
    for (int i = 0; i < 100 && ready; ++i) {
        // The gamma it has: the picture stays.
        message_datahandle_update_v1 same;
        same.handle_id = shownId;
        same.parts = message_datahandle_update_v1::gamma_part;
        same.gamma = 1.0f;
        // Each update waits for its answer, so all hundred have been taken before the overlay is
        // set.
        ready = sdk.update(same).has_value();
    }
    // The overlay starts with weights 0.25 and the first gradient, which is the false form of both
    // overlay toggles.
    ready = ready && sdk.set_overlay(overlayId, 0, 0, overlayWidth, height, {0.25f, 0.25f, 0.25f, 0.25f}, 0, 1) &&
            sdk.set_overlay_data(overlayId, gradientId) && sdk.ping();
    if (!ready)
        std::fill(std::begin(missing), std::end(missing), "the pattern or the overlay could not be set up");

    // Each form once, so that the programs that draw them are built; then
    // each form's picture, with every other change in its second form.
    for (size_t i = 0; i < count && ready && !bound.passed(); ++i) {
        // The pictures from this first pass are thrown away, since they may have been taken before
        // the programs were built.
        settledProbe(sdk, toggles[i], true);
        settledProbe(sdk, toggles[i], false);
    }
    std::vector<uint8_t> pictures[count][2];
    for (size_t i = 0; i < count && ready && !bound.passed(); ++i) {
        // Each toggle ends in its false form. So in the rounds below, every other change is in
        // that form when one is timed, just as when its pictures were taken.
        pictures[i][0] = settledProbe(sdk, toggles[i], true);
        pictures[i][1] = settledProbe(sdk, toggles[i], false);
        if (pictures[i][0].empty())
            missing[i] = "no picture of it: it was not answered, or the screen not read";
        else if (pictures[i][0] == pictures[i][1])
            missing[i] = "the same picture in both forms, each once unchanged for 1 s";
    }

    // The fixed seed makes the random waits the same in every run.
    std::mt19937 random(58);
    constexpr int rounds = 15;
    std::vector<double> periods[count];
    int lost[count] = {};
    int round = 0;
    // Nothing is timed without reference pictures; round then stays below rounds, but those
    // changes are skipped when the reasons are set.
    for (; round < rounds && ready && missing[0].empty() && !bound.passed(); ++round)
        for (size_t i = 0; i < count; ++i) {
            if (!missing[i].empty())
                continue;
            for (const bool form : {true, false}) {
                // A wait of 0 to 99 ms before each send puts the sends at random points in the
                // refresh period.
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
                // Form true is expected to show pictures[i][0], and form false pictures[i][1].
                if (const auto shownAfter = untilShown(toggles[i], form, pictures[i][form ? 0 : 1]))
                    periods[i].push_back(*shownAfter);
                else
                    ++lost[i];
            }
        }
    const bool referenceMissing = !missing[0].empty();
    for (size_t i = 0; i < count; ++i) {
        if (!missing[i].empty() || referenceMissing)
            continue;
        // Rounds fall short only when the bound passed, e.g. "only 9 of 15 rounds done".
        if (round < rounds)
            missing[i] = "only " + std::to_string(round) + " of " + std::to_string(rounds) + " rounds done " +
                         bound.within();
        else if (lost[i])
            missing[i] = std::to_string(lost[i]) + " of " + std::to_string(2 * rounds) + " changes " +
                         (lost[i] == 1 ? "was" : "were") + " not on the SLM within " +
                         std::to_string(int(seconds(changeLimit))) + " s";
    }
    // The loop starts at 1 because the 110 update has no line of its own. A missing reference is
    // given as the cause on every other change's line.
    for (size_t i = 1; i < count; ++i) {
        if (!missing[i].empty() || !missing[0].empty()) {
            printNotMeasured("change -> on the SLM, %s: %s%s", toggles[i].what,
                             missing[i].empty() ? "its reference, the 110 update: " : "",
                             (missing[i].empty() ? missing[0] : missing[i]).c_str());
            continue;
        }
        // The change passes when its median and p90 are each at most one period above the
        // reference's. A reference median of 2.0 allows 2.8 and fails 3.1. Percentile 1.0 is the
        // maximum.
        const double median = percentile(periods[i], 0.5), p90 = percentile(periods[i], 0.9);
        const double updateMedian = percentile(periods[0], 0.5), updateP90 = percentile(periods[0], 0.9);
        printAgainstTarget(median <= updateMedian + 1.0 && p90 <= updateP90 + 1.0,
                           "median and p90 within one period of the 110's",
                           "change -> on the SLM, %-22s median %5.2f, p90 %5.2f, max %5.2f refresh periods   "
                           "110 update: median %5.2f, p90 %5.2f, max %5.2f",
                           toggles[i].what, median, p90, percentile(periods[i], 1.0), updateMedian, updateP90,
                           percentile(periods[0], 1.0));
    }
    for (uint32_t id : {shownId, gradientId, otherGradientId})
        sdk.release(id);
}

void showBehindAFlood(sdk_client& sdk)
{
    constexpr uint32_t firstId = 7100, secondId = 7101;
    // Four messages per refresh period, for example 240 a second at 60 Hz.
    constexpr int rate = 4 * int(refreshRate);
    constexpr auto flood = 10s;
    const auto changeMatrix = [&](int i) {
        // g runs from 0.5 up to 63/64 in 64 steps, so i = 32 gives 0.75, and the Zernike value
        // follows i % 64 / 64 the same way.
        const float g = 0.5f + 0.5f * float(i % 64) / 64.0f;
        return sdk.set_color_matrix(0, {g, 0, 0, g, 0, 0, g, 0, 0});
    };
    const auto changeZernike = [&](int i) { return sdk.set_zernike_values(0, {1102, float(i % 64) / 64.0f, 0.5f}); };
    std::string failure;
    // Both kinds once, so that the programs they draw with are built.
    if (!preload(sdk, firstId, 256, 256, 0x40) || !preload(sdk, secondId, 256, 256, 0xC0) || !changeMatrix(0) ||
        !changeZernike(0) || timedShow(sdk, firstId, failure) == 0.0) {
        printNotMeasured("show behind a flood of changes: the handles could not be shown%s",
                         failure.empty() ? "" : (": the first show was " + failure).c_str());
        return;
    }
    std::this_thread::sleep_for(500ms);
    const double alone = timedShow(sdk, secondId, failure);
    if (alone == 0.0) {
        printNotMeasured("show behind a flood of changes: the show with nothing before it was %s", failure.c_str());
        return;
    }
    const auto start = BenchClock::now();
    int sent = 0;
    while (BenchClock::now() - start < flood) {
        // Even counts send a colour matrix and odd counts Zernike values, so the kinds alternate,
        // beginning with a matrix.
        if (!(sent % 2 ? changeZernike(sent) : changeMatrix(sent))) {
            printNotMeasured("show behind a flood of changes: change %d could not be sent within %.0f s", sent + 1,
                             seconds(patience));
            return;
        }
        ++sent;
        // The schedule is absolute: message n is due at start + n periods, so one late send does
        // not push back the others. With a rate of 240, 1000000 / 240 truncates to 4166 µs.
        std::this_thread::sleep_until(start + sent * std::chrono::microseconds(1000000 / rate));
    }
    // The handle shown first is shown again, since the second handle is still Visible.
    const double behind = timedShow(sdk, firstId, failure);
    if (behind == 0.0) {
        printNotMeasured("show behind a flood of changes: the show after them was %s", failure.c_str());
        return;
    }
    printAgainstTarget(behind <= 3.0, "at most 3",
                       "show behind a flood of changes: Visible %7.2f refresh periods after the last of %d messages "
                       "70 and 90 in turn (%d a second for %.0f s)   show with nothing before it: %5.2f",
                       behind, sent, rate, seconds(flood), alone);
    // Clears the Zernike values and restores the matrix used elsewhere as the identity, so later
    // figures on the same link do not inherit the flood's last values.
    sdk.set_zernike_values(0, {});
    sdk.set_color_matrix(0, {1, 0, 0, 1, 0, 0, 1, 0, 0});
    for (uint32_t id : {firstId, secondId})
        sdk.release(id);
}
