// Scripted sessions with the process's SDK server over loopback: the frames a
// client sends, the replies it reads, the renderer calls and the tray signals
// they cause.

#include "server_fixture.h"

#include "process_server.h"
#include "SLMRendererBGFX/platform/keep_awake.h"
#include "support/captured_log.h"
#include "support/qt_test_application.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <limits>

namespace {

using S = SLMData;

// Used as the handle of message 100 to release every registered handle at once rather than a
// single one.
constexpr uint32_t every_handle = 0xFFFFFFFF;
// Passed as a Zernike value past the first: a NaN there still shows the Zernike button, while
// trailing zeros do not.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Message 110 (or 120) about handle `id`, with `rest` behind the parts word.
bytes update(uint32_t id, uint8_t wait_state, bool reply, uint32_t parts, const wire& rest = {},
             uint32_t message = 110)
{
    // The header's fields are written in this order: handle, the state to wait for, the reply flag
    // and the bitmask of parts that follow.
    wire fields;
    fields.u32(id).u8(wait_state).u8(reply).u32(parts);
    // `rest` is appended byte for byte, so it lands right after the parts word with no count or
    // length in front of it.
    fields.payload.insert(fields.payload.end(), rest.payload.begin(), rest.payload.end());
    return frame(message, fields);
}

// The fields of all seven parts of message 110, in wire order.
wire every_part()
{
    // The parts in order are: duration 3, phase wrap 2.5, show flags, shift x -4 and shift y 6,
    // scale 1.5, three beam values of which the third is the lens, gamma 2.2 and cyclic shift
    // 0.25. The ScriptedSessions check reads back each of these values.
    return wire().u8(3).f32(2.5f).u32(0xFFFF1234).i16(-4).i16(6).f32(1.5f).f32(0.1f).f32(0.2f).f32(0.3f).f32(2.2f).f32(
        0.25f);
}

// Message 120 as a client may send it: every part, a state and durations.
bytes state_from_client(uint32_t id)
{
    wire rest = every_part();
    // After the parts come a state, a byte, a format and three 16-bit values, then one 16-bit -1
    // for each of the 12 stages.
    rest.u8(S::Visible).u8(0).u8(S::Grayscale8).u16(4).u16(2).u16(4);
    for (int stage = 0; stage < 12; ++stage)
        rest.i16(-1);
    // Wait state 255 and parts 0xFFFFFFFF. The server still has to accept it as message 120 and
    // apply the parts, as message 110 would.
    return update(id, 255, true, 0xFFFFFFFF, rest, 120);
}

// One element of message 130. The renderer log shows `value` as the show flags, so {7, 0x5, 3}
// becomes "flags 0x5" on canvas 3.
struct ShowEntry {
    int32_t id;
    int32_t value;
    uint8_t canvas;
};

bytes show(std::initializer_list<ShowEntry> entries, bool reply)
{
    wire fields;
    // The element count comes before the entries, and the single reply byte is written after all
    // of them.
    fields.elements(uint32_t(entries.size()), 9);
    for (const ShowEntry& e : entries)
        fields.show_entry(e.id, e.value, e.canvas);
    return frame(130, fields.u8(reply));
}

bytes zernike(std::initializer_list<float> values)
{
    // The leading byte 0 appears as the first argument of setZernikeValues, and the floats follow
    // it in order.
    return frame(90, wire().u8(0).floats(values));
}

bytes overlay_data(uint8_t overlay, uint32_t handle, uint32_t values)
{
    // `values` is the number of floats, each 0.5. Sixteen of them reach the renderer as data,
    // while three are logged as "none".
    return frame(210, wire().u8(overlay).u32(handle).floats(values, 0.5f));
}

// Nanoseconds on the process's clock that make `ms` since the time base.
uint64_t issued_at(uint32_t ms)
{
    // Example: issued_at(5) is the time base plus 5,000,000 ns. The renderer log then reads "time
    // 5", so the server converts the value back to milliseconds since the time base.
    return uint64_t(timeBaseNanoseconds()) + uint64_t(ms) * 1'000'000;
}

bytes load_data(uint8_t format, int32_t pitch, const bytes& pixels)
{
    // Message 50 loads handle 5, issued at 5 ms, as a 4x2 image with the given pitch and pixels,
    // wrap 1.0 and ShowAfterLoading. The last byte is the canvas, logged as "canvas 0". A pitch of
    // 0 with no pixels is the case answered with error 12.
    return frame(50, wire()
                         .u32(5)
                         .u64(issued_at(5))
                         .u8(format)
                         .i32(4)
                         .i32(2)
                         .i32(pitch)
                         .byte_array(pixels)
                         .f32(1.0f)
                         .u32(S::ShowAfterLoading)
                         .u8(0));
}

bytes load_file(const std::string& name)
{
    // Message 10 loads handle 6 from a file, issued at 7 ms, with wrap 0.0 and ShowAfterLoading.
    // The last byte 2 appears as "canvas 2" in the log.
    return frame(10, wire().u32(6).u64(issued_at(7)).text(name).f32(0.0f).u32(S::ShowAfterLoading).u8(2));
}

class ProcessServer : public ServerTest {
public:
    // Registered handles, ReadyToRender when asked; the registry holds them.
    void registered(std::initializer_list<uint32_t> ids, bool ready = false)
    {
        for (uint32_t id : ids) {
            // The local reference is dropped at the end of each pass, and the registry keeps the
            // handle alive.
            const SLMDataRef handle = memoryHandle(id);
            if (ready)
                handle->setState(S::ReadyToRender);
        }
    }
};

// One scripted session. All frames go over a single connection. `replies` and `calls` are compared
// as described strings, `emissions` holds only the tray signals from this session, and `check`,
// when set, runs last.
struct SessionCase {
    const char* name;
    std::function<void(ProcessServer&)> setup;
    std::vector<bytes> frames;
    std::vector<std::string> replies;
    std::vector<std::string> calls;
    std::vector<std::string> emissions;
    std::function<void()> check;
};

TEST_F(ProcessServer, ScriptedSessions)
{
    // Every case has a setup, so the loop calls it without a null test. Only `check` may be empty.
    const auto none = [](ProcessServer&) {};
    const auto handle7 = [](ProcessServer& t) { t.registered({7}); };
    const auto ready7 = [](ProcessServer& t) { t.registered({7}, true); };
    const std::vector<SessionCase> cases = {
        {"150 is answered with the clock", none, {frame(150)}, {"140"}, {}, {}, {}},
        {"110 for an unknown handle with reply", none, {update(9, 255, true, 0)},
         {"120 id 9 state 255 error 12"}, {}, {}, {}},
        {"110 without reply answers nothing", handle7, {update(7, 255, false, 0)}, {}, {}, {}, {}},
        {"110 applies the flagged parts, then answers at once",
         [](ProcessServer& t) {
             t.registered({7});
             const SLMDataRef handle = DataHandleRegistry::find(7);
             // The high half is preset and the wire carries 0xFFFF1234. The check expects
             // 0xABCD1234, so only the low 16 bits are replaced, and the change count grows from
             // 1.
             handle->showFlags = 0xABCD0000;
             handle->changeCount = 1;
         },
         {update(7, 255, true, 0x7F, every_part())},
         {"120 id 7 state 0 error 0"},
         {},
         {},
         [] {
             const SLMDataRef handle = DataHandleRegistry::find(7);
             EXPECT_EQ(handle->durationInFrames, 3);
             EXPECT_EQ(handle->phaseWrap, 2.5f);
             EXPECT_EQ(handle->showFlags, 0xABCD1234u);
             const S::Transform transform = handle->transform;
             EXPECT_EQ(transform.shiftX, -4);
             EXPECT_EQ(transform.shiftY, 6);
             EXPECT_EQ(transform.scale, 1.5f);
             EXPECT_EQ(handle->beam().lens, 0.3f);
             EXPECT_EQ(handle->gamma, 2.2f);
             EXPECT_EQ(handle->cyclicShift, 0.25f);
             // Six changes of the display parameters; the duration is none.
             EXPECT_EQ(handle->changeCount, 7u);
         }},
        {"120 from the client is executed like 110", handle7,
         {state_from_client(7)},
         {"120 id 7 state 0 error 0"},
         {},
         {},
         [] { EXPECT_EQ(DataHandleRegistry::find(7)->durationInFrames, 3); }},
        {"110 waits for the state asked for", ready7, {update(7, S::ReadyToRender, true, 0)},
         {"120 id 7 state 7 error 0"}, {}, {}, {}},
        {"110 asking for a state nobody waits for answers 22", handle7, {update(7, S::LoadingFile, true, 0)},
         {"120 id 7 state 0 error 22"}, {}, {}, {}},
        {"130 with one unknown element and reply answers nothing", none, {show({{9, 1, 0}}, true)}, {}, {}, {}, {}},
        {"130 with one element and reply answers with the show's code",
         [](ProcessServer& t) {
             t.registered({7});
             // ErrorCanvasNotFound from the renderer's show comes back as error 23 in the reply
             // for handle 7.
             t.renderer.showResult = S::ErrorCanvasNotFound;
         },
         {show({{7, 0x5, 3}}, true)},
         {"120 id 7 state 0 error 23"},
         {"showDataHandle 7 canvas 3 flags 0x5 force 1"},
         {"properties 1"},
         {}},
        // The show's handle is drawn again (a repaint, an overlay's change)
        // while the reply is made: it is on the screen all the while.
        {"130's reply while the shown handle is drawn again says Visible",
         [](ProcessServer& t) {
             t.registered({7});
             // The state is set straight on the handle, so the renderer fake leaves it in place
             // while the show is made. The reply then reports state 11.
             DataHandleRegistry::find(7)->state = S::WaitingToBecomeVisible;
         },
         {show({{7, 0x1, 0}}, true)},
         {"120 id 7 state 11 error 0"},
         {"showDataHandle 7 canvas 0 flags 0x1 force 1"},
         {"properties 1"},
         {}},
        {"130 with several elements shows the known ones without answers",
         [](ProcessServer& t) { t.registered({7, 9}); },
         {show({{7, 1, 0}, {8, 2, 1}, {9, -1, 2}}, false)},
         {},
         {"showDataHandle 7 canvas 0 flags 0x1 force 1", "showDataHandle 9 canvas 2 flags 0xffffffff force 1"},
         {"properties 1", "properties 1"},
         {}},
        {"100 with 0xFFFFFFFF empties the registry", [](ProcessServer& t) { t.registered({1, 2}); },
         {frame(100, wire().u32(every_handle))}, {}, {}, {},
         [] {
             // Both handles are gone after a single message 100 that carries every_handle.
             EXPECT_FALSE(DataHandleRegistry::find(1));
             EXPECT_FALSE(DataHandleRegistry::find(2));
         }},
        {"100 releases one handle", [](ProcessServer& t) { t.registered({1, 2}); }, {frame(100, wire().u32(1))}, {},
         {}, {},
         [] {
             // Only handle 1 is released; handle 2 stays registered.
             EXPECT_FALSE(DataHandleRegistry::find(1));
             EXPECT_TRUE(DataHandleRegistry::find(2));
         }},
        {"190 with an unknown source", none, {frame(190, wire().u32(7).u32(8).u64(0).u8(1))},
         {"120 id 8 state 255 error 12"}, {}, {}, {}},
        {"190 clones a ready handle", ready7, {frame(190, wire().u32(7).u32(8).u64(issued_at(3)).u8(1))},
         {"120 id 8 state 7 error 0"}, {}, {}, [] { EXPECT_TRUE(DataHandleRegistry::find(8)); }},
        {"200 with three weights takes four weights of 1.0", none,
         {frame(200, wire().u8(3).text("").i16(1).i16(2).i16(30).i16(40).floats({0.5f, 0.5f, 0.5f}).u8(2).u8(5))},
         {},
         {"setOverlayFunction 3 none 1,2,30,40 [1 1 1 1] mode 2 mask 5"},
         {},
         {}},
        {"200 with four weights and a text", none,
         {frame(200, wire().u8(4).text("f").i16(0).i16(0).i16(9).i16(9).floats({0.1f, 0.2f, 0.3f, 0.4f}).u8(1).u8(1))},
         {},
         {"setOverlayFunction 4 \"f\" 0,0,9,9 [0.1 0.2 0.3 0.4] mode 1 mask 1"},
         {},
         {}},
        {"90 shows the Zernike button only for values past the first", none,
         {zernike({0.5f}), zernike({0.5f, 0.0f, 0.25f}), zernike({0.5f, nan}), zernike({0.0f, 0.0f}), zernike({})},
         {},
         {"setZernikeValues 0 [0.5]", "setZernikeValues 0 [0.5 0 0.25]", "setZernikeValues 0 [0.5 nan]",
          "setZernikeValues 0 [0 0]", "setZernikeValues 0 []"},
         {"zernike 0", "zernike 1", "zernike 1", "zernike 0", "zernike 0"},
         {}},
        {"210 and 220: data for known handles, the wavefront button for overlay 250", handle7,
         {overlay_data(250, 9, 16), overlay_data(4, 7, 16), overlay_data(4, 7, 3), frame(220, wire().u8(250)),
          frame(220, wire().u8(5))},
         {},
         {"setOverlayFunctionData 4 handle 7 [0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5]",
          "setOverlayFunctionData 4 handle 7 none", "removeOverlayFunction 250", "removeOverlayFunction 5"},
         {"wavefront 1", "wavefront 0"},
         {}},
        {"180 without canvases answers with its own list, refused",
         [](ProcessServer& t) { t.renderer.canvasesAccepted = false; },
         {frame(180, wire().elements(2, 9).canvas(1, 0, 0, 10, 10).canvas(2, 10, 0, 5, 5).u8(0).u8(0))},
         {"170 failed 1 [1:0,0,10,10 2:10,0,5,5]"},
         {"setCanvases 1:0,0,10,10,0 2:10,0,5,5,0 replace 0"},
         {},
         {}},
        {"180 answers with the renderer's canvases",
         [](ProcessServer& t) { t.renderer.setCurrentCanvases({{0, 0, 0, 1920, 1080, 0}}); },
         {frame(180, wire().elements(1, 9).canvas(3, 8, 9, 100, 50).u8(1).u8(1))},
         {"170 failed 0 [3:8,9,100,50]"},
         {"setCanvases 3:8,9,100,50,0 replace 1"},
         {},
         {}},
        {"20 answers with the device's facts", none, {frame(20, wire().u8(2).u8(3).u8(64).text("MyApp"))},
         {"60 1920x1080 60Hz 8e-06"}, {}, {}, {}},
        {"30 with action 1 closes the SLM screen and serving goes on", none,
         {frame(30, wire().u8(1)), frame(150)},
         {"140"},
         {"close"},
         {},
         [] { EXPECT_EQ(keep_awake::recorded().flags, keep_awake::continuous); }},
        {"40 settings, geometry and visibility in this order", none,
         {frame(40, wire().u32(0x7).u32(3).f32(1.5f).i16(1).i16(2).i16(300).i16(200).u8(1)),
          frame(40, wire().u32(0x4).u8(0))},
         {},
         {},
         {"settings 3 1.5", "geometry 1,2 300x200", "show", "close"},
         {}},
        {"70 sets canvas 0's matrix", none, {frame(70, wire().u8(1).floats({1, 0, 0, 0, 1, 0, 0, 0, 0.5f}))}, {},
         {"setColorMatrix 0 target 1 [1 0 0 0 1 0 0 0 0.5]"}, {}, {}},
        {"50 with ShowAfterLoading creates, shows the button and answers", none,
         {load_data(S::Grayscale8, 4, bytes(8, 0x80))},
         {"120 id 5 state 0 error 0"},
         {"createDataHandle 5 4x2 format 1 pitch 4 flags 0x20000 wrap 1 canvas 0 mode 1 time 5"},
         {"properties 1"},
         [] { EXPECT_TRUE(DataHandleRegistry::find(5)); }},
        {"50 in a format the renderer refuses answers with its error for the id", none,
         {load_data(2, 4, bytes(8, 0x80))},
         {"120 id 5 state 13 error 8"},
         {"createDataHandle 5 4x2 format 2 pitch 4 flags 0x20000 wrap 1 canvas 0 mode 1 time 5"},
         {"properties 1"},
         {}},
        {"50 without pixels creates nothing and answers 12", none, {load_data(S::Grayscale8, 0, {})},
         {"120 id 5 state 255 error 12"}, {}, {"properties 1"}, {}},
        {"10 with ShowAfterLoading creates from the file and answers", none, {load_file("pattern.png")},
         {"120 id 6 state 0 error 0"},
         {"createDataHandleFromFile 6 pattern.png flags 0x20000 wrap 0 canvas 2 time 7"},
         {"properties 1"},
         {}},
        {"10 with a name that is not UTF-8 creates nothing and answers 12", none, {load_file("\xFFpattern.png")},
         {"120 id 6 state 255 error 12"}, {}, {"properties 1"}, {}},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The registry and the renderer fake are reset first, so handles and logged calls from an
        // earlier case cannot leak into this one.
        DataHandleRegistry::releaseAll();
        renderer.reset();
        c.setup(*this);
        // The emissions log keeps growing across cases, so only the entries after this mark belong
        // to this case.
        const size_t emittedBefore = emissions.emitted().size();
        // The session writes all frames and returns the replies read back, each in its described
        // form.
        EXPECT_EQ(session(c.frames), c.replies);
        EXPECT_EQ(renderer.calls(), c.calls);
        const std::vector<std::string> emitted = emissions.emitted();
        EXPECT_EQ(std::vector<std::string>(emitted.begin() + emittedBefore, emitted.end()), c.emissions);
        if (c.check)
            c.check();
    }
}

TEST_F(ProcessServer, ConfigurationReachesTheTrayOnTheMainThreadAndTheLog)
{
    // The log is captured under this name for the length of the test, so each line can be counted.
    captured_log log("process_server_test");
    // The configuration is logged whatever the debug switch says.
    debug_logging = false;
    // Message 20 carries instance 2, API id 3, 64 bits and the name "MyApp". The answer carries
    // the device's resolution, rate and a timing value.
    EXPECT_EQ(session({frame(20, wire().u8(2).u8(3).u8(64).text("MyApp"))}), (std::vector<std::string>{"60 1920x1080 60Hz 8e-06"}));
    // The tray is updated through an event on the main thread, so events are processed until the
    // tooltip shows instance 2 and the API line, or the wait gives up.
    ASSERT_TRUE(processEventsUntil(
        [&] { return tray->systemTrayIcon()->toolTip() == "Pixolune 3.1 r5664\nInstance: 2\nAPI: PYTHON MyApp"; }));
    EXPECT_EQ(tray->clientFacts().apiId, 3);
    // Each configuration line has to appear exactly once, at info level, even with debug logging
    // off.
    for (const char* line : {"[INF] Configuration:", "[INF]   API ID:   3", "[INF]   API Name: MyApp", "[INF]   API Bits: 64"})
        EXPECT_EQ(log.count(line), 1u) << line;
}

TEST_F(ProcessServer, DeviceLossAndRecoveryReachTheTray)
{
    // Both reports reach the tray as signals, in the same order they were made.
    manager->reportDeviceLost();
    manager->reportDeviceRecovered();
    EXPECT_EQ(emissions.emitted(), (std::vector<std::string>{"lost", "recovered"}));
}

// A case served without a device. `toolTip` is the tray's tooltip expected after serving ends.
struct NoDeviceCase {
    const char* name;
    std::vector<bytes> frames;
    std::vector<std::string> replies;
    std::string toolTip;
};

// Serving on the main thread stops by itself: the client sends everything
// at once and reads until the link ends.
TEST_F(ProcessServer, WithoutDeviceServingEndsAfterConfigurationOrQuit)
{
    const std::vector<NoDeviceCase> cases = {
        {"20 is answered with zeros and ends serving", {frame(150), frame(20, wire().u8(0).u8(9).u8(32).text("x")), frame(150)},
         {"140", "60 0x0 0Hz 0"}, "Pixolune 3.1 r5664\nAPI: UNKNOWN x"},
        {"30 with action 0 ends serving", {quit_frame(), frame(150)}, {}, "Pixolune 3.1 r5664"},
    };
    captured_log log("process_server_test");
    useDevice(false);
    renderer.reset();
    for (const NoDeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The facts are cleared, so each tooltip reflects only the frames of its own case.
        tray->setClientFacts(-1, -1, "", "");
        // The client runs on a separate thread because serve_without_device blocks this thread
        // until serving ends.
        auto client = std::async(std::launch::async, [&] {
            const auto peer = connect_when_listening(port);
            bool written = peer->connected();
            for (const bytes& f : c.frames)
                written = written && peer->write(f);
            if (!written) {
                // Ends serving on the main thread, which would wait for a client.
                eventually([&] { return tray->quitHook()(); });
                return std::vector<std::string>{"no connection"};
            }
            // The client reads until the server closes the link, which happens once serving stops.
            return read_replies(*peer);
        });
        serve_without_device(*manager, port, *tray);
        // The wait is bounded by patience, so a server that never stops fails the test instead of
        // hanging it.
        ASSERT_EQ(client.wait_for(loopback_client::patience), std::future_status::ready);
        EXPECT_EQ(client.get(), c.replies);
        // Executed on the tray's own thread: no event pass needed.
        EXPECT_EQ(tray->systemTrayIcon()->toolTip().toStdString(), c.toolTip);
        // The quit hook is withdrawn when serving ends, so calling it afterwards returns false.
        EXPECT_FALSE(tray->quitHook()());
    }
    EXPECT_TRUE(renderer.calls().empty());
    // Counted over both cases: each ends once. Message 150 is handled only in the first case,
    // before message 20; no trailing 150 is ever handled.
    EXPECT_EQ(log.count("[INF] Processing remaining messages ..."), 2u);
    EXPECT_EQ(log.count("[INF] Handling message ID 150."), 1u);
    EXPECT_EQ(log.count("[INF] Handling message ID 20."), 1u);
    EXPECT_EQ(log.count("[INF] Handling message ID 30."), 1u);
    EXPECT_EQ(log.count("[INF] Stopped process after device selection was closed."), 2u);
}

} // namespace
