// The SDK client against the process's own servers (on the recording
// renderer) and against a peer that misbehaves on purpose.

#include "server_fixture.h"

#include "process_server.h"
#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "support/sdk_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using S = SLMData;

uint64_t clientNanoseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// The reply's message id leads, then its fields; a missing reply becomes "no answer" so it fails
// as a mismatched string instead of a dereference. The casts to int print one-byte fields as
// numbers, so state 255 and error 12 appear as "state 255 error 12".
std::string described(const std::optional<sdk_client::handle_state>& state)
{
    if (!state)
        return "no answer";
    std::ostringstream text;
    text << "120 id " << state->handle_id << " state " << int(state->state) << " error " << int(state->error_code)
         << " duration " << int(state->duration);
    return text.str();
}

std::string described(const std::optional<sdk_client::slm_info>& info)
{
    if (!info)
        return "no answer";
    std::ostringstream text;
    // The pixel size goes through the stream's default formatting, which is why the configure step
    // expects "8e-06".
    text << "60 " << info->width << "x" << info->height << " " << info->refresh_rate << "Hz " << info->pixel_size;
    return text.str();
}

std::string described(const std::optional<sdk_client::canvas_list>& list)
{
    if (!list)
        return "no answer";
    std::ostringstream text;
    text << "170 failed " << list->failed << " [";
    // Canvases follow one another inside the brackets with no separator, e.g. one canvas gives
    // "[3:8,9,100,50]".
    for (const QUORVEL::Canvas& c : list->canvases)
        text << int(c.id) << ":" << c.x << "," << c.y << "," << c.width << "," << c.height;
    text << "]";
    return text.str();
}

// The renderer's calls without the issue times, which the client takes from the clock.
std::vector<std::string> withoutTimes(const std::vector<std::string>& calls)
{
    std::vector<std::string> cut;
    for (const std::string& call : calls)
        cut.push_back(call.substr(0, call.find(" time ")));
    return cut;
}

// One request of the SDK test: its name goes to SCOPED_TRACE, and act sends it and turns what came
// back into text compared with outcome.
struct Step {
    const char* name;
    std::function<std::string(sdk_client&)> act;
    std::string outcome;
};

class SdkClient : public ServerTest {};

TEST_F(SdkClient, SpeaksEveryRequestOfTheSdk)
{
    // The recording renderer holds one canvas 0 of 1920 x 1080 before any request arrives.
    renderer.setCurrentCanvases({{0, 0, 0, 1920, 1080, 0}});
    const std::vector<Step> steps = {
        {"configure", [](sdk_client& c) { return described(c.configure(1, 2, 64, "C++")); },
         "60 1920x1080 60Hz 8e-06"},
        {"ping on one clock with the client",
         [](sdk_client& c) {
             // The server's answer must fall between two readings of the client's steady clock,
             // which holds only if the server reads the same clock.
             const uint64_t before = clientNanoseconds();
             const std::optional<uint64_t> time = c.ping();
             const uint64_t after = clientNanoseconds();
             return !time ? "no answer" : before <= *time && *time <= after ? "140 in between" : "140 elsewhere";
         },
         "140 in between"},
        {"load from memory, shown after loading",
         [](sdk_client& c) {
             // 4 x 2 pixels at pitch 4 need 4 * 2 = 8 bytes. The call sends without waiting, so
             // its 120 reply is read separately by receive.
             c.load_from_memory(5, S::Grayscale8, 4, 2, 4, std::vector<uint8_t>(8, 0x80), S::ShowAfterLoading);
             return described(c.receive<sdk_client::handle_state>());
         },
         "120 id 5 state 0 error 0 duration 1"},
        {"load from a file without an answer",
         [](sdk_client& c) { return c.load_from_file(6, "pattern.png", 0, 2, 0.5f) ? "sent" : "failed"; }, "sent"},
        {"show with its answer", [](sdk_client& c) { return described(c.show(5, 0x5, 3)); },
         "120 id 5 state 0 error 0 duration 1"},
        {"show without answers",
         [](sdk_client& c) { return c.show_without_reply({{5, 1, 0}, {6, 2, 1}}) ? "sent" : "failed"; }, "sent"},
        {"update waits for nothing and answers",
         [](sdk_client& c) {
             message_datahandle_update_v1 update;
             update.handle_id = 5;
             update.parts = message_datahandle_update_v1::duration_part;
             update.duration = 3;
             return described(c.update(update));
         },
         "120 id 5 state 0 error 0 duration 3"},
        {"canvases", [](sdk_client& c) { return described(c.set_canvases({{3, 8, 9, 100, 50}})); },
         "170 failed 0 [3:8,9,100,50]"},
        {"release, answered by nothing: the next answer is the ping's",
         [](sdk_client& c) {
             // Release is answered by nothing, so the ping behind it is what shows the server has
             // handled it; the registry is checked only after that answer, and && stops at the
             // first failure.
             return c.release(5) && c.ping() && !DataHandleRegistry::find(5) ? "released" : "not released";
         },
         "released"},
        {"quit ends the link", [](sdk_client& c) { return c.quit() && c.sees_end() ? "ended" : "open"; }, "ended"},
    };
    // The steps are built before serving starts; connect comes after, so the client finds a
    // listening server.
    startServing();
    const std::unique_ptr<sdk_client> client = sdk_client::connect(port);
    ASSERT_TRUE(client);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.act(*client), step.outcome);
    }
    // Serving returns 0 once the quit step has ended the link.
    EXPECT_EQ(servingResult(), 0);
    // Only loading, showing and canvas changes reach the renderer here: the two entries of one
    // show_without_reply become two showDataHandle calls, while configure, ping, update and
    // release leave no call in this list.
    EXPECT_EQ(withoutTimes(renderer.calls()),
              (std::vector<std::string>{
                  "createDataHandle 5 4x2 format 1 pitch 4 flags 0x20000 wrap 1 canvas 0 mode 1",
                  "createDataHandleFromFile 6 pattern.png flags 0x0 wrap 0.5 canvas 2",
                  "showDataHandle 5 canvas 3 flags 0x5 force 1",
                  "showDataHandle 5 canvas 0 flags 0x1 force 1",
                  "showDataHandle 6 canvas 1 flags 0x2 force 1",
                  "setCanvases 3:8,9,100,50,0 replace 1",
              }));
}

TEST_F(SdkClient, ConnectsOnceTheProcessListensAndGivesUpWhenNobodyDoes)
{
    // A port no one listens on with 50 ms of patience must yield no client.
    EXPECT_FALSE(sdk_client::connect(unused_loopback_port(), 50ms));

    // Connect starts before the server listens, so it has to keep trying; the wait allows
    // default_patience plus 1 s for that.
    auto connecting = std::async(std::launch::async, [this] { return sdk_client::connect(port); });
    startServing();
    ASSERT_EQ(connecting.wait_for(sdk_client::default_patience + 1s), std::future_status::ready);
    const std::unique_ptr<sdk_client> client = connecting.get();
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->quit());
    EXPECT_TRUE(client->sees_end());
    EXPECT_EQ(servingResult(), 0);
}

TEST_F(SdkClient, TheServerWithoutADeviceAnswersWithZerosAndEnds)
{
    useDevice(false);
    // serve_without_device blocks the main thread, so the client talks from another thread.
    auto session = std::async(std::launch::async, [this] {
        const std::unique_ptr<sdk_client> client = sdk_client::connect(port);
        if (!client) {
            // Ends serving on the main thread, which would wait for a client.
            eventually([&] { return tray->quitHook()(); });
            return std::vector<std::string>{"no connection"};
        }
        const bool pinged = client->ping().has_value();
        return std::vector<std::string>{pinged ? "140" : "no 140", described(client->configure()),
                                         client->sees_end() ? "ended" : "open"};
    });
    serve_without_device(*manager, port, *tray);
    // Three patiences cover the connect, the ping and configure, and the wait for the end.
    ASSERT_EQ(session.wait_for(sdk_client::default_patience * 3), std::future_status::ready);
    // Without a device the ping still gets its 140, configure gets 60 with every field zero, and
    // the server then closes the link.
    EXPECT_EQ(session.get(), (std::vector<std::string>{"140", "60 0x0 0Hz 0", "ended"}));
}

// A listening socket whose one peer the test writes to by hand.
class HandWrittenPeer {
public:
    HandWrittenPeer()
    {
        // The zeroed address leaves sin_port 0, so bind takes a free loopback port and getsockname
        // reads it back into port; the backlog of 1 holds the single test client.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);
        port = ntohs(at.sin_port);
    }
    ~HandWrittenPeer()
    {
        // Closes the peer before the listener.
        close();
        ::close(listener_);
    }
    // After the client connected (the backlog holds it until then).
    bool accept()
    {
        peer_ = ::accept(listener_, nullptr, nullptr);
        return peer_ >= 0;
    }
    // MSG_NOSIGNAL keeps a send to a client that has gone from raising SIGPIPE in the test
    // process.
    void write(const bytes& data) const { ::send(peer_, data.data(), data.size(), MSG_NOSIGNAL); }
    void close()
    {
        if (peer_ >= 0)
            ::close(peer_);
        // Setting -1 makes a second close, as the destructor does after a case's own close, do
        // nothing.
        peer_ = -1;
    }

    uint16_t port = 0;

private:
    int listener_ = -1;
    int peer_ = -1;
};

bytes clockFrame()
{
    // A message 140 carrying one u64, 123456789, which the time helper prints back.
    return frame(140, wire().u64(123456789));
}

struct PeerCase {
    const char* name;
    std::function<std::string(sdk_client&, HandWrittenPeer&)> act;
    std::string outcome;
};

TEST(SdkClientReading, KeepsPartsOfFramesAndRefusesWhatIsNoReply)
{
    // Reads a 140 reply and prints its time, or "nothing" when none arrives within the patience.
    const auto time = [](sdk_client& c) {
        const auto reply = c.receive<message_sync_time_v1>();
        return reply ? "140 " + std::to_string(reply->time) : std::string("nothing");
    };
    const std::vector<PeerCase> cases = {
        {"a frame in two parts, the first alone for longer than the patience",
         [&](sdk_client& c, HandWrittenPeer& p) {
             const bytes whole = clockFrame();
             // Five bytes are less than the whole frame, so the first read times out; the expected
             // outcome shows those bytes are kept and joined with the rest.
             p.write(bytes(whole.begin(), whole.begin() + 5));
             const std::string first = time(c);
             p.write(bytes(whole.begin() + 5, whole.end()));
             return first + ", then " + time(c);
         },
         "nothing, then 140 123456789"},
        {"two frames at once",
         [&](sdk_client& c, HandWrittenPeer& p) {
             // Both frames arrive in one send, so the second read must be served from bytes
             // already received.
             bytes two = clockFrame();
             const bytes second = frame(140, wire().u64(5));
             two.insert(two.end(), second.begin(), second.end());
             p.write(two);
             const std::string first = time(c);
             return first + ", " + time(c);
         },
         "140 123456789, 140 5"},
        {"a length below the header",
         [](sdk_client& c, HandWrittenPeer& p) {
             // Per the case's name, a declared length of 4 is below the header, and receive_frame
             // yields no frame.
             p.write(wire().u32(140).u32(4).payload);
             return c.receive_frame() ? "a frame" : "nothing";
         },
         "nothing"},
        {"a length above the cap",
         [](sdk_client& c, HandWrittenPeer& p) {
             // (1 << 30) + 1 = 1073741825, one above the cap, is refused without reading a
             // payload.
             p.write(wire().u32(140).u32((1u << 30) + 1).payload);
             return c.receive_frame() ? "a frame" : "nothing";
         },
         "nothing"},
        {"another id than the one asked for",
         [](sdk_client& c, HandWrittenPeer& p) {
             // A 140 arrives where a 60 is asked for, so the typed receive gives nothing.
             p.write(clockFrame());
             return described(c.receive<sdk_client::slm_info>());
         },
         "no answer"},
        {"a payload that ends early",
         [](sdk_client& c, HandWrittenPeer& p) {
             // A 60 holding only the width ends before the other fields, so it is not decoded.
             p.write(frame(60, wire().u32(1920)));
             return described(c.receive<sdk_client::slm_info>());
         },
         "no answer"},
        {"an answer for a handle that does not exist is read",
         [](sdk_client& c, HandWrittenPeer& p) {
             wire fields;
             // A 120 built field by field for handle 9, which no one loaded; the client still
             // decodes it, giving state 255 and error 12.
             fields.u32(9).u8(0).u8(0).u32(0xFFFFFFFF).u8(1).f32(1).u32(0).i16(0).i16(0).f32(1).f32(0).f32(0).f32(0)
                 .f32(1).f32(0).u8(255).u8(12).u8(0).u16(0).u16(0).u16(0);
             for (int stage = 0; stage < 12; ++stage)
                 fields.i16(-1);
             p.write(frame(120, fields));
             return described(c.receive<sdk_client::handle_state>());
         },
         "120 id 9 state 255 error 12 duration 1"},
        {"the end of the link after a last frame",
         [&](sdk_client& c, HandWrittenPeer& p) {
             p.write(clockFrame());
             p.close();
             // The end of the link is seen while the frame sent before the close is still readable
             // once; the read after it finds nothing.
             const bool ended = c.sees_end();
             const std::string last = time(c);
             return std::string(ended ? "ended" : "open") + ", " + last + ", then " + time(c);
         },
         "ended, 140 123456789, then nothing"},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer and client for each case keep bytes left over from one case out of the next.
        HandWrittenPeer peer;
        const std::unique_ptr<sdk_client> client = sdk_client::connect(peer.port);
        ASSERT_TRUE(client);
        // Accept runs after connect; the listen backlog holds the connection until then.
        ASSERT_TRUE(peer.accept());
        // A 100 ms patience makes the "nothing" reads return quickly, and the split-frame case
        // relies on its first part waiting longer than this.
        client->set_patience(100ms);
        EXPECT_EQ(c.act(*client, peer), c.outcome);
    }
}

} // namespace
