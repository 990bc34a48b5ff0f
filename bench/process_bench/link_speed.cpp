#include "link_speed.h"

#include "served.h"

#include "SLMRendererBGFX/data/slm_data.h"
#include "bench_support/figure_line.h"
#include "bench_support/percentile.h"
#include "bench_support/probe_bound.h"
#include "bench_support/processor_time.h"
#include "bench_support/raw_link.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::vector<double> processPings(sdk_client& sdk, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = BenchClock::now();
        if (!sdk.ping())
            break;
        times.push_back(seconds(BenchClock::now() - start));
    }
    return times;
}

// Seconds from sending a message 50 frame to its answer; 0 when none came.
// The answer is 120 when the handle is shown after loading, else the 140 of a
// ping sent behind it (messages are executed in turn). The handle is
// released afterwards, so the same frame can load it again.
double processLoad(sdk_client& sdk, const std::vector<uint8_t>& frame, uint32_t id, bool showAfterLoading)
{
    const auto start = BenchClock::now();
    if (!sdk.send_frame(frame))
        return 0.0;
    const bool answered = showAfterLoading ? sdk.receive<sdk_client::handle_state>().has_value() : sdk.ping().has_value();
    const double elapsed = seconds(BenchClock::now() - start);
    sdk.release(id);
    return answered ? elapsed : 0.0;
}

} // namespace

void roundTrip(sdk_client& sdk)
{
    const ProbeBound bound(2min);
    constexpr int rounds = 10, each = 200;
    std::vector<double> pings, raw, handedOver;
    for (int round = 0; round < rounds; ++round) {
        if (bound.passed()) {
            printNotMeasured("round trip 150 -> 140: only %d of %d rounds done %s", round, rounds,
                             bound.within().c_str());
            return;
        }
        const std::vector<double> processRound = processPings(sdk, each), rawRound = rawPingPong(each),
                                  handedRound = rawPingPongHandedOver(each);
        if (processRound.size() != size_t(each) || rawRound.size() != size_t(each) ||
            handedRound.size() != size_t(each)) {
            printNotMeasured("round trip 150 -> 140: %s %zu of round %d was not answered%s",
                             processRound.size() != size_t(each) ? "ping" : "raw ping-pong",
                             std::min({processRound.size(), rawRound.size(), handedRound.size()}) + 1, round + 1,
                             processRound.size() != size_t(each)
                                 ? (" within " + std::to_string(int(seconds(patience))) + " s").c_str()
                                 : "");
            return;
        }
        pings.insert(pings.end(), processRound.begin(), processRound.end());
        raw.insert(raw.end(), rawRound.begin(), rawRound.end());
        handedOver.insert(handedOver.end(), handedRound.begin(), handedRound.end());
    }
    // The process loop reads the request and answers it itself, but the link
    // reader waits on the same socket, wakes beside it and takes the link's
    // mutex that the loop needs next: about a second hand-over's cost, where
    // the reference has one.
    printAgainstTarget(percentile(pings, 0.5) <= 2.0 * percentile(handedOver, 0.5),
                       "a median within 2x of raw with one hand-over",
                       "round trip 150 -> 140:      median %6.1f us, p99 %6.1f us   raw ping-pong with one hand-over between threads: median %6.1f us, p99 %6.1f us; without: median %6.1f us",
                       percentile(pings, 0.5) * 1e6, percentile(pings, 0.99) * 1e6,
                       percentile(handedOver, 0.5) * 1e6, percentile(handedOver, 0.99) * 1e6,
                       percentile(raw, 0.5) * 1e6);
}

// The process and the raw link send the same prepared frames, each sent once
// before anything is timed: making a frame (copying the image twice) is this
// client's work, not the process's, and on some machines the first send of
// freshly allocated memory costs the sender several times a later one.
void throughput(sdk_client& sdk, const char* what, uint8_t format, int width, int height, int bytesPerPixel,
                uint32_t firstId)
{
    const size_t bytes = size_t(width) * size_t(height) * size_t(bytesPerPixel);
    const std::vector<uint8_t> pixels(bytes, 0x20);
    const int pitch = width * bytesPerPixel;
    const std::vector<uint8_t> shownFrame = sdk_client::load_from_memory_frame(
        firstId, format, width, height, pitch, pixels, uint32_t(SLMData::ShowAfterLoading));
    const std::vector<uint8_t> loadedFrame =
        sdk_client::load_from_memory_frame(firstId + 1, format, width, height, pitch, pixels);
    const ProbeBound bound(2min);
    rawTransfer(shownFrame);
    rawTransfer(loadedFrame);
    std::vector<double> shown, loaded, raw;
    for (int i = 0; i < 5; ++i) {
        if (bound.passed()) {
            printNotMeasured("message 50, %s only %d of 5 loads done %s", what, i, bound.within().c_str());
            return;
        }
        shown.push_back(processLoad(sdk, shownFrame, firstId, true));
        loaded.push_back(processLoad(sdk, loadedFrame, firstId + 1, false));
        raw.push_back(rawTransfer(loadedFrame));
        if (shown.back() == 0.0 || loaded.back() == 0.0 || raw.back() == 0.0) {
            printNotMeasured("message 50, %s load %d was not answered within %.0f s%s", what, i + 1,
                             seconds(patience), raw.back() == 0.0 ? " on the raw loopback link" : "");
            return;
        }
    }
    const double mb = double(bytes) / 1e6;
    const double loadedRate = mb / percentile(loaded, 0.5), rawRate = mb / percentile(raw, 0.5);
    printAgainstTarget(loadedRate / rawRate >= 0.3, "loaded without showing at least 0.3 of raw",
                       "message 50, %-26s %8.1f MB/s to 120 (%8.1f MB/s loaded without showing, %4.2f of raw)   raw loopback TCP: %8.1f MB/s   (%.1f MB, median of 5)",
                       what, mb / percentile(shown, 0.5), loadedRate, loadedRate / rawRate, rawRate, mb);
}
