// The render thread on the recording layer: start-up, which commands draw
// which views, shows and shown-handle queries, sequences whose handles
// repeat, frames that follow while any canvas needs them, canvas layouts,
// released handles, the process's queue pointer and stopping with commands
// still queued.

#include "render_thread_fixture.h"

#include <map>
#include <string>
#include <utility>

namespace {

using ViewSet = std::set<bgfx::ViewId>;

TEST_F(RenderThreadTest, StartUpMakesCanvas0OverTheBackBufferAndNamesTheWindowViews)
{
    ASSERT_TRUE(start(800, 600));
    std::vector<SLMCanvasInfo> canvases;
    thread->getCanvases(canvases);
    ASSERT_EQ(canvases.size(), 1u);
    EXPECT_EQ(canvases[0].id, 0);
    EXPECT_EQ((std::vector<int32_t>{canvases[0].x, canvases[0].y, canvases[0].width, canvases[0].height}),
              (std::vector<int32_t>{0, 0, 800, 600}));
    std::map<int32_t, std::string> names;
    thread->getCanvasNames(names);
    EXPECT_EQ(names, (std::map<int32_t, std::string>{{0, "Canvas #0"}}));
    EXPECT_EQ(recording_layer::view(SLMCanvasMap::Canvas0View).name, "Canvas #0");
    EXPECT_EQ(recording_layer::view(SLMThreadRender::SlmWindowView).name, "SLM Window");
    EXPECT_EQ(recording_layer::view(SLMThreadRender::PreviewView).name, "Shared Context");
    EXPECT_EQ(passes->startCount.load(), 1);
    // Start-up submits exactly one frame of its own before any command is queued.
    EXPECT_EQ(recording_layer::frameCount(), 1u);
    // Not an OpenGL backend: the deferred mode of the other backends.
    EXPECT_EQ(thread->deferredMode.load(), 160);
}

TEST_F(RenderThreadTest, AFailedStartAnswersThreeAndEveryQueuedWaiter)
{
    recording_layer::setInitResult(false);
    // Built without start(), so that no initialization is set and a show can be queued before the
    // thread runs.
    thread = std::make_unique<SLMThreadRender>(
        nullptr, [this](SLMThreadRender& owner) { auto made = std::make_unique<RecordingPasses>(owner); passes = made.get(); return made; });
    SLMDataRef handle = readyHandle(1);
    Show& queued = show(handle, 0);
    thread->start(quorvel::threadex::normal, "render");
    ASSERT_TRUE(eventually([&] { return thread->initResult() != SLMThreadRender::InitPending; }));
    EXPECT_EQ(thread->initResult(), SLMThreadRender::InitFailed);
    EXPECT_TRUE(answered(queued.answer, SLMData::ErrorDisplayFailed));
    // show() bound the handle to canvas 0; the failed start unbinds it again.
    EXPECT_EQ(handle->canvas.load(), SLMData::NoCanvas);
    // After a failed start the queue refuses any further command.
    EXPECT_FALSE(thread->queueCommand(command(RenderCommand::Redraw)));
}

// With an offscreen target and the SLM window shown: the canvas pass draws
// canvas 0's view, the SLM window's deferred pass its own.
TEST_F(RenderThreadTest, DispatchTable)
{
    // Offscreen is wanted, so the canvas pass draws into an offscreen target that the SLM window's
    // pass then shows.
    ASSERT_TRUE(start(640, 480, true));
    ASSERT_TRUE(openSlmWindow(640, 480));
    ASSERT_TRUE(bgfx::isValid(thread->offscreen.frameBuffer));

    SLMDataRef shown = readyHandle(1), shownInBlock = readyHandle(2);
    SLMThreadRender::GrabDataCommand grabCanvas, grabWhole;
    grabCanvas.request.target = 0;
    grabWhole.request.target = GrabDataRequest::WholeImage;
    SLMThreadRender::ShownDataHandleQuery query;

    const ViewSet canvasAndWindow{SLMCanvasMap::Canvas0View, SLMThreadRender::SlmWindowView};
    // Each case queues one command and states whether it must produce exactly one frame and which
    // views that frame draws; `frame` false means it must produce none.
    const struct {
        const char* name;
        std::function<void()> queue;
        bool frame;
        ViewSet views;
    } cases[] = {
        {"SlmWindowChanged", [&] { thread->queueCommand(command(RenderCommand::SlmWindowChanged)); }, true,
         canvasAndWindow},
        {"CanvasesChanged", [&] { thread->queueCommand(command(RenderCommand::CanvasesChanged)); }, false, {}},
        {"PreviewRectChanged without preview",
         [&] { thread->queueCommand(command(RenderCommand::PreviewRectChanged)); }, true,
         {SLMThreadRender::SlmWindowView}},
        {"PreviewChanged without preview", [&] { thread->queueCommand(command(RenderCommand::PreviewChanged)); },
         true, {}},
        {"Redraw", [&] { thread->queueCommand(command(RenderCommand::Redraw)); }, true, canvasAndWindow},
        {"UploadDataHandle",
         [&] {
             // A handle made from a file that was never prepared: its upload fails and draws no
             // frame.
             SLMDataRef empty = SLMDataBGFX::createFromFile(L"none", 0, 1.0f, 0, 0);
             thread->queueCommand(command(RenderCommand::UploadDataHandle, SLMDataRef(empty).detach()));
         },
         false, {}},
        {"ShowDataHandle", [&] { show(shown, 0); }, true, canvasAndWindow},
        {"ShowDataHandles",
         [&] {
             // Binds the handle to canvas 0 only when it has no canvas yet, the same step show()
             // takes, before it goes into a one-entry block.
             uint8_t none = SLMData::NoCanvas;
             shownInBlock->canvas.compare_exchange_strong(none, 0);
             RenderCommand block = makeShowDataHandlesCommand(1);
             setShowDataHandlesEntry(block, 0, shownInBlock);
             thread->queueCommand(block);
         },
         true, canvasAndWindow},
        {"DataHandleChanged", [&] { thread->queueCommand(command(RenderCommand::DataHandleChanged)); }, true,
         canvasAndWindow},
        {"GrabData of a canvas", [&] { thread->queueCommand(command(RenderCommand::GrabData, &grabCanvas)); }, false,
         {}},
        {"GrabData of the whole image", [&] { thread->queueCommand(command(RenderCommand::GrabData, &grabWhole)); },
         true, canvasAndWindow},
        {"ZernikeChanged", [&] { thread->queueCommand(command(RenderCommand::ZernikeChanged)); }, true,
         canvasAndWindow},
        {"ColorMatrixChanged", [&] { thread->queueCommand(command(RenderCommand::ColorMatrixChanged)); }, true,
         canvasAndWindow},
        {"RenderTargetsChanged", [&] { thread->queueCommand(command(RenderCommand::RenderTargetsChanged)); }, true,
         canvasAndWindow},
        {"type 13", [&] { thread->queueCommand(command(13)); }, true, canvasAndWindow},
        {"GetShownDataHandle", [&] { thread->queueCommand(command(RenderCommand::GetShownDataHandle, &query)); },
         false, {}},
        {"type 15", [&] { thread->queueCommand(command(15)); }, true, canvasAndWindow},
        {"OverlaysChanged", [&] { thread->queueCommand(command(RenderCommand::OverlaysChanged)); }, true,
         canvasAndWindow},
        {"OverlayDataChanged", [&] { thread->queueCommand(command(RenderCommand::OverlayDataChanged)); }, true,
         canvasAndWindow},
        {"type 99", [&] { thread->queueCommand(command(99)); }, true, canvasAndWindow},
    };
    // Frames are counted from a mark taken before each command. settle() queues its probe shows
    // after the command, and these are answered without taking a frame of their own, so only
    // frames caused by the case are counted.
    for (const auto& each : cases) {
        const size_t mark = recording_layer::frameCount();
        each.queue();
        ASSERT_TRUE(settle()) << each.name;
        const auto frames = framesSince(mark);
        if (each.frame) {
            ASSERT_EQ(frames.size(), 1u) << each.name;
            EXPECT_EQ(frames[0], each.views) << each.name;
        } else {
            EXPECT_TRUE(frames.empty()) << each.name;
        }
    }

    // Both grabs were answered during the loop, so their futures must already be ready without
    // waiting.
    auto canvasGrab = grabCanvas.promise.get_future();
    auto wholeGrab = grabWhole.promise.get_future();
    ASSERT_EQ(canvasGrab.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    ASSERT_EQ(wholeGrab.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ((std::pair<int, int>{canvasGrab.get().width, wholeGrab.get().height}), (std::pair<int, int>{3, 2}));
    auto shownQuery = query.promise.get_future();
    ASSERT_EQ(shownQuery.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // The query's answer carries a reference owned by the caller; adopt() takes it over without
    // adding another.
    SLMDataRef answer = SLMDataRef::adopt(shownQuery.get());
    // The block's handle was shown after `shown`, so it is the one on canvas 0.
    EXPECT_EQ(answer.get(), shownInBlock.get());
}

TEST_F(RenderThreadTest, AFailedReadBackAnswersZeroByZero)
{
    ASSERT_TRUE(start());
    // With read-back failing, both a whole-image grab and a canvas grab must be answered with a 0
    // x 0 size.
    passes->readBackSucceeds = false;
    for (int32_t target : {GrabDataRequest::WholeImage, 0}) {
        SLMThreadRender::GrabDataCommand grab;
        grab.request.target = target;
        auto answer = grab.promise.get_future();
        thread->queueCommand(command(RenderCommand::GrabData, &grab));
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const SLMThreadRender::GrabDataResponse response = answer.get();
        EXPECT_EQ((std::pair<int, int>{response.width, response.height}), (std::pair<int, int>{0, 0})) << target;
    }
}

TEST_F(RenderThreadTest, AShowToAMissingCanvasIsAnsweredTwentyThreeAndUnbound)
{
    // Only canvas 0 exists after start-up, so canvas 5 cannot be found when the show is taken.
    ASSERT_TRUE(start());
    SLMDataRef handle = readyHandle(1);
    Show& refused = show(handle, 5);
    EXPECT_TRUE(answered(refused.answer, SLMData::ErrorCanvasNotFound));
    EXPECT_EQ(handle->state.load(), SLMData::Error);
    EXPECT_EQ(handle->errorCode.load(), SLMData::ErrorCanvasNotFound);
    // Free for a canvas that exists.
    EXPECT_EQ(handle->canvas.load(), SLMData::NoCanvas);
}

TEST_F(RenderThreadTest, ShownHandleQueries)
{
    ASSERT_TRUE(start());
    SLMDataRef handle = readyHandle(1);
    show(handle, 0);
    ASSERT_TRUE(settle());
    // The reference count before any query, as a baseline for the check after the loop.
    const int32_t references = handle->referenceCount();
    const struct {
        int32_t canvas;
        SLMData* expected;
    } cases[] = {{0, handle.get()}, {1, nullptr}, {128, nullptr}, {-1, nullptr}};
    for (const auto& each : cases) {
        SLMThreadRender::ShownDataHandleQuery query;
        query.canvas = each.canvas;
        auto answer = query.promise.get_future();
        thread->queueCommand(command(RenderCommand::GetShownDataHandle, &query));
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        SLMDataRef shown = SLMDataRef::adopt(answer.get());
        EXPECT_EQ(shown.get(), each.expected) << each.canvas;
    }
    // Each answer held one reference, which adopt() dropped again.
    EXPECT_EQ(handle->referenceCount(), references);
}

// A show is answered once its frame has ended; whatever comes before the
// next show then shares that show's frame instead of taking a frame of its
// own, which would keep the first handle on screen longer than its duration:
// redraws and preview changes, and one command of another kind (a new
// target, a present) with them. So it does when the pass finds them queued
// after its wait for the next show is over.
TEST_F(RenderThreadTest, ChangesAfterAnAnsweredShowShareTheNextShowsFrame)
{
    // Builds a closure that queues the given command types in order; `types` is captured by value,
    // so each closure keeps its own list.
    const auto queue = [this](std::vector<int32_t> types) {
        return [this, types] {
            for (const int32_t type : types)
                thread->queueCommand(command(type));
        };
    };
    const struct {
        const char* name;
        std::function<void()> between;
    } cases[] = {
        {"Redraw", queue({RenderCommand::Redraw})},
        {"preview changes and a redraw",
         queue({RenderCommand::PreviewRectChanged, RenderCommand::PreviewChanged, RenderCommand::Redraw,
                RenderCommand::PreviewRectChanged})},
        {"RenderTargetsChanged", queue({RenderCommand::RenderTargetsChanged})},
        {"SlmWindowChanged between redraws",
         queue({RenderCommand::Redraw, RenderCommand::SlmWindowChanged, RenderCommand::PreviewChanged})},
        {"PresentSlmWindow",
         [this] { thread->queueCommand(command(RenderCommand::PresentSlmWindow, new std::promise<bool>)); }},
    };
    // The whole table runs twice: once with showJoinWait unset, so the thread keeps its own wait
    // for the next show, and once with a wait of 0 ms.
    for (const std::optional<std::chrono::milliseconds> wait : {std::optional<std::chrono::milliseconds>{},
                                                                std::optional<std::chrono::milliseconds>{0}}) {
        SCOPED_TRACE(wait ? "no wait for the next show" : "the wait for the next show");
        showJoinWait = wait;
        // start() hands showJoinWait to the new thread, so it is set before the thread is made.
        ASSERT_TRUE(start());
        ASSERT_TRUE(openSlmWindow(640, 480));
        uint32_t id = 1;
        for (const auto& each : cases) {
            SCOPED_TRACE(each.name);
            SLMDataRef first = readyHandle(id++), second = readyHandle(id++);
            const size_t mark = recording_layer::frameCount();
            // The gate holds the first show's pass; `between` and the second show queue up behind
            // it and are waiting for the pass once the gate opens.
            passes->closeGate();
            Show& firstShow = show(first, 0);
            ASSERT_TRUE(passes->waitAtGate());
            each.between();
            Show& secondShow = show(second, 0);
            passes->openGate();
            EXPECT_TRUE(answered(firstShow.answer, SLMData::NoError));
            EXPECT_TRUE(answered(secondShow.answer, SLMData::NoError));
            ASSERT_TRUE(settle());
            const auto frames = framesSince(mark);
            // Exactly two frames, one per show, with the changes from `between` folded into them;
            // each frame draws canvas 0.
            EXPECT_EQ(frames.size(), 2u);
            for (const ViewSet& frame : frames)
                EXPECT_TRUE(frame.count(SLMCanvasMap::Canvas0View));
            // The first handle had its one frame and is finished; the second is still on screen.
            EXPECT_EQ(first->state.load(), SLMData::Finished);
            EXPECT_EQ(second->state.load(), SLMData::Visible);
        }
        // Resetting first stops the old thread before start() makes the next. Otherwise
        // make_unique would build the new thread while the old one was still running.
        thread.reset();
    }
}

// A grab jumps the queue, and returns the picture as it stood before the
// show queued behind it. A grab of the whole image is read back after the
// frame of a pass of its own; a grab of one canvas is read at once, and the
// show takes the pass.
TEST_F(RenderThreadTest, AGrabReturnsThePictureBeforeTheShowQueuedBehindIt)
{
    const struct {
        const char* name;
        int32_t target;
        size_t frames; // from the held redraw's on
    } cases[] = {{"whole image", GrabDataRequest::WholeImage, 3}, {"canvas 0", 0, 2}};
    ASSERT_TRUE(start());
    ASSERT_TRUE(openSlmWindow(640, 480));
    uint32_t id = 1;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        SLMDataRef before = readyHandle(id++), behind = readyHandle(id++);
        // `before` is answered first, so it is what canvas 0 holds when the grab is read.
        ASSERT_TRUE(answered(show(before, 0).answer, SLMData::NoError));
        const size_t mark = recording_layer::frameCount();
        passes->closeGate();
        thread->queueCommand(command(RenderCommand::Redraw));
        ASSERT_TRUE(passes->waitAtGate());
        Show& behindShow = show(behind, 0);
        SLMThreadRender::GrabDataCommand grab;
        grab.request.target = each.target;
        auto grabbed = grab.promise.get_future();
        thread->queueCommand(command(RenderCommand::GrabData, &grab));
        passes->openGate();
        ASSERT_EQ(grabbed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(grabbed.get().width, 3);
        // The read-back must have seen `before` on canvas 0, not `behind`, though `behind` was
        // queued before the grab.
        EXPECT_EQ(passes->readBackOnCanvas0.load(), before->id());
        EXPECT_TRUE(answered(behindShow.answer, SLMData::NoError));
        ASSERT_TRUE(settle());
        EXPECT_EQ(framesSince(mark).size(), each.frames);
    }
}

// A pass answers one present, after its frame: presents queued together
// take a pass each, and each caller hears that the SLM window was drawn.
TEST_F(RenderThreadTest, PresentsQueuedTogetherAreEachAnswered)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openSlmWindow(640, 480));
    passes->closeGate();
    thread->queueCommand(command(RenderCommand::Redraw));
    ASSERT_TRUE(passes->waitAtGate());
    std::future<bool> answers[2];
    for (std::future<bool>& answer : answers) {
        // Each present carries its own promise as the payload; the test keeps only the future.
        auto* present = new std::promise<bool>;
        answer = present->get_future();
        ASSERT_TRUE(thread->queueCommand(command(RenderCommand::PresentSlmWindow, present)));
    }
    passes->openGate();
    for (std::future<bool>& answer : answers) {
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_TRUE(answer.get());
    }
}

// A client's sequences on canvas 0, entry by entry as the renderer shows
// them (the show value set for the show, then the show queued and answered):
// every entry is shown exactly its handle's duration, whether or not the
// handle before it is the same one. Each case is written as handle letters
// with their durations; one beside it has the same durations without repeats.
TEST_F(RenderThreadTest, EveryEntryOfASequenceIsShownItsDuration)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openSlmWindow(640, 480));
    std::vector<std::string> cases;
    // Builds entries of three characters each, a letter, its duration digit and a blank: for
    // duration "3" and letters "AAB" the case is "A3 A3 B3 ".
    for (const char* d : {"1", "3", "5"}) {
        const std::string n(d);
        for (const char* letters : {"AAB", "ACB", "ABB", "ABC", "BAAA", "BACD", "AABBA", "ACBDE"}) {
            std::string entries;
            for (const char* letter = letters; *letter; ++letter)
                entries += std::string(1, *letter) + n + " ";
            cases.push_back(entries);
        }
    }
    // Cases that mix durations; a letter keeps one duration wherever it repeats.
    for (const char* mixed : {"A5 A5 B1 A5 ", "A5 C5 B1 A5 ", "A3 A3 B1 ", "A3 C3 B1 "})
        cases.push_back(mixed);

    uint32_t nextId = 1;
    for (const std::string& entries : cases) {
        SCOPED_TRACE(entries);
        // Each entry is a letter, its digit and a blank.
        std::map<char, SLMDataRef> handles;
        std::vector<SLMDataRef> sequence;
        std::vector<uint32_t> expected;
        // Steps three characters at a time; `i + 1 < size` stops before the trailing blank. For
        // "A3 A3 B3 " the expected ids are A six times, then B three times.
        for (size_t i = 0; i + 1 < entries.size(); i += 3) {
            const int32_t duration = entries[i + 1] - '0';
            SLMDataRef& handle = handles[entries[i]];
            // The first occurrence of a letter makes its handle with that entry's duration, and
            // later entries reuse it. Ids keep rising across cases, so no case meets a handle from
            // an earlier one.
            if (!handle)
                handle = readyHandle(nextId++, duration);
            sequence.push_back(handle);
            expected.insert(expected.end(), size_t(duration), handle->id());
        }
        // shownOnCanvas0() records across cases, so only the entries added after this mark belong
        // to this case.
        const size_t mark = passes->shownOnCanvas0().size();
        for (const SLMDataRef& handle : sequence) {
            // The show value is set before each show, in the order the renderer uses.
            handle->setShowFlagsForShow(SLMData::PresentCentered, 0);
            ASSERT_TRUE(answered(show(handle, 0).answer, SLMData::NoError));
        }
        ASSERT_TRUE(settle());
        const std::vector<uint32_t> shown = passes->shownOnCanvas0();
        EXPECT_EQ(std::vector<uint32_t>(shown.begin() + std::min(mark, shown.size()), shown.end()), expected);
    }
}

// A client's slider: 500 colour matrix, Zernike and overlay changes in turn
// (two overlays, one on each canvas) queued while a pass runs, then a show.
// The queue keeps one of each kind and overlay, the next pass takes them
// all and the show with them, and it draws both overlays' canvases again.
TEST_F(RenderThreadTest, AFloodOfChangesCostsAShowOneFrameAtMost)
{
    ASSERT_TRUE(start());
    // The recording passes collect the canvases' redraw requests, read back later with
    // takeRedrawn().
    passes->takeRedrawRequests = true;
    ASSERT_TRUE(openSlmWindow(640, 480));
    // Two canvases side by side, each 320 x 480.
    const SLMCanvasInfo layout[] = {{0, 0, 0, 320, 480, 0}, {1, 320, 0, 320, 480, 0}};
    ASSERT_TRUE(thread->setCanvases(layout, 2, true));
    // Overlay 1 covers canvas 0 (x 0) and overlay 2 covers canvas 1 (x 320).
    for (int32_t id : {1, 2}) {
        OverlayFunctionDesc overlay;
        overlay.id = id;
        overlay.x = (id - 1) * 320;
        overlay.width = 320;
        overlay.height = 480;
        overlay.targetMask = OverlayFunctionDesc::TargetCanvases;
        thread->setOverlayFunction(overlay);
    }
    ASSERT_TRUE(settle());

    passes->closeGate();
    thread->queueCommand(command(RenderCommand::Redraw));
    ASSERT_TRUE(passes->waitAtGate());
    // The canvas pass count while the redraw's pass is held, as a baseline for the check after the
    // flood.
    const int held = passes->canvasPasses.load();
    const RenderCommand::Type kinds[] = {RenderCommand::ColorMatrixChanged, RenderCommand::ZernikeChanged,
                                         RenderCommand::OverlaysChanged, RenderCommand::OverlayDataChanged};
    std::map<std::pair<int32_t, void*>, int> queued;
    // Kinds cycle with i % 4, and overlay ids alternate with 1 + i / 4 % 2: i = 2 queues overlay 1
    // and i = 6 overlay 2.
    for (int i = 0; i < 500; ++i) {
        const RenderCommand::Type kind = kinds[i % 4];
        const bool overlay = kind == RenderCommand::OverlaysChanged || kind == RenderCommand::OverlayDataChanged;
        const RenderCommand change =
            overlay ? OverlayFunctionList::command(kind, 1 + i / 4 % 2) : command(kind);
        // A change that matches one already queued is refused, so only accepted changes are
        // counted. Six distinct changes remain: the colour matrix, Zernike, and each overlay
        // command for ids 1 and 2.
        if (thread->queueCommand(change))
            ++queued[{change.type, change.payload}];
    }
    SLMDataRef handle = readyHandle(1);
    Show& shown = show(handle, 0);
    // Drops redraw requests recorded so far, so the check below sees only those from after the
    // gate opens.
    passes->takeRedrawn();
    passes->openGate();

    EXPECT_TRUE(answered(shown.answer, SLMData::NoError));
    EXPECT_LE(passes->canvasPasses.load() - held, 2);
    EXPECT_EQ(queued.size(), 6u);
    for (const auto& [change, count] : queued)
        EXPECT_EQ(count, 1) << "type " << change.first;
    // Each overlay lies on its own canvas, so both canvases were asked to draw again.
    EXPECT_EQ(passes->takeRedrawn(), (std::set<int32_t>{0, 1}));
}

// A handle of three frames on canvas 0 and one of one frame on canvas 1:
// frames follow each other until the longer one has had its three.
TEST_F(RenderThreadTest, FramesFollowWhileAnyCanvasNeedsThem)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openSlmWindow(640, 480));
    const SLMCanvasInfo layout[] = {{0, 0, 0, 320, 480, 0}, {1, 320, 0, 320, 480, 0}};
    ASSERT_TRUE(thread->setCanvases(layout, 2, true));

    SLMDataRef longer = readyHandle(1, 3), shorter = readyHandle(2, 1);
    const size_t mark = recording_layer::frameCount();
    RenderCommand block = makeShowDataHandlesCommand(2);
    // Binds each handle to its own canvas unless it is bound, then places it in its entry of the
    // two-entry block.
    for (auto [index, handle, canvas] : {std::tuple{0, &longer, 0}, std::tuple{1, &shorter, 1}}) {
        uint8_t none = SLMData::NoCanvas;
        (*handle)->canvas.compare_exchange_strong(none, uint8_t(canvas));
        setShowDataHandlesEntry(block, index, *handle);
    }
    thread->queueCommand(block);
    // The command's frame, then two that follow at once: the longer handle's three.
    ASSERT_TRUE(eventually([&] { return framesSince(mark).size() >= 3; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(framesSince(mark).size(), 3u);
}

TEST_F(RenderThreadTest, SetCanvasesBeforeTheSlmWindowHasASizeIsRefused)
{
    // No openSlmWindow here: the SLM window has no size yet, so the layout is refused and only
    // canvas 0 remains.
    ASSERT_TRUE(start());
    const SLMCanvasInfo entry{2, 0, 0, 100, 100, 0};
    EXPECT_FALSE(thread->setCanvases(&entry, 1, true));
    std::vector<SLMCanvasInfo> canvases;
    thread->getCanvases(canvases);
    EXPECT_EQ(canvases.size(), 1u);
}

TEST_F(RenderThreadTest, SetCanvasesTable)
{
    const SLMCanvasInfo base[] = {{0, 0, 0, 640, 480, 0}, {1, 0, 0, 100, 100, 0}};
    std::vector<SLMCanvasInfo> seventeen;
    // Ids 1 to 17, one more canvas than there are free views. The expected ids 0 to 16 show that
    // 16 adds are taken and the seventeenth is refused, which makes the call return false.
    for (int32_t id = 1; id <= 17; ++id)
        seventeen.push_back({id, id, 0, 10, 10, 0});
    const struct {
        const char* name;
        std::vector<SLMCanvasInfo> first; // applied with replace before the call
        std::vector<SLMCanvasInfo> entries;
        bool replace;
        bool result;
        std::vector<int32_t> ids;
    } cases[] = {
        {"replace", {base[0], base[1]}, {{2, 0, 0, 100, 100, 0}}, true, true, {2}},
        {"keep the others", {base[0], base[1]}, {{2, 0, 0, 100, 100, 0}}, false, true, {0, 1, 2}},
        {"removal bit", {base[0], base[1]}, {{1, 0, 0, 0, 0, SLMCanvasInfo::RemoveCanvas}}, false, true, {0}},
        {"update", {base[0], base[1]}, {{1, 5, 6, 600, 800, 0}}, false, true, {0, 1}},
        {"id 0 after its removal", {base[1]}, {{0, 0, 0, 100, 100, 0}}, false, false, {1}},
        {"ids out of range", {}, {{3, 0, 0, 10, 10, 0}, {128, 0, 0, 10, 10, 0}, {-1, 0, 0, 10, 10, 0}}, false,
         false, {0, 3}},
        {"more adds than free views", {}, seventeen, false, false,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"an id twice", {}, {{4, 0, 0, 10, 10, 0}, {4, 1, 2, 30, 40, 0}}, false, true, {0, 4}},
    };
    // Each case gets a fresh thread with canvas 0 alone. The thread is reset at the end of the
    // case so the next start() does not overlap it.
    for (const auto& each : cases) {
        ASSERT_TRUE(start()) << each.name;
        ASSERT_TRUE(openSlmWindow(640, 480)) << each.name;
        if (!each.first.empty()) {
            // Cases with a `first` layout replace the canvases before the call under test. In "id
            // 0 after its removal" this leaves only canvas 1, and adding id 0 again is refused.
            ASSERT_TRUE(thread->setCanvases(each.first.data(), int32_t(each.first.size()), true)) << each.name;
        }
        // A partly refused call still applies the entries it accepted: in "ids out of range" 128
        // and -1 are refused, yet canvas 3 is added.
        EXPECT_EQ(thread->setCanvases(each.entries.data(), int32_t(each.entries.size()), each.replace), each.result)
            << each.name;
        std::vector<SLMCanvasInfo> canvases;
        thread->getCanvases(canvases);
        std::vector<int32_t> ids;
        for (const SLMCanvasInfo& canvas : canvases)
            ids.push_back(canvas.id);
        EXPECT_EQ(ids, each.ids) << each.name;
        thread.reset();
    }
}

TEST_F(RenderThreadTest, LayoutDetails)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openSlmWindow(640, 480));
    // A null list is refused, as is a count of 0 on the next call.
    EXPECT_FALSE(thread->setCanvases(nullptr, 1, true));
    const SLMCanvasInfo entries[] = {{2, 0, 0, 100, 100, 0}, {5, 5, 6, 600, 800, 0}, {5, 7, 8, 600, 800, 0}};
    EXPECT_FALSE(thread->setCanvases(entries, 0, true));
    // Without replace, canvas 0 stays next to the new canvases 2 and 5.
    ASSERT_TRUE(thread->setCanvases(entries, 3, false));

    std::map<int32_t, std::string> names;
    thread->getCanvasNames(names);
    EXPECT_EQ(names, (std::map<int32_t, std::string>{{0, "Canvas #0"}, {2, "Canvas #2"}, {5, "Canvas #5"}}));
    SLMCanvasInfo canvas;
    ASSERT_TRUE(thread->getCanvas(5, canvas));
    // The later entry of an id listed twice holds.
    EXPECT_EQ((std::vector<int32_t>{canvas.x, canvas.y, canvas.width, canvas.height, canvas.flags}),
              (std::vector<int32_t>{7, 8, 600, 800, 0}));
    // 128 and -1 are out of range, and canvas 3 was never made.
    for (int32_t id : {128, -1, 3})
        EXPECT_FALSE(thread->getCanvas(id, canvas)) << id;
    // Views from the pool, after canvas 0's: the lowest first.
    const recording_layer::View view = recording_layer::view(SLMCanvasMap::Canvas0View + 2);
    EXPECT_EQ(view.name, "Canvas #5");
    EXPECT_EQ((std::vector<int>{view.x, view.y, view.width, view.height}), (std::vector<int>{7, 8, 600, 800}));
    SLMRenderer3D::ZernikeValues zernike;
    // The first Zernike value of a 600 x 800 canvas is the distance from its centre to a corner:
    // sqrt(300^2 + 400^2) = 500.
    ASSERT_TRUE(thread->getZernikeValues(5, zernike));
    EXPECT_EQ(zernike[0], 500.0f);
}

TEST_F(RenderThreadTest, TheSlmWindowSizeReachesTheBackBufferCanvas0AndTheSlmWindowView)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openSlmWindow(1920, 1080));
    SLMCanvasInfo canvas;
    ASSERT_TRUE(thread->getCanvas(0, canvas));
    EXPECT_EQ((std::vector<int32_t>{canvas.x, canvas.y, canvas.width, canvas.height}),
              (std::vector<int32_t>{0, 0, 1920, 1080}));
    // The last bgfx reset recorded by the layer is at the SLM window's new size.
    EXPECT_EQ(recording_layer::resets().back(), (std::pair<uint32_t, uint32_t>{1920, 1080}));
    const recording_layer::View view = recording_layer::view(SLMThreadRender::SlmWindowView);
    EXPECT_EQ((std::vector<int>{view.width, view.height}), (std::vector<int>{1920, 1080}));
    SLMRenderer3D::ZernikeValues zernike;
    ASSERT_TRUE(thread->getZernikeValues(0, zernike));
    EXPECT_EQ(zernike[0], 1102.0f); // ceil(sqrt(960^2 + 540^2)) = ceil(1101.45)
}

TEST_F(RenderThreadTest, CanvasParameters)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openSlmWindow(640, 480));
    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const struct {
        const char* name;
        std::function<bool()> call;
        bool result;
    } cases[] = {
        {"3 x 3 colour matrix", [&] { return thread->setColorMatrix(0, 1, values, 9); }, true},
        {"kind 10", [&] { return thread->setColorMatrix(0, 1, values, 10); }, false},
        {"canvas -1", [&] { return thread->setColorMatrix(-1, 1, values, 9); }, false},
        {"no canvas 4", [&] { return thread->setColorMatrix(4, 1, values, 9); }, false},
        {"no values", [&] { return thread->setColorMatrix(0, 1, nullptr, 9); }, false},
        {"one Zernike value", [&] { return thread->setZernikeValues(0, values, 1); }, true},
        {"16 Zernike values", [&] { return thread->setZernikeValues(0, values, 16); }, false},
        {"-1 Zernike values", [&] { return thread->setZernikeValues(0, values, -1); }, false},
        {"Zernike values of canvas 4", [&] { return thread->setZernikeValues(4, values, 2); }, false},
    };
    // The recording passes leave the requests to draw the canvas again.
    SLMCanvas& canvas = *thread->canvases.find(0);
    // Any earlier redraw request is cleared first, so a request after the call exists exactly when
    // the call succeeded.
    for (const auto& each : cases) {
        canvas.takeRedrawRequest();
        EXPECT_EQ(each.call(), each.result) << each.name;
        EXPECT_EQ(canvas.takeRedrawRequest(), each.result) << each.name;
    }
    std::array<float, 16> matrix{};
    ASSERT_TRUE(thread->getColorMatrix(0, 1, matrix.data(), 16));
    // The 3 x 3 matrix is stored in a 4 x 4 one: each row is padded with a 0, and the fourth row
    // is all zeros.
    EXPECT_EQ(matrix, (std::array<float, 16>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 0}));
    // A buffer of 8 values is too small for the 4 x 4 matrix and is refused.
    EXPECT_FALSE(thread->getColorMatrix(0, 1, matrix.data(), 8));
    // For 640 x 480 the value is sqrt(320^2 + 240^2) = 400; the failed Zernike calls above did not
    // change it.
    SLMRenderer3D::ZernikeValues zernike;
    ASSERT_TRUE(thread->getZernikeValues(0, zernike));
    EXPECT_EQ(zernike[0], 400.0f); // the radius of 640 x 480 stays
    EXPECT_FALSE(thread->getZernikeValues(4, zernike));
}

TEST_F(RenderThreadTest, ClearingACanvasEmptiesItAndAnswersItsShows)
{
    // No SLM window size is set here; canvas 0 keeps its start-up size.
    ASSERT_TRUE(start());
    SLMDataRef current = readyHandle(1), first = readyHandle(2), second = readyHandle(3);
    Show& currentShow = show(current, 0);
    ASSERT_TRUE(settle());
    // Two more wait in the canvas's queue.
    passes->skipCanvases = true;
    // With skipCanvases set, the passes do not draw the canvases, so these two shows stay waiting
    // in canvas 0's queue.
    Show& firstShow = show(first, 0);
    Show& secondShow = show(second, 0);
    ASSERT_TRUE(settle());
    passes->skipCanvases = false;

    // 128 is out of range and canvas 7 does not exist, so neither clear is taken.
    EXPECT_FALSE(thread->clearCanvas(128, true));
    EXPECT_FALSE(thread->clearCanvas(7, true));
    // Clearing canvas 0 answers the shown handle and both queued ones with NoError and unbinds all
    // three.
    ASSERT_TRUE(thread->clearCanvas(0, true));
    EXPECT_TRUE(answered(currentShow.answer, SLMData::NoError));
    EXPECT_TRUE(answered(firstShow.answer, SLMData::NoError));
    EXPECT_TRUE(answered(secondShow.answer, SLMData::NoError));
    EXPECT_EQ(current->state.load(), SLMData::Finished);
    for (const SLMDataRef* handle : {&current, &first, &second})
        EXPECT_EQ((*handle)->canvas.load(), SLMData::NoCanvas);
    SLMThreadRender::ShownDataHandleQuery query;
    auto answer = query.promise.get_future();
    thread->queueCommand(command(RenderCommand::GetShownDataHandle, &query));
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // After the clear, nothing is shown on canvas 0, so the query returns nullptr and there is no
    // reference to adopt.
    EXPECT_EQ(answer.get(), nullptr);
}

TEST_F(RenderThreadTest, ReleasedHandlesAreDeletedAfterPassesWithoutUpload)
{
    ASSERT_TRUE(start());
    RecordingListener listener;
    SLMData* released;
    {
        // The test's only reference ends with this scope, which leaves the handle released.
        SLMDataRef handle = readyHandle(0);
        released = handle.get();
    }
    // CanvasesChanged gives a pass without an upload and without a frame; the released handle is
    // deleted after such a pass.
    thread->queueCommand(command(RenderCommand::CanvasesChanged));
    EXPECT_TRUE(eventually([&] { return listener.wasDestroyed(released); }));
}

// Code that holds a handle but not the renderer (handle creation, say)
// queues through the process's pointer; outside the loop it is refused, so
// that its caller answers itself instead of waiting for nobody.
TEST_F(RenderThreadTest, TheProcessQueueIsTheLoopsWhileItRuns)
{
    // A thread that exists but whose loop never ran does not make the process queue take commands.
    thread = std::make_unique<SLMThreadRender>(
        nullptr, [](SLMThreadRender& owner) { return std::make_unique<RecordingPasses>(owner); });
    EXPECT_FALSE(queueProcessRenderCommand(command(RenderCommand::DataHandleChanged)));
    // Reset so that start() builds and runs a fresh thread.
    thread.reset();
    ASSERT_TRUE(start());
    SLMDataRef handle = readyHandle(0);
    SLMDataStateWaiter waiter(handle.get());
    auto answer = waiter.promise.get_future();
    // The handle was never bound to a canvas, so the loop answers ErrorCanvasNotFound. The answer
    // proves that the command reached the running loop.
    ASSERT_TRUE(queueProcessRenderCommand(command(RenderCommand::ShowDataHandle, &waiter)));
    EXPECT_TRUE(answered(answer, SLMData::ErrorCanvasNotFound));
    // Once the loop has stopped and been joined, the process queue refuses again.
    thread->stopAndJoin();
    EXPECT_FALSE(queueProcessRenderCommand(command(RenderCommand::DataHandleChanged)));
}

// A close ends every show for good: the running and the queued one are
// answered with 9 and let go, and a show that comes later is answered so at
// once, without a frame.
TEST_F(RenderThreadTest, EndingTheShowsAnswersEveryShowWith9)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openSlmWindow(640, 480));
    // The running handle's 1000000 frames keep it on screen for the whole test, so only endShows()
    // can end it.
    SLMDataRef running = readyHandle(1, 1000000), queued = readyHandle(2), later = readyHandle(3);
    Show& runningShow = show(running, 0);
    Show& queuedShow = show(queued, 0);
    // Waits until the first show is on screen, so endShows() meets one running show and one queued
    // show.
    ASSERT_TRUE(eventually([&] { return running->state.load() == SLMData::Visible; }));
    thread->endShows();
    EXPECT_TRUE(answered(runningShow.answer, SLMData::ErrorDisplayFailed));
    EXPECT_TRUE(answered(queuedShow.answer, SLMData::ErrorDisplayFailed));
    ASSERT_TRUE(settle());
    const size_t mark = recording_layer::frameCount();
    // After endShows() a new show is answered at once; the frame count from the mark stays 0.
    Show& laterShow = show(later, 0);
    EXPECT_TRUE(answered(laterShow.answer, SLMData::ErrorDisplayFailed));
    ASSERT_TRUE(settle());
    EXPECT_EQ(framesSince(mark).size(), 0u);
    for (const SLMDataRef* handle : {&running, &queued, &later})
        EXPECT_EQ((*handle)->canvas.load(), SLMData::NoCanvas);
}

// The loop is held inside a pass while more commands queue up; then it is
// stopped. Every waiter gets an answer and every handle is let go.
TEST_F(RenderThreadTest, StoppingAnswersEveryWaiter)
{
    ASSERT_TRUE(start());
    // `current` stays on screen for the whole test; `uploaded` is a file handle that was never
    // prepared, with id 4.
    SLMDataRef current = readyHandle(1, 1000000), queued = readyHandle(2), inBlock = readyHandle(3),
               uploaded = SLMDataBGFX::createFromFile(L"none", 4, 1.0f, 0, 0);
    passes->closeGate();
    Show& currentShow = show(current, 0);
    ASSERT_TRUE(passes->waitAtGate());

    Show& queuedShow = show(queued, 0);
    uint8_t none = SLMData::NoCanvas;
    // Binds the block's handle to canvas 0 the way show() would, before the block is queued.
    inBlock->canvas.compare_exchange_strong(none, 0);
    RenderCommand block = makeShowDataHandlesCommand(1);
    setShowDataHandlesEntry(block, 0, inBlock);
    ASSERT_TRUE(thread->queueCommand(block));
    ASSERT_TRUE(thread->queueCommand(command(RenderCommand::UploadDataHandle, SLMDataRef(uploaded).detach())));
    SLMThreadRender::GrabDataCommand grab;
    auto grabAnswer = grab.promise.get_future();
    ASSERT_TRUE(thread->queueCommand(command(RenderCommand::GrabData, &grab)));
    SLMThreadRender::ShownDataHandleQuery query;
    auto shownAnswer = query.promise.get_future();
    ASSERT_TRUE(thread->queueCommand(command(RenderCommand::GetShownDataHandle, &query)));

    // The stop flag is set while the loop is held in the first show's pass. Once the gate opens,
    // the loop answers every queued waiter instead of running the commands: shows with
    // ErrorDisplayFailed, the grab with width 0, the query with nullptr.
    thread->stop.store(1);
    passes->openGate();
    EXPECT_TRUE(answered(currentShow.answer, SLMData::ErrorDisplayFailed));
    EXPECT_TRUE(answered(queuedShow.answer, SLMData::ErrorDisplayFailed));
    ASSERT_EQ(grabAnswer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(grabAnswer.get().width, 0);
    ASSERT_EQ(shownAnswer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(shownAnswer.get(), nullptr);
    // Joined only after every answer came, so the answers above arrived while the thread was
    // stopping and not after it had ended.
    thread->join();

    EXPECT_FALSE(thread->queueCommand(command(RenderCommand::Redraw)));
    // The waiters are dropped before the count, so each count below is the test's own reference
    // alone.
    shows.clear();
    for (const SLMDataRef* handle : {&current, &queued, &inBlock}) {
        EXPECT_EQ((*handle)->canvas.load(), SLMData::NoCanvas);
        EXPECT_EQ((*handle)->referenceCount(), 1);
    }
    // The upload command's detached reference was let go as well, though the upload never ran.
    EXPECT_EQ(uploaded->referenceCount(), 1);
    // The recording layer has been shut down once the thread has ended.
    EXPECT_FALSE(recording_layer::running());
}

} // namespace
