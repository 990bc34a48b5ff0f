#pragma once
// Server side of the SDK link: accepts one client on the loopback interface,
// receives bytes on its own read thread, cuts them into frames (u32 id, u32
// total length, payload; little-endian), hands the frames one at a time to
// the serving thread as message objects, and sends replies on the same socket.
// A serving thread that waits with nothing queued takes the next bytes from
// the socket itself, so that a request costs no hand-over between threads;
// the read thread reads ahead while a message executes.
//
// Calling order: construct; serve (accepts, starts the read thread, loops over
// listen and the handler, replies through send); close; destroy. stop may be
// called from another thread while serve runs.

#include "message.h"
#include "threadex.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace quorvel::network {

class connection {
public:
    // Executes one decoded message; may set `quit` to end serving.
    using handler = std::function<void(connection&, ::message&, std::atomic<uint8_t>& quit)>;

    static constexpr uint32_t header_bytes = 8;
    // A longer frame, like one shorter than its header, is a protocol error
    // after which the stream cannot be resynchronised.
    static constexpr uint32_t max_frame_length = 1u << 30;
    static constexpr size_t receive_reserve = 1u << 20;
    // Received frames waiting to be served take at most about this much
    // memory: beyond it the read thread stops reading, and TCP makes the
    // client wait.
    static constexpr size_t default_queue_bound = 64u << 20;
    // A client that takes no byte of a reply for this long has stopped
    // reading: nothing more is sent to it, while what it sends is still
    // executed.
    static constexpr std::chrono::milliseconds default_send_patience{10000};

    explicit connection(size_t message_buffer_length);
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;
    virtual ~connection();

    // The pre-built message object for an id, or null for an unknown id.
    virtual ::message* message_for_id(uint32_t id) = 0;

    // Serves one client on 127.0.0.1 at the port's low 16 bits until `quit`
    // is set; a time-out of 0 or below waits for frames without limit.
    // True only when no client could be accepted.
    bool serve(int32_t port, const handler& handle, int32_t timeout_ms);
    // Takes the next frame and decodes it; on 0 `out` is its message object.
    uint8_t listen(::message*& out, int32_t timeout_ms);
    // Moves the next frame into the message buffer; its length, 0 when no
    // frame came before the time-out, `quit` is set, or the link has ended.
    uint64_t wait(int32_t timeout_ms);
    // Serializes and writes one frame. Serving thread only.
    uint8_t send(const ::message& message);
    // From another thread while serving: sets `quit`, wakes a pending
    // accept, stops receiving and joins the read thread. False, with nothing
    // set, when serving has not begun or has ended.
    bool stop();
    // Shuts the peer socket down, joins the read thread and closes the socket.
    void close();
    // Other limits than the defaults, before serving (tests).
    void set_limits(size_t queue_bound, std::chrono::milliseconds send_patience);

    // Cuts every complete frame off the front of `received`. False when a
    // length field is below the header or above the cap.
    static bool extract_frames(std::vector<uint8_t>& received, std::vector<std::vector<uint8_t>>& frames);

    // The port being listened on, 0 while no acceptor listens (tests serve
    // on port 0 and read the port chosen by the system here).
    uint16_t listening_port() const { return listening_port_; }

    // The serving loop's stop flag: set by the handler, or by stop() from
    // another thread; cleared as serving begins.
    std::atomic<uint8_t> quit{0};

private:
    // Bytes asked for between frames: a small request takes one receive.
    static constexpr size_t probe_bytes = 4096;

    class readthread : public threadex {
    public:
        explicit readthread(connection& owner) : owner_(owner) {}
        ~readthread() override;
        std::atomic<int32_t> frame_count{0};

    protected:
        void run() override;

    private:
        bool receive_some(std::vector<uint8_t>& received);
        // Appends what has arrived, as much as there is, without waiting.
        bool receive_arrived(std::vector<uint8_t>& received);
        // Until the frame of `length` bytes that `received` starts with is whole.
        bool receive_rest_of_frame(std::vector<uint8_t>& received, uint32_t length);
        connection& owner_;
    };

    bool accept_client(boost::asio::ip::tcp::acceptor& acceptor, uint16_t port);
    void serve_client(const handler& handle, int32_t timeout_ms);
    void start_reader();
    void join_reader();
    // Under queue_mutex: appends the frames, oldest first.
    void append_to_queue(std::vector<std::vector<uint8_t>>& frames);
    // Queues the frames cut off `received_`; the read thread keeps its turn
    // while it holds the beginning of a frame.
    void queue_frames(std::vector<std::vector<uint8_t>>& frames, bool keep_turn);
    // Read thread: waits while the queue is full, and between frames until
    // bytes arrive that the serving thread does not take; false when reading
    // stops.
    bool take_receiving_turn();
    // Serving thread, nothing queued and nobody receiving: waits up to
    // `limit` for bytes and cuts what has arrived into queued frames.
    void receive_while_idle(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit);
    // The link cannot be resynchronised: ends it so that the client sees it ended.
    void end_link_out_of_sync();
    void stop_answering_deaf_client(uint32_t id);
    // Read thread: room for the whole frame of `length` bytes that
    // `received` starts with, in the spare frame buffer when that is large
    // enough.
    void make_room_for_frame(std::vector<uint8_t>& received, uint32_t length);
    void reader_ended();
    void wake_waiters();
    void wait_for_quit_when_link_ended();

    boost::asio::io_context io_;
    boost::asio::ip::tcp::socket socket_;
    // Guards current_acceptor_ and the open, shut-down and closed states of
    // both sockets against stop() on another thread.
    std::mutex link_mutex_;
    boost::asio::ip::tcp::acceptor* current_acceptor_ = nullptr;
    std::atomic<uint16_t> listening_port_{0};

    readthread reader_;
    // Serialises starting and joining the read thread (stop and close may
    // both join it).
    std::mutex reader_mutex_;
    // Set before the read thread starts, cleared when its body ends.
    std::atomic<bool> reading_{false};

    std::mutex queue_mutex;
    std::condition_variable frame_ready_;
    std::deque<std::vector<uint8_t>> frame_queue;
    // What the queued frames take, counted with their bookkeeping.
    size_t queued_bytes_ = 0;
    std::condition_variable room_ready_;
    size_t queue_bound_ = default_queue_bound;
    std::chrono::milliseconds send_patience_ = default_send_patience;

    // Who takes bytes from the socket; `received_` belongs to it. Guarded
    // by queue_mutex.
    enum class receiver : uint8_t { nobody, read_thread, serving_thread };
    receiver receiver_ = receiver::nobody;
    std::vector<uint8_t> received_;
    // Cleared once the serving thread met the end of the stream: the read
    // thread tells the end. Serving thread only.
    bool serving_may_receive_ = true;
    // Set when a reply waited out the send patience. Serving thread only.
    bool client_deaf_ = false;

    std::vector<uint8_t> message_buffer;
    // The largest frame buffer served so far, kept for the read thread to
    // receive the next large frame into (its memory is already in use, so
    // no new pages are touched). Guarded by queue_mutex.
    std::vector<uint8_t> spare_frame_;
};

} // namespace quorvel::network
