#include "connection.h"
#include "failing_allocation.h"
#include "process/support/log.h"
#include "result_codes.h"
#include "support/captured_log.h"
#include "support/loopback_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <new>
#include <thread>

namespace {

namespace result = quorvel::network::result;
using namespace std::chrono_literals;
using bytes = std::vector<uint8_t>;
using quorvel::network::buffer;

constexpr auto patience = loopback_client::patience;
constexpr uint32_t value_id = 7;
constexpr uint32_t empty_id = 8;
constexpr uint32_t oversized_id = 9;
constexpr uint32_t bulky_id = 10;
// Values from here on are sent back; quit_value ends serving.
constexpr uint32_t first_echoed = 1000;
constexpr uint32_t quit_value = 0xDEAD;

// Carries one u32.
class value_message : public ::message {
public:
    explicit value_message(uint32_t id = value_id) : message(id) {}
    uint8_t serialize(buffer& out) const override { return out.write_u32(value) ? result::ok : result::write_failed; }
    uint8_t deserialize(uint32_t, const buffer& in) override
    {
        return in.read_u32(value) ? result::ok : result::payload_too_short;
    }
    bool execute(connection_process&, std::atomic<uint8_t>&) override { return true; }
    uint32_t value = 0;
};

// Carries one u32 in; echoed, it carries 64 KiB more.
class bulky_message : public value_message {
public:
    bulky_message() : value_message(bulky_id) {}
    uint8_t serialize(buffer& out) const override
    {
        const bytes bulk(64 << 10, 0x42);
        return out.write_u32(value) && out.write_bytes(bulk.data(), bulk.size()) ? result::ok : result::write_failed;
    }
};

class empty_message : public ::message {
public:
    empty_message() : message(empty_id) {}
    uint8_t serialize(buffer&) const override { return result::ok; }
    uint8_t deserialize(uint32_t, const buffer&) override { return result::ok; }
    bool execute(connection_process&, std::atomic<uint8_t>&) override { return true; }
};

// Stands for a frame too large for the memory left.
class oversized_message : public empty_message {
public:
    uint8_t deserialize(uint32_t, const buffer&) override { throw std::bad_alloc(); }
};

class test_connection : public quorvel::network::connection {
public:
    test_connection() : connection(1 << 20) {}
    ::message* message_for_id(uint32_t id) override
    {
        switch (id) {
        case value_id:
            return &value;
        case empty_id:
            return &empty;
        case oversized_id:
            return &oversized;
        case bulky_id:
            return &bulky;
        default:
            return nullptr;
        }
    }
    value_message value;
    empty_message empty;
    oversized_message oversized;
    bulky_message bulky;
};

bytes frame(uint32_t id, const bytes& payload, uint32_t length)
{
    bytes out;
    for (uint32_t field : {id, length})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(field >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bytes frame(uint32_t id, const bytes& payload = {})
{
    return frame(id, payload, static_cast<uint32_t>(8 + payload.size()));
}

bytes value_frame(uint32_t value)
{
    return frame(value_id, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
}

bytes joined(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

using client = loopback_client;

// One connection served on a port the system picks, as the process loop
// thread serves it (serve, then close), with a handler that records each
// message (an empty one as 0), echoes large values and ends serving on
// quit_value. `on_serve` sees each value first, on the serving thread.
class session {
public:
    explicit session(std::function<void(uint32_t)> on_serve = {},
                     size_t queue_bound = quorvel::network::connection::default_queue_bound,
                     std::chrono::milliseconds send_patience = quorvel::network::connection::default_send_patience)
        : on_serve_(std::move(on_serve))
    {
        link.set_limits(queue_bound, send_patience);
        server_ = std::async(std::launch::async, [this] {
            const bool failed =
                link.serve(0, [this](auto& connection, auto& message, auto& quit) { handle(connection, message, quit); }, -1);
            link.close();
            return failed;
        });
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (link.listening_port() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        port = link.listening_port();
    }
    ~session()
    {
        if (server_.valid()) {
            quit_from_another_thread();
            finish();
        }
    }

    // serve()'s result; a hang ends the test binary instead of blocking it.
    bool finish()
    {
        if (server_.wait_for(patience) != std::future_status::ready) {
            ADD_FAILURE() << "serve did not return; served " << served().size();
            std::_Exit(1);
        }
        return server_.get();
    }

    // The tray's quit: stop() sets quit itself.
    bool quit_from_another_thread() { return link.stop(); }

    bool wait_served(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return served_changed_.wait_for(lock, patience, [&] { return served_.size() >= count; });
    }

    std::vector<uint32_t> served()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return served_;
    }

    // How many echoes send() answered with each code.
    std::map<uint8_t, size_t> echo_results()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return echo_results_;
    }

    test_connection link;
    uint16_t port = 0;

private:
    void handle(quorvel::network::connection& connection, ::message& message, std::atomic<uint8_t>& quit)
    {
        const bool has_value = message.id == value_id || message.id == bulky_id;
        const uint32_t value = has_value ? static_cast<value_message&>(message).value : 0;
        if (on_serve_)
            on_serve_(value);
        const uint8_t echoed = value >= first_echoed ? connection.send(message) : result::ok;
        if (value == quit_value)
            quit = 1;
        std::lock_guard<std::mutex> lock(mutex_);
        if (value >= first_echoed)
            ++echo_results_[echoed];
        served_.push_back(value);
        served_changed_.notify_all();
    }

    std::function<void(uint32_t)> on_serve_;
    std::future<bool> server_;
    std::mutex mutex_;
    std::condition_variable served_changed_;
    std::vector<uint32_t> served_;
    std::map<uint8_t, size_t> echo_results_;
};

// Every test logs into a fresh file.
class ConnectionTest : public ::testing::Test {
protected:
    captured_log log{"connection_test"};
};

std::vector<bytes> byte_by_byte(const bytes& data)
{
    std::vector<bytes> out;
    for (uint8_t byte : data)
        out.push_back({byte});
    return out;
}

struct FramingCase {
    const char* name;
    std::vector<bytes> writes;
    std::vector<uint32_t> served;
    const char* logged;
};

// A value frame with a payload larger than the read thread's first buffer.
bytes large_value_frame(uint32_t value)
{
    bytes payload(quorvel::network::connection::receive_reserve * 3, 0x5A);
    for (int i = 0; i < 4; ++i)
        payload[size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
    return frame(value_id, payload);
}

TEST_F(ConnectionTest, FramesAreCutServedOrDropped)
{
    const bytes second = value_frame(5);
    const bytes large = large_value_frame(9);
    const std::vector<FramingCase> cases = {
        {"two frames in one write", {joined({value_frame(1), value_frame(2)})}, {1, 2}, nullptr},
        {"one frame byte by byte", byte_by_byte(value_frame(3)), {3}, nullptr},
        {"length 12 followed by 20 bytes",
         {joined({value_frame(4), bytes(second.begin(), second.begin() + 8)}), bytes(second.begin() + 8, second.end())},
         {4, 5},
         nullptr},
        {"large frames in turn, one behind a small frame",
         {large, large_value_frame(10), joined({value_frame(11), large_value_frame(12)}), value_frame(13)},
         {9, 10, 11, 12, 13},
         nullptr},
        {"frame without payload", {frame(empty_id)}, {0}, nullptr},
        {"unknown id, then a valid frame", {joined({frame(15), value_frame(6)})}, {6},
         "[ERR] connection::listen: Unknown message ID: [15]."},
        {"short payload, then a valid frame", {joined({frame(value_id, {1, 2}), value_frame(7)})}, {7},
         "[ERR] connection::listen: Failed to deserialize message: [7: \"\"]."},
        {"out of memory, then a valid frame", {joined({frame(oversized_id), value_frame(8)})}, {8},
         "[ERR] connection::serve(): Out of memory, frame dropped."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(log.restart());
        session s;
        ASSERT_NE(s.port, 0);
        client peer(s.port);
        ASSERT_TRUE(peer.connected());
        for (const auto& data : c.writes)
            ASSERT_TRUE(peer.write(data));
        ASSERT_TRUE(peer.write(value_frame(quit_value)));
        std::vector<uint32_t> expected = c.served;
        expected.push_back(quit_value);
        EXPECT_FALSE(s.finish());
        EXPECT_EQ(s.served(), expected);
        if (c.logged) {
            EXPECT_EQ(log.count(c.logged), 1u);
        }
    }
}

TEST_F(ConnectionTest, FramesQueuedBeforeTheClientLeftAreServed)
{
    // The first frame is held until the read thread has ended.
    session s([this](uint32_t value) {
        if (value == 1) {
            EXPECT_TRUE(log.eventually_logged("connection::readthread::run() stopped."));
        }
    });
    ASSERT_NE(s.port, 0);
    client peer(s.port);
    ASSERT_TRUE(peer.write(joined({value_frame(1), value_frame(2)})));
    peer.finish_writing();
    ASSERT_TRUE(s.wait_served(2));
    EXPECT_EQ(s.served(), (std::vector<uint32_t>{1, 2}));
}

// Bytes written without blocking until the peer takes nothing for a second.
size_t write_until_pushed_back(const client& peer, const bytes& data)
{
    size_t written = 0;
    pollfd writable{peer.fd(), POLLOUT, 0};
    while (written < data.size() && ::poll(&writable, 1, 1000) == 1) {
        const ssize_t n = ::send(peer.fd(), data.data() + written, data.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            written += size_t(n);
    }
    return written;
}

TEST_F(ConnectionTest, AFullQueueStopsReadingSoTheClientWaits)
{
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    session s([opened](uint32_t value) {
        if (value == 1)
            opened.wait();
    }, 4096);
    ASSERT_NE(s.port, 0);
    client peer(s.port);
    ASSERT_TRUE(peer.write(value_frame(1)));
    bytes frames;
    const bytes payload(64 << 10, 0x33);
    constexpr uint32_t count = 1024;
    for (uint32_t value = 2; value < 2 + count; ++value) {
        bytes with_value = payload;
        for (int i = 0; i < 4; ++i)
            with_value[size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
        const bytes one = frame(value_id, with_value);
        frames.insert(frames.end(), one.begin(), one.end());
    }
    // Without the bound the read thread would take all 64 MiB at once;
    // with it only the sockets' buffers hold what was written.
    const size_t written = write_until_pushed_back(peer, frames);
    EXPECT_LT(written, frames.size() / 2);
    gate.set_value();
    ASSERT_TRUE(peer.write(bytes(frames.begin() + std::ptrdiff_t(written), frames.end())));
    ASSERT_TRUE(s.wait_served(1 + count));
    const std::vector<uint32_t> served = s.served();
    EXPECT_TRUE(std::is_sorted(served.begin(), served.end()));
    EXPECT_EQ(served.back(), 1 + count);
}

// Reads and drops what comes until the end of the stream; false when
// nothing more came for the client's patience first.
bool drained_to_end(const client& peer)
{
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(peer.fd(), chunk, sizeof chunk, 0);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
    }
}

// A client that sends without reading: once a reply waited out the send
// patience nothing more is sent, while everything it sent is still served,
// a quit among it included; without a quit, serving waits for one after the
// client has gone.
TEST_F(ConnectionTest, AClientThatReadsNothingIsServedWithoutAnswers)
{
    // Echoes of 64 KiB, far more than the sockets' buffers hold.
    constexpr uint32_t first = first_echoed, echoes = 1000;
    bytes requests;
    for (uint32_t value = first; value < first + echoes; ++value) {
        bytes one = value_frame(value);
        one[0] = bulky_id;
        requests.insert(requests.end(), one.begin(), one.end());
    }
    const std::string timed_out = "for 300 ms; nothing more is sent to it.";
    for (const bool quits : {true, false}) {
        SCOPED_TRACE(quits ? "a quit at the end" : "the client leaves");
        ASSERT_TRUE(log.restart());
        session s({}, quorvel::network::connection::default_queue_bound, 300ms);
        ASSERT_NE(s.port, 0);
        client peer(s.port);
        ASSERT_TRUE(peer.connected());
        ASSERT_TRUE(peer.write(requests));
        if (quits) {
            ASSERT_TRUE(peer.write(value_frame(quit_value)));
            EXPECT_FALSE(s.finish());
        } else {
            peer.finish_writing();
            ASSERT_TRUE(s.wait_served(echoes));
            EXPECT_TRUE(log.eventually_logged("connection::serve(): listen failed."));
            EXPECT_TRUE(s.quit_from_another_thread());
            EXPECT_FALSE(s.finish());
        }
        const std::vector<uint32_t> served = s.served();
        ASSERT_EQ(served.size(), echoes + (quits ? 1u : 0u));
        EXPECT_EQ(served[echoes - 1], first + echoes - 1);
        EXPECT_EQ(log.count(timed_out), 1u);
        // Every echo after the one that waited out the patience fails at once.
        const std::map<uint8_t, size_t> results = s.echo_results();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_GT(results.at(result::send_failed), echoes / 2);
        // What was sent before ends with the end of the stream.
        EXPECT_TRUE(drained_to_end(peer));
    }
}

// The serving thread, waiting with nothing queued, receives the next frame
// itself; when queueing it fails for want of memory, the frame is dropped and
// the turn to receive goes back, so that later frames are still served.
TEST_F(ConnectionTest, AnAllocationFailureWhileServingReceivesDropsOneFrameOnly)
{
    // The queue (libstdc++'s deque) takes a new block of 512 bytes' worth
    // of frames after so many frames.
    constexpr size_t queue_block = 512 / sizeof(bytes) * sizeof(bytes);
    session s([](uint32_t value) {
        if (value == 1)
            fail_next_allocation_of(queue_block);
    });
    ASSERT_NE(s.port, 0);
    client peer(s.port);
    ASSERT_TRUE(peer.connected());
    const std::string dropped = "[ERR] connection::serve(): Out of memory, frame dropped.";
    // One frame at a time, mostly received by the serving thread, until it
    // has queued a new block (the read thread queues some, without the failure).
    uint32_t value = 0;
    while (log.count(dropped) == 0 && value < 2000) {
        ASSERT_TRUE(peer.write(value_frame(++value)));
        ASSERT_TRUE(eventually([&] { return s.served().size() + log.count(dropped) >= value; })) << value;
    }
    ASSERT_EQ(log.count(dropped), 1u);
    for (uint32_t more = 0; more < 3; ++more) {
        ASSERT_TRUE(peer.write(value_frame(++value)));
        ASSERT_TRUE(s.wait_served(value - 1)) << value;
    }
    const std::vector<uint32_t> served = s.served();
    EXPECT_EQ(served.size(), value - 1);
    EXPECT_EQ(served.back(), value);
}

TEST_F(ConnectionTest, LengthFieldOutOfRangeEndsTheLink)
{
    const uint32_t cap = quorvel::network::connection::max_frame_length;
    for (uint32_t length : {0u, 3u, 7u, 0x80000000u, 0xFFFFFFFFu, cap + 1}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(log.restart());
        session s;
        ASSERT_NE(s.port, 0);
        client peer(s.port);
        ASSERT_TRUE(peer.connected());
        ASSERT_TRUE(peer.write(joined({value_frame(1), frame(value_id, {1, 2, 3, 4}, length), value_frame(2)})));
        EXPECT_TRUE(peer.sees_end());
        ASSERT_TRUE(s.wait_served(1));
        // Serving notices the end once, then waits for quit instead of
        // polling the ended link.
        EXPECT_TRUE(log.eventually_logged("connection::serve(): listen failed."));
        EXPECT_TRUE(s.quit_from_another_thread());
        EXPECT_FALSE(s.finish());
        EXPECT_EQ(s.served(), std::vector<uint32_t>{1});
        EXPECT_EQ(log.count("Invalid frame length " + std::to_string(length) + "."), 1u);
        EXPECT_EQ(log.count("connection::serve(): listen failed."), 1u);
    }
}

TEST_F(ConnectionTest, StopWakesAPendingAccept)
{
    test_connection idle;
    EXPECT_FALSE(idle.stop());

    session s;
    ASSERT_NE(s.port, 0);
    const uint16_t port = s.port;
    EXPECT_TRUE(s.link.stop());
    EXPECT_TRUE(s.finish());
    EXPECT_EQ(log.count("[ERR] connection::serve(): Failed to create acceptor."), 1u);
    EXPECT_FALSE(s.link.stop());
    EXPECT_EQ(client(port).connect_error(), ECONNREFUSED);
}

TEST_F(ConnectionTest, QuitDuringABlockedReadEndsServingAndTheLink)
{
    session s;
    ASSERT_NE(s.port, 0);
    client peer(s.port);
    ASSERT_TRUE(peer.write(value_frame(1)));
    ASSERT_TRUE(s.wait_served(1));
    // The tray's quit on another thread while serving closes the link: both
    // join the read thread.
    auto quit = std::async(std::launch::async, [&] { return s.quit_from_another_thread(); });
    ASSERT_EQ(quit.wait_for(patience), std::future_status::ready);
    EXPECT_TRUE(quit.get());
    EXPECT_FALSE(s.finish());
    EXPECT_TRUE(peer.sees_end());
}

TEST_F(ConnectionTest, ReplyIsFramedAndCloseEndsABlockedRead)
{
    session s;
    ASSERT_NE(s.port, 0);
    client peer(s.port);
    ASSERT_TRUE(peer.write(value_frame(quit_value)));
    // Serving ends by the handler; close() then meets a read thread blocked
    // on a silent client.
    EXPECT_FALSE(s.finish());
    EXPECT_EQ(peer.read(12), value_frame(quit_value));
    EXPECT_TRUE(peer.sees_end());
    EXPECT_EQ(s.echo_results(), (std::map<uint8_t, size_t>{{result::ok, 1}}));
    EXPECT_EQ(s.link.send(s.link.value), result::send_failed);
}

TEST_F(ConnectionTest, SendWithoutAClientFails)
{
    test_connection idle;
    EXPECT_EQ(idle.send(idle.value), result::send_failed);
    EXPECT_EQ(log.count("[ERR] connection::send Failed to send message [7: \"\"], socket is not open."), 1u);
}

TEST_F(ConnectionTest, AcceptsOneLoopbackClientOnly)
{
    session s;
    ASSERT_NE(s.port, 0);
    EXPECT_EQ(client(s.port, "127.0.0.2").connect_error(), ECONNREFUSED);
    client first(s.port);
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(first.write(value_frame(1)));
    ASSERT_TRUE(s.wait_served(1));
    EXPECT_EQ(client(s.port).connect_error(), ECONNREFUSED);
    ASSERT_TRUE(first.write(value_frame(2)));
    ASSERT_TRUE(s.wait_served(2));
    EXPECT_EQ(s.served(), (std::vector<uint32_t>{1, 2}));
}

struct CuttingCase {
    const char* name;
    bytes received;
    std::vector<size_t> frame_sizes;
    size_t left;
    bool in_sync;
};

TEST(FrameCutting, EveryCompleteFrameIsCutInOnePass)
{
    using quorvel::network::connection;
    const bytes big = frame(value_id, bytes(connection::receive_reserve + 1, 0x5A));
    const std::vector<CuttingCase> cases = {
        {"less than a header", {7, 0, 0, 0, 12}, {}, 5, true},
        {"two frames and a part", joined({value_frame(1), frame(empty_id), {7, 0, 0}}), {12, 8}, 3, true},
        {"incomplete frame at the cap", frame(value_id, {}, connection::max_frame_length), {}, 8, true},
        {"frame, then length 0", joined({value_frame(1), frame(value_id, {}, 0)}), {12}, 8, false},
        {"length 7", frame(value_id, {1, 2, 3, 4}, 7), {}, 12, false},
        {"negative length", frame(value_id, {}, 0xFFFFFFF0u), {}, 8, false},
        {"above the cap", frame(value_id, {}, connection::max_frame_length + 1), {}, 8, false},
        {"one large frame", big, {big.size()}, 0, true},
        {"a large frame, a frame and a part", joined({big, value_frame(1), {7, 0}}), {big.size(), 12}, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bytes received = c.received;
        std::vector<bytes> frames;
        EXPECT_EQ(connection::extract_frames(received, frames), c.in_sync);
        std::vector<size_t> sizes;
        size_t offset = 0;
        for (const auto& f : frames) {
            sizes.push_back(f.size());
            EXPECT_TRUE(std::equal(f.begin(), f.end(), c.received.begin() + static_cast<ptrdiff_t>(offset)));
            offset += f.size();
        }
        EXPECT_EQ(sizes, c.frame_sizes);
        EXPECT_EQ(received, bytes(c.received.begin() + static_cast<ptrdiff_t>(offset), c.received.end()));
        EXPECT_EQ(received.size(), c.left);
    }
}

} // namespace
