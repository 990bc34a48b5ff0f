/*
 * Checks the render-command queue: which commands queueCommand accepts or drops, the order
 * popCommand hands them out, and that empty pops, timed waits and takeFirstIf leave the out
 * argument alone. It also checks how the process-wide queue is published, withdrawn and cleared.
 * Commands are built from a type and an integer payload cast to a pointer, so equal payloads
 * compare equal. Each test either drains the queue into a vector and compares it with the expected
 * order, or runs producer threads against a waiting consumer to catch lost commands or lost
 * wake-ups.
 */
#include "data/render_command_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Lets cases tell commands of one type apart; the pointer is only compared here, never
// dereferenced.
void* tag(uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// The payload defaults to zero, so two commands of one type with no payload compare equal and
// count as a repeat.
RenderCommand command(RenderCommand::Type type, uintptr_t payload = 0)
{
    return RenderCommand{tag(payload), type};
}

// Pops until popCommand reports false, so the vector holds every queued command in the order the
// queue hands them out, and the queue is left empty.
std::vector<RenderCommand> drain(RenderCommandQueue& queue)
{
    std::vector<RenderCommand> taken;
    RenderCommand next;
    while (queue.popCommand(next))
        taken.push_back(next);
    return taken;
}

TEST(RenderCommandQueue, QueueingRules)
{
    const RenderCommand redraw = command(RenderCommand::Redraw);
    const RenderCommand changed = command(RenderCommand::DataHandleChanged);
    const RenderCommand grab1 = command(RenderCommand::GrabData, 1), grab2 = command(RenderCommand::GrabData, 2);
    const RenderCommand shown1 = command(RenderCommand::GetShownDataHandle, 1),
                        shown2 = command(RenderCommand::GetShownDataHandle, 2);
    const RenderCommand show = command(RenderCommand::ShowDataHandle, 7);
    const RenderCommand zernike = command(RenderCommand::ZernikeChanged),
                        matrix = command(RenderCommand::ColorMatrixChanged);
    const RenderCommand overlay1 = command(RenderCommand::OverlaysChanged, 1),
                        overlay2 = command(RenderCommand::OverlaysChanged, 2),
                        overlayData1 = command(RenderCommand::OverlayDataChanged, 1);
    // Built by casting a raw value to the type; the third case expects it queued once and its
    // immediate repeat dropped.
    const RenderCommand unknown = command(RenderCommand::Type(13));
    const RenderCommand preview = command(RenderCommand::PreviewChanged);
    // results[i] is the expected return of queueCommand for queued[i], true meaning accepted;
    // taken is the expected drain order. The last cases show that grabs and shown-handle queries
    // come out newest first, ahead of everything else: grab1, grab2, grab2 drain as grab2, grab2,
    // grab1.
    const struct {
        const char* name;
        std::vector<RenderCommand> queued;
        std::vector<bool> results;
        std::vector<RenderCommand> taken;
    } cases[] = {
        {"repeat dropped", {redraw, redraw}, {true, false}, {redraw}},
        {"a frame asked for again anywhere dropped", {redraw, changed, show, redraw}, {true, true, true, false},
         {redraw, changed, show}},
        {"changes in turn: one of each",
         {matrix, zernike, overlay1, overlayData1, overlay2, matrix, zernike, overlay1, overlayData1, overlay2, unknown,
          unknown},
         {true, true, true, true, true, false, false, false, false, false, true, false},
         {matrix, zernike, overlay1, overlayData1, overlay2, unknown}},
        {"other commands: only a repeat of the last", {preview, show, preview, show, show},
         {true, true, true, true, false}, {preview, show, preview, show}},
        {"equal show dropped", {show, show}, {true, false}, {show}},
        {"grab jumps the queue",
         {redraw, changed, show, command(RenderCommand::Redraw, 1), command(RenderCommand::ZernikeChanged), grab1},
         {true, true, true, true, true, true},
         {grab1, redraw, changed, show, command(RenderCommand::Redraw, 1), command(RenderCommand::ZernikeChanged)}},
        {"queries taken in reverse", {shown1, shown2}, {true, true}, {shown2, shown1}},
        {"grabs never dropped", {grab1, grab2, grab2}, {true, true, true}, {grab2, grab2, grab1}},
        {"repeat of the last behind a grab", {redraw, grab1, redraw}, {true, true, false}, {grab1, redraw}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh queue per case, so the dropping rules never see another case's commands.
        RenderCommandQueue queue;
        std::vector<bool> results;
        for (const RenderCommand& queued : c.queued)
            results.push_back(queue.queueCommand(queued));
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(drain(queue), c.taken);
    }
}

// The OverlaysChanged/42 value only marks the out argument, so that any write by the non-blocking
// pop or the 10 ms wait shows up.
TEST(RenderCommandQueue, EmptyQueueLeavesTheOutCommandAlone)
{
    RenderCommandQueue queue;
    const RenderCommand untouched = command(RenderCommand::OverlaysChanged, 42);
    RenderCommand out = untouched;
    EXPECT_FALSE(queue.popCommand(out));
    EXPECT_EQ(out, untouched);
    EXPECT_FALSE(queue.waitForCommand(out, 10ms));
    EXPECT_EQ(out, untouched);
}

// A first command that the taker does not accept stays first, and a later
// one is not taken in its place.
TEST(RenderCommandQueue, AFirstCommandNotAcceptedStaysQueued)
{
    RenderCommandQueue queue;
    const RenderCommand redraw = command(RenderCommand::Redraw), show = command(RenderCommand::ShowDataHandle, 7);
    ASSERT_TRUE(queue.queueCommand(redraw));
    ASSERT_TRUE(queue.queueCommand(show));
    // Only a ShowDataHandle is accepted, but the first queued command is a Redraw, so takeFirstIf
    // must give up after its 10 ms instead of skipping ahead to the later show.
    const auto onlyShows = [](const RenderCommand& first) { return first.type == RenderCommand::ShowDataHandle; };
    RenderCommand out = command(RenderCommand::OverlaysChanged, 42);
    EXPECT_FALSE(queue.takeFirstIf(out, onlyShows, 10ms));
    EXPECT_EQ(out, command(RenderCommand::OverlaysChanged, 42));
    // Both commands are still queued, in their original order.
    EXPECT_EQ(drain(queue), (std::vector<RenderCommand>{redraw, show}));
}

// While nothing is published, queueProcessRenderCommand returns false and the command is stored
// nowhere; only the Redraw sent while the queue was published lands in it.
TEST(RenderCommandQueue, ProcessQueueOnlyWhilePublished)
{
    const RenderCommand redraw = command(RenderCommand::Redraw);
    EXPECT_FALSE(queueProcessRenderCommand(redraw));
    RenderCommandQueue queue;
    setProcessRenderCommandQueue(&queue);
    EXPECT_TRUE(queueProcessRenderCommand(redraw));
    setProcessRenderCommandQueue(nullptr);
    EXPECT_FALSE(queueProcessRenderCommand(command(RenderCommand::ZernikeChanged)));
    EXPECT_EQ(drain(queue), std::vector<RenderCommand>{redraw});
}

// Withdrawing clears the published queue only when given the queue currently published:
// withdrawing first after second is published leaves second in place, as the accepted Redraw
// shows.
TEST(RenderCommandQueue, AWithdrawnQueueLeavesOneAlonePublishedSince)
{
    RenderCommandQueue first, second;
    setProcessRenderCommandQueue(&first);
    withdrawProcessRenderCommandQueue(&first);
    EXPECT_FALSE(queueProcessRenderCommand(command(RenderCommand::Redraw)));
    setProcessRenderCommandQueue(&second);
    withdrawProcessRenderCommandQueue(&first);
    EXPECT_TRUE(queueProcessRenderCommand(command(RenderCommand::Redraw)));
    withdrawProcessRenderCommandQueue(&second);
    EXPECT_EQ(drain(second), std::vector<RenderCommand>{command(RenderCommand::Redraw)});
}

// Producers queue distinct commands while the consumer sleeps between them:
// a lost wake-up leaves the consumer waiting out its 10 s and fails.
TEST(RenderCommandQueue, NoCommandAndNoWakeUpLostUnderLoad)
{
    // Each payload is unique: the producer index sits from bit 20 up and i+1 (at most 5000, below
    // 2^20) in the low bits. For example, producer 2 and i 9 give 0x20000A. Every seventh command
    // is a GrabData.
    constexpr int producers = 4, perProducer = 5000;
    RenderCommandQueue queue;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&queue, p] {
            for (int i = 0; i < perProducer; ++i) {
                const uintptr_t payload = uintptr_t(p) << 20 | uintptr_t(i + 1);
                const auto type = i % 7 == 0 ? RenderCommand::GrabData : RenderCommand::Redraw;
                // Distinct payloads mean no command is ever a repeat, so every one must be
                // accepted.
                EXPECT_TRUE(queue.queueCommand(command(type, payload)));
                // The short pauses let the queue run empty, so the consumer really has to block
                // and be woken.
                if (i % 64 == 0)
                    std::this_thread::sleep_for(100us);
            }
        });
    std::set<uintptr_t> received;
    RenderCommand next;
    bool lost = false;
    // Ends once all 20000 payloads have arrived or one wait times out; the set keeps a command
    // handed out twice from counting twice.
    while (received.size() < size_t(producers * perProducer) && !lost) {
        if (queue.waitForCommand(next, 10s))
            received.insert(reinterpret_cast<uintptr_t>(next.payload));
        else
            lost = true;
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(lost);
    EXPECT_EQ(received.size(), size_t(producers * perProducer));
}

// Clearing the process queue while others queue through it: once cleared,
// the queue can go at once.
TEST(RenderCommandQueue, ClearedProcessQueueIsNoLongerUsed)
{
    std::atomic<bool> done{false};
    std::thread producer([&] {
        // The return value is ignored because a queue is published only part of the time.
        for (uintptr_t i = 1; !done; ++i)
            queueProcessRenderCommand(command(RenderCommand::OverlaysChanged, i));
    });
    // Each round publishes a fresh heap queue, clears it and deletes it at once, so the producer
    // must never reach a queue after it has been cleared.
    for (int round = 0; round < 300; ++round) {
        auto* queue = new RenderCommandQueue;
        setProcessRenderCommandQueue(queue);
        std::this_thread::yield();
        setProcessRenderCommandQueue(nullptr);
        delete queue;
    }
    done = true;
    producer.join();
    // After the last clear nothing is published, so queuing fails.
    EXPECT_FALSE(queueProcessRenderCommand(command(RenderCommand::Redraw)));
}

} // namespace
