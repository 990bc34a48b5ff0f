// The display process on the simulated SLM, driven through the SDK link as
// a client application drives it. Each figure is printed beside its
// reference (raw loopback sockets measured in the same run, or the target)
// and with its verdict. Every figure has its line in every run: one that
// could not be measured says why, and the figures after it run on a fresh
// process and link. Each probe has a bound on its time, so that a loaded
// machine holds up none of the figures after it.
//
//   round trip 150 -> 140      beside a raw loopback ping-pong with one
//                              hand-over between threads, and without
//   message 50 throughput      beside raw loopback TCP with the same bytes
//   page faults of a new 1080p pattern (message 50, then 130) in the steady
//                              state, beside the pages of one copy of its pixels
//   a new 1080p pattern Visible, in refresh periods, beside the show of a
//                              loaded handle
//   show -> Visible in frames  beside the next frame after the duration
//   one SLM frame's processor  (shows of duration 1 in turn)
//   240 handles, duration 1    frames dropped, beside a plain quad sequence
//                              of this process on the same present path,
//                              on a quiet machine and with half the cores busy;
//                              with a 640x400 preview open, beside the time
//                              without it
//   120 handles of 10 frames   with the preview resized every 35 ms from
//                              outside, beside the preview standing still
//   120 one-frame shows        each behind messages 40 that resize and zoom
//                              the preview, beside the shows alone
//   SIGTERM during a sequence  the time until the process has ended, beside
//                              one refresh period
//   idle CPU with a client and a pattern shown, in SLM frames of processor
//                              time a second
//   change -> on the SLM       a colour matrix (70), Zernike values (90) and
//                              an overlay's weights (200) and data (210), in
//                              refresh periods until the SLM screen shows
//                              them, beside a 110 update of the shown handle
//   show behind a flood of     a show with reply after 10 s of 70 and 90 in
//   changes                    turn at 4x the refresh rate, in refresh periods
//                              from the last change to Visible, beside a show
//                              with nothing before it
//   overlay churn              RSS after cycling twice through every
//                              combination of overlay modes and masks on four
//                              canvases by 200 and 220, beside RSS after the
//                              first 20 combinations (a process of its own)
//
// Names of figures on the command line run only those (figureNames below).

#include "SLMRendererBGFX/data/slm_data.h"
#include "SLMRendererBGFX/platform/desktop_capture.h"
#include "bench_support/core_load.h"
#include "bench_support/figure_line.h"
#include "bench_support/probe_bound.h"
#include "bench_support/processor_time.h"
#include "bench_support/quad_screen.h"
#include "support/loopback_client.h"
#include "support/pixolune_process.h"
#include "support/sdk_client.h"
#include "support/x_windows.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = BenchClock;

constexpr auto patience = 60s;
constexpr double refreshRate = 60.0;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

bool receiveAll(int fd, uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::recv(fd, bytes, count, 0);
        if (n <= 0)
            return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// A raw loopback link: a peer thread that accepts one connection and runs
// `serve` on it, and the connected client socket.
class RawLink {
public:
    explicit RawLink(std::function<void(int)> serve)
    {
        listener_ = bound_loopback_socket(0);
        ::listen(listener_, 1);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(bound_port(listener_));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        peer_ = std::thread([this, serve] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            serve(fd);
            ::close(fd);
        });
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at);
    }
    ~RawLink()
    {
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
        ::shutdown(listener_, SHUT_RDWR);
        peer_.join();
        ::close(listener_);
    }

    int client = -1;

private:
    int listener_ = -1;
    std::thread peer_;
};

// Round trips of an 8-byte request and a 16-byte answer, as 150 and 140 are,
// in seconds, over `link`.
std::vector<double> pingPongTimes(RawLink& link, int count)
{
    std::vector<double> times;
    uint8_t request[8] = {};
    uint8_t answer[16];
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        if (!send_all(link.client, request, sizeof request) || !receiveAll(link.client, answer, sizeof answer))
            break;
        times.push_back(seconds(Clock::now() - start));
    }
    return times;
}

// A peer that answers each request on the thread that read it.
std::vector<double> rawPingPong(int count)
{
    RawLink link([](int fd) {
        uint8_t request[8];
        const uint8_t answer[16] = {};
        while (receiveAll(fd, request, sizeof request) && send_all(fd, answer, sizeof answer)) {
        }
    });
    return pingPongTimes(link, count);
}

// A peer whose reading thread hands each request to another thread that
// answers it, through a mutex and a condition variable, as the process's
// link reader hands over a request that comes while it is reading.
std::vector<double> rawPingPongHandedOver(int count)
{
    RawLink link([](int fd) {
        std::mutex mutex;
        std::condition_variable handed;
        int pending = 0;
        bool ended = false;
        std::thread answering([&] {
            const uint8_t answer[16] = {};
            std::unique_lock<std::mutex> lock(mutex);
            for (;;) {
                handed.wait(lock, [&] { return pending > 0 || ended; });
                if (pending == 0)
                    return;
                --pending;
                lock.unlock();
                const bool sent = send_all(fd, answer, sizeof answer);
                lock.lock();
                if (!sent)
                    return;
            }
        });
        uint8_t request[8];
        while (receiveAll(fd, request, sizeof request)) {
            std::lock_guard<std::mutex> lock(mutex);
            ++pending;
            handed.notify_one();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        handed.notify_one();
        answering.join();
    });
    return pingPongTimes(link, count);
}

// Seconds from sending `out` to a one-byte answer of a peer that read it all.
double rawTransfer(const std::vector<uint8_t>& out)
{
    RawLink link([bytes = out.size()](int fd) {
        std::vector<uint8_t> in(bytes);
        const uint8_t done = 1;
        if (receiveAll(fd, in.data(), in.size()))
            send_all(fd, &done, 1);
    });
    uint8_t done = 0;
    const auto start = Clock::now();
    if (!send_all(link.client, out.data(), out.size()) || !receiveAll(link.client, &done, 1))
        return 0.0;
    return seconds(Clock::now() - start);
}

std::vector<double> processPings(sdk_client& sdk, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        if (!sdk.ping())
            break;
        times.push_back(seconds(Clock::now() - start));
    }
    return times;
}

// Seconds from sending a message 50 frame to its answer; 0 when none came.
// The answer is 120 when the handle is shown after loading, else the 140 of a
// ping sent behind it (messages are executed in turn). The handle is
// released afterwards, so the same frame can load it again.
double processLoad(sdk_client& sdk, const std::vector<uint8_t>& frame, uint32_t id, bool showAfterLoading)
{
    const auto start = Clock::now();
    if (!sdk.send_frame(frame))
        return 0.0;
    const bool answered = showAfterLoading ? sdk.receive<sdk_client::handle_state>().has_value() : sdk.ping().has_value();
    const double elapsed = seconds(Clock::now() - start);
    sdk.release(id);
    return answered ? elapsed : 0.0;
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

// A numbered field of a /proc stat file (counted as proc(5) counts them, from
// 1; from 3 on), 0 when the file has none.
unsigned long long statField(const fs::path& statFile, int number)
{
    std::ifstream stat(statFile);
    std::string line;
    std::getline(stat, line);
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(nameEnd + 2));
    std::string field;
    // The state (field 3) comes first here.
    for (int i = 3; fields >> field; ++i)
        if (i == number)
            return std::stoull(field);
    return 0;
}

// utime + stime (fields 14 and 15) of a /proc stat file, in seconds.
double cpuSecondsIn(const fs::path& statFile)
{
    return double(statField(statFile, 14) + statField(statFile, 15)) / double(::sysconf(_SC_CLK_TCK));
}

// The minor page faults of the whole process so far (field 10).
unsigned long long minorFaultsOf(pid_t pid)
{
    return statField("/proc/" + std::to_string(pid) + "/stat", 10);
}

// The whole process's CPU seconds, and those of Mesa's software rasteriser threads.
std::pair<double, double> cpuSecondsOf(pid_t pid)
{
    const fs::path process = "/proc/" + std::to_string(pid);
    double rasteriser = 0.0;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(process / "task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe", 0) == 0)
            rasteriser += cpuSecondsIn(task.path() / "stat");
    }
    return {cpuSecondsIn(process / "stat"), rasteriser};
}

constexpr int sequenceLength = 240;

// Frames a sequence of `count` frames missed at the refresh rate. Whole
// periods only: a sequence sent between two refreshes waits up to one period
// for its first picture, which is no dropped frame; each one dropped adds a
// whole period.
double dropped(double elapsed, int count)
{
    return std::max(0.0, std::floor(elapsed * refreshRate) - count);
}

// Frames dropped by a sequence of plain textured quads of the SLM's size,
// drawn by this process through the rendering layer's present path, quiet
// and with half of the cores busy.
std::pair<double, double> quadSequenceDropped()
{
    QuadScreen screen{uint16_t(simulated_slm::width), uint16_t(simulated_slm::height), uint32_t(refreshRate)};
    if (!screen.ok())
        return {-1.0, -1.0};
    screen.pace(true);
    const double quiet = dropped(screen.run(sequenceLength), sequenceLength);
    CoreLoad load;
    return {quiet, dropped(screen.run(sequenceLength), sequenceLength)};
}

// Why the answer to a show is no Visible: the time-out, or what it said.
std::string notVisible(const std::optional<sdk_client::handle_state>& state)
{
    if (!state)
        return "not answered within " + std::to_string(int(seconds(patience))) + " s";
    return "answered state " + std::to_string(int(state->state)) + ", error " + std::to_string(int(state->error_code));
}

// Loads a handle and waits until it can be shown; it is shown for `frames` frames.
bool preload(sdk_client& sdk, uint32_t id, int width, int height, uint8_t level, uint8_t frames = 1)
{
    const std::vector<uint8_t> pixels(size_t(width) * size_t(height), level);
    if (!sdk.load_from_memory(id, SLMData::Grayscale8, width, height, width, pixels))
        return false;
    message_datahandle_update_v1 wait;
    wait.handle_id = id;
    wait.wait_state = SLMData::ReadyToRender;
    if (frames != 1) {
        wait.parts = message_datahandle_update_v1::duration_part;
        wait.duration = frames;
    }
    const auto state = sdk.update(wait);
    return state && state->error_code == SLMData::NoError;
}

// The processor seconds of one SLM frame, from shows of duration 1 in turn:
// each draws the SLM pass, the deferred pass and the present. 0 when it was
// not measured.
double showToVisible(sdk_client& sdk, pid_t pid)
{
    const ProbeBound bound(3min);
    constexpr int width = simulated_slm::width, height = simulated_slm::height;
    if (!preload(sdk, 1001, width, height, 40) || !preload(sdk, 1002, width, height, 200)) {
        printNotMeasured("show -> Visible: the handles could not be loaded");
        return 0.0;
    }
    constexpr int count = 120;
    std::vector<double> frames;
    const double cpuStart = cpuSecondsOf(pid).first;
    for (int i = 0; i < count; ++i) {
        if (bound.passed()) {
            printNotMeasured("show -> Visible: only %d of %d shows done %s", i, count, bound.within().c_str());
            return 0.0;
        }
        const auto start = Clock::now();
        const auto state = sdk.show(1001 + uint32_t(i % 2));
        if (!state || state->state != SLMData::Visible) {
            printNotMeasured("show -> Visible: show %d of %d was %s", i + 1, count, notVisible(state).c_str());
            return 0.0;
        }
        frames.push_back(seconds(Clock::now() - start) * refreshRate);
    }
    const double cpu = cpuSecondsOf(pid).first - cpuStart;
    printAgainstTarget(percentile(frames, 0.5) <= 2.0, "a median of at most 1 frame after the duration (1 frame): 2 frames",
                       "show -> Visible:            median %5.2f frames, max %5.2f at %.0f Hz", percentile(frames, 0.5),
                       percentile(frames, 1.0), refreshRate);
    const double perFrame = cpu / double(frames.size());
    printForInformation("the unit of the idle figure; frame_bench splits it and sets its target",
                        "one SLM frame:              %6.2f ms processor of the process (SLM pass, deferred pass, present; %zu shows of duration 1 in turn)",
                        1000 * perFrame, frames.size());
    return perFrame;
}

// Seconds from sending the pattern's message 50 to the answer of its show
// (130 with reply), and from sending the show; both 0 when it was not shown.
std::pair<double, double> newPattern(sdk_client& sdk, const std::vector<uint8_t>& frame, uint32_t id)
{
    const auto start = Clock::now();
    if (!sdk.send_frame(frame))
        return {0.0, 0.0};
    const auto shown = Clock::now();
    const auto state = sdk.show(id);
    const auto end = Clock::now();
    if (!state || state->state != SLMData::Visible)
        return {0.0, 0.0};
    return {seconds(end - start), seconds(end - shown)};
}

// New 1080p patterns, each loaded (message 50), shown (130 with reply) and
// released: the page faults of the process per pattern in the steady state,
// after 20 warm-up patterns, and how soon each is Visible.
void newPatterns(sdk_client& sdk, pid_t pid)
{
    const ProbeBound bound(3min);
    constexpr int width = simulated_slm::width, height = simulated_slm::height;
    constexpr uint32_t id = 3000, loadedId = 3001;
    constexpr int warmUp = 20, count = 40;
    const size_t bytes = size_t(width) * height;
    const std::vector<uint8_t> frame =
        sdk_client::load_from_memory_frame(id, SLMData::Grayscale8, width, height, width, std::vector<uint8_t>(bytes, 0x50));
    if (!preload(sdk, loadedId, width, height, 0xA0)) {
        printNotMeasured("new 1080p patterns: the loaded handle could not be made");
        return;
    }
    std::vector<double> fromLoad, fromShow, loadedShow;
    unsigned long long faults = 0;
    for (int i = 0; i < warmUp + count; ++i) {
        if (bound.passed()) {
            printNotMeasured("new 1080p patterns: only %d of %d patterns shown %s", i, warmUp + count,
                             bound.within().c_str());
            return;
        }
        const unsigned long long before = minorFaultsOf(pid);
        const auto [load, show] = newPattern(sdk, frame, id);
        const bool released = sdk.release(id);
        // The release is executed once a message behind it is answered.
        const bool answered = sdk.ping().has_value();
        if (load == 0.0 || !released || !answered) {
            printNotMeasured("new 1080p patterns: pattern %d was not answered Visible, or the ping behind its release "
                             "not answered, within %.0f s",
                             i + 1, seconds(patience));
            return;
        }
        if (i < warmUp)
            continue;
        faults += minorFaultsOf(pid) - before;
        fromLoad.push_back(load * refreshRate);
        fromShow.push_back(show * refreshRate);
        const auto start = Clock::now();
        const auto state = sdk.show(loadedId);
        if (!state || state->state != SLMData::Visible) {
            printNotMeasured("new 1080p patterns: the show of the loaded handle after pattern %d was %s", i + 1,
                             notVisible(state).c_str());
            return;
        }
        loadedShow.push_back(seconds(Clock::now() - start) * refreshRate);
    }
    sdk.release(loadedId);
    const double faultsEach = double(faults) / count;
    printAgainstTarget(faultsEach <= 100.0, "at most 100 page faults each",
                       "new 1080p pattern, 50 + 130: %6.0f page faults each (%d after %d warm-up)   one copy of its pixels: %zu pages",
                       faultsEach, count, warmUp, (bytes + 4095) / 4096);
    printAgainstTarget(percentile(fromLoad, 0.5) <= 1.5, "at most 1.5 after its message 50",
                       "new 1080p pattern Visible:  median %5.2f refresh periods after its message 50 (%5.2f after its 130)   show of a loaded handle: median %5.2f",
                       percentile(fromLoad, 0.5), percentile(fromShow, 0.5), percentile(loadedShow, 0.5));
}

// The handles from `firstId` on in one message 130 without answers.
bool showSequence(sdk_client& sdk, uint32_t firstId, int count)
{
    std::vector<quorvel::network::HandleData> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({int32_t(firstId) + i, 0, 0});
    return sdk.show_without_reply(entries);
}

// How long the client waits for a sequence of `frames` frames to be over:
// the link's patience beyond the sequence drawn at a fifth of the refresh
// rate, which a heavily loaded machine comes down to.
std::chrono::milliseconds sequencePatience(int frames)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(patience) +
           std::chrono::milliseconds(int64_t(5000.0 * frames / refreshRate));
}

// Seconds until that sequence, of `frames` frames in all, has been shown; 0
// when it was not over within sequencePatience.
double timedSequence(sdk_client& sdk, uint32_t firstId, int count, int frames)
{
    sdk.set_patience(sequencePatience(frames));
    const auto start = Clock::now();
    // Messages are executed in turn: the ping's answer comes once every show has.
    const bool over = showSequence(sdk, firstId, count) && sdk.ping();
    const double elapsed = seconds(Clock::now() - start);
    sdk.set_patience(patience);
    return over ? elapsed : 0.0;
}

// Why a sequence has no figure.
std::string notOver(int frames)
{
    char text[96];
    std::snprintf(text, sizeof text, "not over within %.0f s (%.1f s at %.0f Hz)",
                  seconds(sequencePatience(frames)), frames / refreshRate, refreshRate);
    return text;
}

// The seconds a sequence of 240 handles of duration 1 takes, 0 when it
// failed; `conditions` says what ran beside it.
double sequence(sdk_client& sdk, const std::string& conditions, double referenceDropped, const ProbeBound& bound)
{
    constexpr int count = sequenceLength;
    // A quarter of the SLM each, so that 240 of them fit in memory on any machine.
    constexpr int width = simulated_slm::width / 2, height = simulated_slm::height / 2;
    constexpr uint32_t firstId = 2000;
    for (int i = 0; i < count; ++i) {
        if (bound.passed()) {
            printNotMeasured("sequence of %d (duration 1), %s: only %d handles loaded %s", count, conditions.c_str(), i,
                             bound.within().c_str());
            return 0.0;
        }
        if (!preload(sdk, firstId + uint32_t(i), width, height, uint8_t(i))) {
            printNotMeasured("sequence of %d (duration 1), %s: handle %d was not ready to render within %.0f s", count,
                             conditions.c_str(), i, seconds(patience));
            return 0.0;
        }
    }
    const double elapsed = timedSequence(sdk, firstId, count, count);
    if (elapsed == 0.0) {
        printNotMeasured("sequence of %d (duration 1), %s: %s", count, conditions.c_str(), notOver(count).c_str());
        return 0.0;
    }
    int neverVisible = 0;
    for (int i = 0; i < count; ++i) {
        message_datahandle_update_v1 query;
        query.handle_id = firstId + uint32_t(i);
        const auto state = sdk.update(query);
        if (!state) {
            printNotMeasured("sequence of %d (duration 1), %s: the state of handle %d was not answered within %.0f s",
                             count, conditions.c_str(), i, seconds(patience));
            return 0.0;
        }
        // Stage 10: visible since first shown, -1 when it never was.
        neverVisible += state->durations[10] < 0;
    }
    sdk.release(0xFFFFFFFF);
    if (referenceDropped < 0.0) {
        printForInformation("its reference, the plain quad sequence, could not be drawn",
                            "sequence of %d (duration 1), %s: %5.0f frames dropped, %5.1f fps, %d never visible", count,
                            conditions.c_str(), dropped(elapsed, count), count / elapsed, neverVisible);
        return elapsed;
    }
    printAgainstTarget(dropped(elapsed, count) <= referenceDropped, "no more dropped than the quad",
                       "sequence of %d (duration 1), %s: %5.0f frames dropped, %5.1f fps, %d never visible   plain quad sequence: %5.0f dropped",
                       count, conditions.c_str(), dropped(elapsed, count), count / elapsed, neverVisible,
                       referenceDropped);
    return elapsed;
}

// Opens (or closes) the preview window at 100,100 with 640 x 400, fitted.
bool preview(sdk_client& sdk, bool open)
{
    if (!(open ? sdk.show_preview_at(100, 100, 640, 400) : sdk.show_preview(false)))
        return false;
    // The window comes and goes on the process's main thread; give it time to.
    std::this_thread::sleep_for(2s);
    return sdk.ping().has_value();
}

// The sequence with the preview open and without, in alternate rounds. It
// stops at the first line not measured.
void sequenceWithPreview(sdk_client& sdk, double referenceDropped)
{
    const ProbeBound bound(8min);
    double without = 0.0, with = 0.0;
    constexpr int rounds = 2;
    for (int round = 1; round <= rounds; ++round) {
        const std::string numbered = " (round " + std::to_string(round) + " of " + std::to_string(rounds) + ")";
        const double closed = sequence(sdk, quietOrLoad() + numbered, referenceDropped, bound);
        if (closed == 0.0)
            return;
        if (!preview(sdk, true)) {
            printNotMeasured("sequence of %d (duration 1), preview open%s: the preview did not open", sequenceLength,
                             numbered.c_str());
            return;
        }
        const double open = sequence(sdk, "preview open" + numbered, referenceDropped, bound);
        if (open == 0.0)
            return;
        if (!preview(sdk, false)) {
            if (round < rounds)
                printNotMeasured("sequence of %d (duration 1), preview closed (round %d of %d): the preview did not "
                                 "close", sequenceLength, round + 1, rounds);
            else
                printNotMeasured("sequence of %d with a 640x400 preview open: the preview did not close",
                                 sequenceLength);
            return;
        }
        without += closed;
        with += open;
    }
    const double ratio = with / without;
    printAgainstTarget(ratio <= 1.3, "at most 1.3",
                       "sequence of %d with a 640x400 preview open: %5.2f s, without: %5.2f s (%d rounds each)   ratio %.2f",
                       sequenceLength, with, without, rounds, ratio);
}

// Small handles from `firstId` on, each shown for `frames` frames; why they
// are not all ready to render, empty when they are.
std::string preloadSequence(sdk_client& sdk, uint32_t firstId, int count, uint8_t frames, const ProbeBound& bound)
{
    for (int i = 0; i < count; ++i) {
        if (bound.passed())
            return "only " + std::to_string(i) + " of " + std::to_string(count) + " handles loaded " + bound.within();
        if (!preload(sdk, firstId + uint32_t(i), 256, 256, uint8_t(i * 37), frames))
            return "handle " + std::to_string(i + 1) + " was not ready to render within " +
                   std::to_string(int(seconds(patience))) + " s";
    }
    return {};
}

constexpr int dragCount = 120;
constexpr uint8_t dragFrames = 10;

// 120 handles of 10 frames with the preview open and standing still, then
// while it is resized every 35 ms from outside, as a window manager resizes
// it while the user drags its edge.
void sequenceWhilePreviewResized(sdk_client& sdk)
{
    const ProbeBound bound(4min);
    constexpr uint32_t firstId = 5000;
    constexpr int frames = dragCount * dragFrames;
    const std::string unloaded = preloadSequence(sdk, firstId, dragCount, dragFrames, bound);
    if (!unloaded.empty() || !preview(sdk, true)) {
        printNotMeasured("sequence with a resized preview: %s",
                         unloaded.empty() ? "the preview did not open" : unloaded.c_str());
        return;
    }
    const std::optional<unsigned long> window = x_windows::find("SLM Preview");
    if (!window) {
        printNotMeasured("sequence with a resized preview: no window \"SLM Preview\" to resize");
        return;
    }
    if (bound.passed()) {
        printNotMeasured("sequence with a resized preview: its sequences not begun %s", bound.within().c_str());
        return;
    }
    const double still = timedSequence(sdk, firstId, dragCount, frames);
    if (still == 0.0) {
        printNotMeasured("sequence with a resized preview: the sequence with the preview still was %s",
                         notOver(frames).c_str());
        return;
    }
    double resized = 0.0;
    int resizes = 0;
    {
        window_dragger dragger(*window, 35ms, 40);
        resized = timedSequence(sdk, firstId, dragCount, frames);
        resizes = dragger.resizes();
    }
    if (resized == 0.0) {
        printNotMeasured("sequence with a resized preview: the sequence while it was resized was %s",
                         notOver(frames).c_str());
        return;
    }
    preview(sdk, false);
    sdk.release(0xFFFFFFFF);
    const double ratio = resized / still;
    printAgainstTarget(ratio <= 1.1, "at most 1.1",
                       "sequence of %d x %d frames (%.1f s at %.0f Hz) with the preview resized every 35 ms (%d resizes): %5.2f s, preview still: %5.2f s   ratio %.2f",
                       dragCount, dragFrames, dragCount * dragFrames / refreshRate, refreshRate, resizes, resized,
                       still, ratio);
}

// 120 shows of one frame, each answered (130 with reply), alone and each
// behind a message 40 that resizes the preview and one that zooms it.
void showsBehindPreviewMessages(sdk_client& sdk)
{
    const ProbeBound bound(4min);
    constexpr uint32_t firstId = 6000;
    const std::string unloaded = preloadSequence(sdk, firstId, dragCount, 1, bound);
    if (!unloaded.empty() || !preview(sdk, true)) {
        printNotMeasured("%d shows of one frame, each behind messages 40 that resize and zoom the preview: %s",
                         dragCount, unloaded.empty() ? "the preview did not open" : unloaded.c_str());
        return;
    }
    std::string failure;
    const auto shows = [&](bool changing) {
        const auto start = Clock::now();
        for (int i = 0; i < dragCount; ++i) {
            if (bound.passed()) {
                failure = "only " + std::to_string(i) + " shows" + (changing ? " behind them" : " alone") + " done " +
                          bound.within();
                return 0.0;
            }
            const int grown = i % 2 ? 40 : 0;
            if (changing && (!sdk.show_preview_at(100, 100, 640 + grown, 400 + grown) ||
                             !sdk.set_preview_zoom(i % 2 ? 2.0f : 0.0f))) {
                failure = "the messages 40 before show " + std::to_string(i + 1) + " could not be sent";
                return 0.0;
            }
            // A repaint may take the shown handle through its drawing states again.
            const auto state = sdk.show(firstId + uint32_t(i));
            if (!state || state->error_code != SLMData::NoError) {
                failure = "show " + std::to_string(i + 1) + (changing ? " behind them" : " alone") + " was " +
                          notVisible(state);
                return 0.0;
            }
        }
        return seconds(Clock::now() - start);
    };
    const double alone = shows(false), changed = alone > 0.0 ? shows(true) : 0.0;
    if (changed == 0.0) {
        printNotMeasured("%d shows of one frame, each behind messages 40 that resize and zoom the preview: %s",
                         dragCount, failure.c_str());
        return;
    }
    preview(sdk, false);
    sdk.release(0xFFFFFFFF);
    printForInformation("what the messages 40 between the shows cost; no target is set for it",
                        "%d shows of one frame, each behind messages 40 that resize and zoom the preview: %5.2f s, alone: %5.2f s   ratio %.2f",
                        dragCount, changed, alone, changed / alone);
}

// With a 1080p pattern shown, the process only repaints every 100 ms.
void idleCpu(sdk_client& sdk, pid_t pid, double slmFrame)
{
    constexpr int width = simulated_slm::width, height = simulated_slm::height;
    constexpr uint32_t id = 4000;
    if (slmFrame == 0.0) {
        printNotMeasured("idle with a client and a pattern shown: its unit, one SLM frame, was not measured");
        return;
    }
    const auto shown = preload(sdk, id, width, height, 0x60) ? sdk.show(id) : std::nullopt;
    if (!shown || shown->state != SLMData::Visible) {
        printNotMeasured("idle with a client and a pattern shown: the pattern's show was %s", notVisible(shown).c_str());
        return;
    }
    const auto before = cpuSecondsOf(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(5s);
    const auto after = cpuSecondsOf(pid);
    const double elapsed = seconds(Clock::now() - start);
    const double perSecond = (after.first - before.first) / elapsed;
    const double framesASecond = perSecond / slmFrame;
    printAgainstTarget(framesASecond <= 6.5, "at most 6.5 SLM frames a second",
                       "idle with a client and a pattern shown, 5 s: %5.2f %% of a core (of which the software rasteriser: %5.2f %%) = %4.2f SLM frames of processor a second (one: %.2f ms)",
                       100.0 * perSecond, 100.0 * (after.second - before.second) / elapsed, framesASecond,
                       1000 * slmFrame);
    sdk.release(id);
}

// A change the client sends in two forms that leave different pictures on
// the SLM: `send` sends the message of one form.
struct Toggle {
    const char* what;
    std::function<bool(bool form)> send;
};

// A patch of the SLM screen; empty when it cannot be read.
std::vector<uint8_t> probe()
{
    constexpr int x = 600, y = 400, width = 64, height = 16;
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    if (!captureDesktop(simulated_slm::x + x, simulated_slm::y + y, width, height, false, rgb.data()))
        rgb.clear();
    return rgb;
}

// The patch once the form sent is drawn for sure: unchanged through several
// repaints (a program built for it on a loaded machine takes a while).
std::vector<uint8_t> settledProbe(sdk_client& sdk, const Toggle& toggle, bool form)
{
    if (!toggle.send(form) || !sdk.ping())
        return {};
    const auto start = Clock::now();
    auto since = start;
    std::vector<uint8_t> picture = probe();
    while (Clock::now() - since < 1s && Clock::now() - start < 20s) {
        std::this_thread::sleep_for(20ms);
        std::vector<uint8_t> now = probe();
        if (now != picture) {
            picture = std::move(now);
            since = Clock::now();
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
    const auto start = Clock::now();
    const auto deadline = start + changeLimit;
    if (toggle.send(form))
        while (Clock::now() < deadline) {
            if (probe() == expected)
                return seconds(Clock::now() - start) * refreshRate;
            std::this_thread::sleep_for(1ms);
        }
    return std::nullopt;
}

// A 1080p pattern is shown and updated a hundred times by 110, so that its
// change count stays far above its canvas's; an overlay on the canvases
// takes the data of a gradient. In each round every change is sent in one
// form and back, each at a random moment as a client would send it (not in
// step with the repaints), and timed until the SLM screen shows it; a 110
// update of the shown pattern in the same rounds is the reference.
void changesOnTheSlm(sdk_client& sdk)
{
    const ProbeBound bound(6min);
    constexpr int width = simulated_slm::width, height = simulated_slm::height;
    constexpr uint32_t shownId = 7000, gradientId = 7001, otherGradientId = 7002;
    constexpr uint8_t overlayId = 9;
    constexpr int16_t overlayWidth = width / 2;
    std::vector<uint8_t> gradient(256 * 256), otherGradient(256 * 256);
    for (size_t i = 0; i < gradient.size(); ++i) {
        gradient[i] = uint8_t(i % 256 + i / 256);
        otherGradient[i] = uint8_t(gradient[i] * 3);
    }
    const Toggle toggles[] = {
        {"110 update",
         [&](bool form) {
             message_datahandle_update_v1 shift;
             shift.handle_id = shownId;
             shift.parts = message_datahandle_update_v1::cyclic_shift_part;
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
    constexpr size_t count = std::size(toggles);
    // Why a change has no figure; empty while it may have one. The 110
    // update is the reference of the others: without it they have none.
    std::string missing[count];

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
        ready = sdk.update(same).has_value();
    }
    ready = ready && sdk.set_overlay(overlayId, 0, 0, overlayWidth, height, {0.25f, 0.25f, 0.25f, 0.25f}, 0, 1) &&
            sdk.set_overlay_data(overlayId, gradientId) && sdk.ping();
    if (!ready)
        std::fill(std::begin(missing), std::end(missing), "the pattern or the overlay could not be set up");

    // Each form once, so that the programs that draw them are built; then
    // each form's picture, with every other change in its second form.
    for (size_t i = 0; i < count && ready && !bound.passed(); ++i) {
        settledProbe(sdk, toggles[i], true);
        settledProbe(sdk, toggles[i], false);
    }
    std::vector<uint8_t> pictures[count][2];
    for (size_t i = 0; i < count && ready && !bound.passed(); ++i) {
        pictures[i][0] = settledProbe(sdk, toggles[i], true);
        pictures[i][1] = settledProbe(sdk, toggles[i], false);
        if (pictures[i][0].empty())
            missing[i] = "no picture of it: it was not answered, or the screen not read";
        else if (pictures[i][0] == pictures[i][1])
            missing[i] = "the same picture in both forms, each once unchanged for 1 s";
    }

    std::mt19937 random(58);
    constexpr int rounds = 15;
    std::vector<double> periods[count];
    int lost[count] = {};
    int round = 0;
    for (; round < rounds && ready && missing[0].empty() && !bound.passed(); ++round)
        for (size_t i = 0; i < count; ++i) {
            if (!missing[i].empty())
                continue;
            for (const bool form : {true, false}) {
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 100));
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
        if (round < rounds)
            missing[i] = "only " + std::to_string(round) + " of " + std::to_string(rounds) + " rounds done " +
                         bound.within();
        else if (lost[i])
            missing[i] = std::to_string(lost[i]) + " of " + std::to_string(2 * rounds) + " changes " +
                         (lost[i] == 1 ? "was" : "were") + " not on the SLM within " +
                         std::to_string(int(seconds(changeLimit))) + " s";
    }
    for (size_t i = 1; i < count; ++i) {
        if (!missing[i].empty() || !missing[0].empty()) {
            printNotMeasured("change -> on the SLM, %s: %s%s", toggles[i].what,
                             missing[i].empty() ? "its reference, the 110 update: " : "",
                             (missing[i].empty() ? missing[0] : missing[i]).c_str());
            continue;
        }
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

// Refresh periods from sending a show with reply to its answer; 0 when it
// was not Visible, with why in `failure`.
double timedShow(sdk_client& sdk, uint32_t id, std::string& failure)
{
    const auto start = Clock::now();
    const auto state = sdk.show(id);
    if (state && state->state == SLMData::Visible)
        return seconds(Clock::now() - start) * refreshRate;
    failure = notVisible(state);
    return 0.0;
}

// A slider on a lab's panel: colour matrices (70) and Zernike values (90) in
// turn at four times the refresh rate for 10 s, then a show with reply.
void showBehindAFlood(sdk_client& sdk)
{
    constexpr uint32_t firstId = 7100, secondId = 7101;
    constexpr int rate = 4 * int(refreshRate);
    constexpr auto flood = 10s;
    const auto changeMatrix = [&](int i) {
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
    const auto start = Clock::now();
    int sent = 0;
    while (Clock::now() - start < flood) {
        if (!(sent % 2 ? changeZernike(sent) : changeMatrix(sent))) {
            printNotMeasured("show behind a flood of changes: change %d could not be sent within %.0f s", sent + 1,
                             seconds(patience));
            return;
        }
        ++sent;
        std::this_thread::sleep_until(start + sent * std::chrono::microseconds(1000000 / rate));
    }
    const double behind = timedShow(sdk, firstId, failure);
    if (behind == 0.0) {
        printNotMeasured("show behind a flood of changes: the show after them was %s", failure.c_str());
        return;
    }
    printAgainstTarget(behind <= 3.0, "at most 3",
                       "show behind a flood of changes: Visible %7.2f refresh periods after the last of %d messages "
                       "70 and 90 in turn (%d a second for %.0f s)   show with nothing before it: %5.2f",
                       behind, sent, rate, seconds(flood), alone);
    sdk.set_zernike_values(0, {});
    sdk.set_color_matrix(0, {1, 0, 0, 1, 0, 0, 1, 0, 0});
    for (uint32_t id : {firstId, secondId})
        sdk.release(id);
}

// The display process and its configured client; the client is null when
// the process does not serve.
struct Served {
    std::unique_ptr<pixolune_process> process;
    std::unique_ptr<sdk_client> sdk;
};

// The process on the simulated SLM with its home in `folder`.
Served served(const fs::path& folder)
{
    const uint16_t port = unused_loopback_port();
    fs::create_directories(folder);
    pixolune_process::setup how;
    how.home = folder / "home";
    how.simulated_displays = simulated_slm::write(folder);
    how.arguments = {"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query};
    // Only the lines that are always written: debug lines would be measured too.
    how.debug_logging = false;
    auto process = std::make_unique<pixolune_process>(PIXOLUNE_PROCESS_EXECUTABLE, how);
    auto sdk = sdk_client::connect(port, patience);
    if (!sdk || !sdk->configure()) {
        std::fprintf(stderr, "process_bench: the process does not serve\n%s", process->output().c_str());
        return {std::move(process), nullptr};
    }
    sdk->set_patience(patience);
    return {std::move(process), std::move(sdk)};
}

// The resident memory of a process in MiB; 0 when it cannot be read.
double residentMiB(pid_t pid)
{
    return double(status_bytes(pid, "VmRSS:")) / double(1 << 20);
}

// Four canvases, each showing a pattern under an overlay of its own; the
// overlays go through every combination of their four modes, in turn with
// the mask of the canvases, of the SLM window and of both, each combination
// removed (220), defined (200) and drawn (a show with reply on canvas 0).
void overlayChurn(const fs::path& folder)
{
    constexpr int width = simulated_slm::width / 2, height = simulated_slm::height / 2;
    constexpr uint32_t firstId = 8000;
    constexpr int overlays = 4, modes = 4, warmUp = 20;
    const ProbeBound bound(5min);
    const uint8_t masks[] = {1, 2, 3};
    int combinations = 1;
    for (int i = 0; i < overlays; ++i)
        combinations *= modes;
    const auto [process, sdk] = served(folder);
    std::vector<QUORVEL::Canvas> layout;
    for (int i = 0; i < overlays; ++i)
        layout.push_back({uint8_t(i), int16_t(i % 2 * width), int16_t(i / 2 * height), width, height});
    bool ready = sdk && sdk->set_canvases(layout).has_value();
    for (int i = 0; i < overlays && ready; ++i) {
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
        const int combination = step % combinations;
        const uint8_t mask = masks[size_t(combination) % std::size(masks)];
        for (int i = 0, digits = combination; i < overlays; ++i, digits /= modes) {
            const uint8_t id = uint8_t(i + 1);
            const int16_t x = int16_t(layout[size_t(i)].x), y = int16_t(layout[size_t(i)].y);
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
        if (step + 1 == warmUp)
            early = residentMiB(process->pid());
        if (step + 1 == combinations)
            once = residentMiB(process->pid());
    }
    const double after = residentMiB(process->pid());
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

// SIGTERM 2 s into a sequence of 8 handles of 150 frames (20 s at 60 Hz),
// with the preview open: the seconds until the process has ended.
void sigtermDuringSequence(const fs::path& folder)
{
    const ProbeBound bound(2min);
    constexpr int count = 8;
    constexpr uint8_t frames = 150;
    const auto [process, sdk] = served(folder);
    if (!sdk || !preloadSequence(*sdk, 1, count, frames, bound).empty() || !preview(*sdk, true) ||
        !showSequence(*sdk, 1, count)) {
        printNotMeasured("SIGTERM during a sequence: the sequence did not start");
        return;
    }
    std::this_thread::sleep_for(2s);
    const auto start = Clock::now();
    process->signal(SIGTERM);
    const std::optional<int> code = process->wait_exit(patience);
    const double elapsed = seconds(Clock::now() - start);
    printAgainstTarget(code == 0 && elapsed <= 2.0 + 1.0 / refreshRate, "ended with 0 within 2 s + one period",
                       "SIGTERM 2 s into a sequence of %.0f s (%d x %d frames), preview open: ended with %d after %5.2f s   one refresh period: %.1f ms",
                       count * frames / refreshRate, count, frames, code.value_or(-1), elapsed, 1000 / refreshRate);
}

// The round trip, in alternate rounds with its references, so that all meet
// the same background: the process's start-up drawing and its repaints load
// the machine too.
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

// What the figures of a run share.
struct BenchRun {
    fs::path folder;
    // The process that the figures on the link run on, and its client.
    Served link;
    int links = 0;
    // Frames dropped by the plain quad sequence, quiet and loaded; below 0
    // when it could not be drawn.
    double quadQuiet = -1.0, quadLoaded = -1.0;
    // The idle figure counts in SLM frames of processor time; 0 until measured.
    double slmFrame = 0.0;
    // Lines not measured before the latest figure on the link began.
    unsigned notMeasuredBefore = 0;
    // False once a process did not serve: none is started again.
    bool serves = true;
};

// Ready for the next figure on the link: the link is replaced by a fresh
// process and client when the figure before was not measured, since answers
// to what timed out may still come on it and be taken for the next figure's.
// False when no process serves.
bool keepLink(BenchRun& run)
{
    if (notMeasuredLines() != run.notMeasuredBefore)
        run.link = {};
    if (!run.link.sdk && run.serves) {
        run.link = served(run.folder / ("process-" + std::to_string(++run.links)));
        run.serves = run.link.sdk != nullptr;
    }
    run.notMeasuredBefore = notMeasuredLines();
    return run.link.sdk != nullptr;
}

struct Figure {
    const char* name;
    // Runs on the run's link; else on a process of its own.
    bool onTheLink;
    // What its lines are about, in the order it prints them. A probe stops
    // at its first line not measured, so the lines it did not print come
    // after that one.
    std::vector<const char*> lines;
    void (*measure)(BenchRun& run);
};

// The figures by name, in the order they run; the command line may pick some.
const Figure figures[] = {
    {"round-trip", true, {"round trip 150 -> 140"}, [](BenchRun& run) { roundTrip(*run.link.sdk); }},
    {"throughput", true, {"message 50, 1920x1080 Grayscale8", "message 50, 3840x2160 GrayscaleFloat"},
     [](BenchRun& run) {
         throughput(*run.link.sdk, "1920x1080 Grayscale8:", SLMData::Grayscale8, 1920, 1080, 1, 100);
         if (keepLink(run))
             throughput(*run.link.sdk, "3840x2160 GrayscaleFloat:", SLMData::GrayscaleFloat, 3840, 2160, 4, 200);
     }},
    {"new-pattern", true, {"new 1080p pattern, 50 + 130", "new 1080p pattern Visible"},
     [](BenchRun& run) { newPatterns(*run.link.sdk, run.link.process->pid()); }},
    {"show", true, {"show -> Visible", "one SLM frame"},
     [](BenchRun& run) { run.slmFrame = showToVisible(*run.link.sdk, run.link.process->pid()); }},
    {"sequence", true, {"sequence of 240 (duration 1), loaded"},
     [](BenchRun& run) {
         CoreLoad load;
         sequence(*run.link.sdk,
                  "loaded (" + std::to_string(load.threads()) + " of the " +
                      std::to_string(std::thread::hardware_concurrency()) +
                      " cores kept busy by this benchmark beside it and beside its quad, as other programs would)",
                  run.quadLoaded, ProbeBound(3min));
     }},
    {"preview-open", true,
     {"sequence of 240 (duration 1), preview closed (round 1 of 2)",
      "sequence of 240 (duration 1), preview open (round 1 of 2)",
      "sequence of 240 (duration 1), preview closed (round 2 of 2)",
      "sequence of 240 (duration 1), preview open (round 2 of 2)", "sequence of 240 with a 640x400 preview open"},
     [](BenchRun& run) { sequenceWithPreview(*run.link.sdk, run.quadQuiet); }},
    {"preview-resized", true, {"sequence with a resized preview"},
     [](BenchRun& run) { sequenceWhilePreviewResized(*run.link.sdk); }},
    {"preview-messages", true, {"120 shows of one frame, each behind messages 40 that resize and zoom the preview"},
     [](BenchRun& run) { showsBehindPreviewMessages(*run.link.sdk); }},
    {"idle", true, {"idle with a client and a pattern shown"},
     [](BenchRun& run) { idleCpu(*run.link.sdk, run.link.process->pid(), run.slmFrame); }},
    {"change", true,
     {"change -> on the SLM, colour matrix (70)", "change -> on the SLM, Zernike values (90)",
      "change -> on the SLM, overlay weights (200)", "change -> on the SLM, overlay data (210)"},
     [](BenchRun& run) { changesOnTheSlm(*run.link.sdk); }},
    {"flood", true, {"show behind a flood of changes"}, [](BenchRun& run) { showBehindAFlood(*run.link.sdk); }},
    {"sigterm", false, {"SIGTERM during a sequence"},
     [](BenchRun& run) { sigtermDuringSequence(run.folder / "terminated"); }},
    {"churn", false, {"overlay churn"}, [](BenchRun& run) { overlayChurn(run.folder / "churn"); }},
};

// The lines of `figure` that its probe did not print, as not measured.
void printLinesNotPrinted(const Figure& figure, unsigned linesBefore, const BenchRun& run)
{
    const char* why = figure.onTheLink && !run.link.sdk ? "the display process did not serve"
                                                        : "its probe stopped at the line not measured before it";
    for (size_t i = figureLines() - linesBefore; i < figure.lines.size(); ++i)
        printNotMeasured("%s: %s", figure.lines[i], why);
}

bool isFigure(const std::string& name)
{
    return std::any_of(std::begin(figures), std::end(figures), [&](const Figure& each) { return name == each.name; });
}

// Quits the link's process; false when it did not end with 0. One whose
// last figure was not measured is killed.
bool endLink(BenchRun& run)
{
    if (notMeasuredLines() != run.notMeasuredBefore)
        run.link = {};
    if (!run.link.sdk)
        return true;
    run.link.sdk->quit();
    const std::optional<int> code = run.link.process->wait_exit(patience);
    run.link = {};
    if (code == 0)
        return true;
    std::fprintf(stderr, "process_bench: the process ended with %d\n", code.value_or(-1));
    return false;
}

int run(const fs::path& folder, const std::set<std::string>& picked)
{
    printConditions(renderingLayerRenderer());
    const auto wanted = [&](const std::string& name) {
        // The idle figure's unit is measured by the show figure.
        return picked.empty() || picked.count(name) > 0 || (name == "show" && picked.count("idle") > 0);
    };
    BenchRun run;
    run.folder = folder;
    if (wanted("sequence") || wanted("preview-open"))
        std::tie(run.quadQuiet, run.quadLoaded) = quadSequenceDropped();
    bool ended = true;
    for (const Figure& figure : figures) {
        if (!wanted(figure.name))
            continue;
        const unsigned linesBefore = figureLines();
        if (!figure.onTheLink) {
            ended = endLink(run) && ended;
            figure.measure(run);
        } else if (keepLink(run)) {
            figure.measure(run);
        }
        printLinesNotPrinted(figure, linesBefore, run);
    }
    ended = endLink(run) && ended;
    return ended ? 0 : 1;
}

} // namespace

// Without arguments every figure runs; with names of figures, only those.
int main(int argc, char** argv)
{
    const std::set<std::string> picked(argv + 1, argv + argc);
    for (const std::string& name : picked)
        if (!isFigure(name)) {
            std::fprintf(stderr, "usage: process_bench [figure ...]; the figures:");
            for (const Figure& each : figures)
                std::fprintf(stderr, " %s", each.name);
            std::fprintf(stderr, "\n");
            return 2;
        }
    std::string pattern = (fs::temp_directory_path() / "pixolune-bench.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    const int result = run(pattern, picked);
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return result;
}
