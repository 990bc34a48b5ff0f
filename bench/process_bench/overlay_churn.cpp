/*
 * Starts a process of its own, lays four canvases over the SLM in a two-by-two grid of quarter
 * tiles, and shows a pattern on each. It then redefines four overlays for every combination of
 * their modes, going through all combinations twice, and draws each combination with a show on
 * handle `firstId`. The process's resident memory is read after the warm-up steps, after the first
 * pass and at the end. The figure held against the target is the growth from the warm-up reading
 * to the end.
 */
#include "overlay_churn.h"

#include "probe_steps.h"
#include "served.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "bench_support/figure_line.h"
#include "bench_support/probe_bound.h"
#include "bench_support/process_readings.h"

#include <chrono>
#include <iterator>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

void overlayChurn(const std::filesystem::path& folder)
{
    constexpr int width = simulated_slm::width / 2, height = simulated_slm::height / 2;
    constexpr uint32_t firstId = 8000;
    constexpr int overlays = 4, modes = 4, warmUp = 20;
    const ProbeBound bound(5min);
    const uint8_t masks[] = {1, 2, 3};
    int combinations = 1;
    // modes to the power of overlays: 4^4 = 256 combinations, so the loop below runs 512 steps.
    for (int i = 0; i < overlays; ++i)
        combinations *= modes;
    const auto [process, sdk] = served(folder);
    std::vector<QUORVEL::Canvas> layout;
    for (int i = 0; i < overlays; ++i)
        layout.push_back({uint8_t(i), int16_t(i % 2 * width), int16_t(i / 2 * height), width, height});
    bool ready = sdk && sdk->set_canvases(layout).has_value();
    for (int i = 0; i < overlays && ready; ++i) {
        // The pattern levels run 40, 90, 140, 190; a failed preload skips the show, and `ready`
        // stays true only while every show answers Visible.
        const auto shown = preload(*sdk, firstId + uint32_t(i), 256, 256, uint8_t(40 + 50 * i))
                               ? sdk->show(firstId + uint32_t(i), 0, uint8_t(i))
                               : std::nullopt;
        ready = shown && shown->state == SLMData::Visible;
    }
    if (!ready) {
        printNotMeasured("overlay churn: the canvases could not be set up");
        return;
    }
    double early = 0.0, once = 0.0;
    for (int step = 0; step < 2 * combinations; ++step) {
        if (bound.passed()) {
            printNotMeasured("overlay churn: only %d of %d combinations drawn %s", step, 2 * combinations,
                             bound.within().c_str());
            return;
        }
        // The second pass repeats the same 256 combinations, so memory that still grows then comes
        // from repeating them.
        const int combination = step % combinations;
        // The mask cycles through 1, 2, 3 with the combination number: combination 5 takes
        // masks[2] = 3.
        const uint8_t mask = masks[size_t(combination) % std::size(masks)];
        // `digits` reads the combination in base 4, one digit an overlay: 27 gives modes 3, 2, 1,
        // 0 to overlays 1 to 4.
        for (int i = 0, digits = combination; i < overlays; ++i, digits /= modes) {
            const uint8_t id = uint8_t(i + 1);
            const int16_t x = int16_t(layout[size_t(i)].x), y = int16_t(layout[size_t(i)].y);
            // Each overlay is removed before it is set, so every combination defines it afresh.
            if (!sdk->remove_overlay(id) ||
                !sdk->set_overlay(id, x, y, width, height, {0.25f, 0.25f, 0.25f, 0.25f}, uint8_t(digits % modes), mask)) {
                printNotMeasured("overlay churn: combination %d could not be sent", combination);
                return;
            }
        }
        const auto shown = sdk->show(firstId);
        if (!shown || shown->state != SLMData::Visible) {
            printNotMeasured("overlay churn: combination %d was not drawn", combination);
            return;
        }
        // warmUp (20) is below combinations (256), so `early` is read during the first pass and
        // `once` at its last step.
        if (step + 1 == warmUp)
            early = residentMiB(process->pid());
        if (step + 1 == combinations)
            once = residentMiB(process->pid());
    }
    const double after = residentMiB(process->pid());
    // A reading of 0 counts as unreadable; `once` is only printed, so it is not checked.
    if (early == 0.0 || after == 0.0) {
        printNotMeasured("overlay churn: the process's resident memory could not be read");
        return;
    }
    printAgainstTarget(after - early <= 30.0, "at most 30 MiB more",
                       "overlay churn on %d canvases: RSS %6.1f MiB after %d combinations of modes and masks twice "
                       "(once through: %6.1f MiB)   after the first %d: %6.1f MiB",
                       overlays, after, combinations, once, warmUp, early);
    sdk->quit();
    process->wait_exit(patience);
}
