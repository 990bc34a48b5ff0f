#include "connection.h"

#include "platform/listening_socket.h"
#include "platform/socket_write.h"
#include "process/support/log.h"
#include "result_codes.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

namespace quorvel::network {

namespace {

using boost::asio::ip::tcp;

// How often a waiter re-checks `quit` in case it was set without stop().
constexpr std::chrono::milliseconds quit_check_interval{100};

void store_u32_le(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A frame in the queue takes its bytes, its slot and the heap's header.
size_t queued_size(const std::vector<uint8_t>& frame)
{
    constexpr size_t bookkeeping = 64;
    return frame.capacity() + bookkeeping;
}

void log_message_failure(const wchar_t* prefix, uint32_t id, const wchar_t* suffix)
{
    log_debug(log_level::error, prefix, id, L": \"\"]", suffix);
}

} // namespace

connection::connection(size_t message_buffer_length)
    : socket_(io_), reader_(*this), message_buffer(message_buffer_length)
{
}

connection::~connection()
{
    close();
}

bool connection::serve(int32_t port, const handler& handle, int32_t timeout_ms)
{
    // Whichever way serving ends, stop() must not reach the acceptor after it.
    struct acceptor_scope {
        connection& owner;
        tcp::acceptor acceptor;
        ~acceptor_scope()
        {
            std::lock_guard<std::mutex> lock(owner.link_mutex_);
            owner.current_acceptor_ = nullptr;
            owner.listening_port_ = 0;
            boost::system::error_code ignored;
            acceptor.close(ignored);
        }
    } scope{*this, tcp::acceptor(io_)};
    const bool accepted = accept_client(scope.acceptor, static_cast<uint16_t>(port));
    if (accepted)
        serve_client(handle, timeout_ms);
    return !accepted;
}

bool connection::accept_client(tcp::acceptor& acceptor, uint16_t port)
{
    boost::system::error_code error;
    {
        // Set up under the lock, so that stop() either finds no acceptor or
        // one it can interrupt, and a quit that stop() sets is never cleared.
        std::lock_guard<std::mutex> lock(link_mutex_);
        quit = 0;
        current_acceptor_ = &acceptor;
        acceptor.open(tcp::v4(), error);
        if (!error)
            acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        // The client library always runs on this PC: nobody else may connect.
        if (!error)
            acceptor.bind(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port), error);
        if (!error)
            acceptor.listen(tcp::socket::max_listen_connections, error);
        if (!error)
            listening_port_ = acceptor.local_endpoint(error).port();
    }
    tcp::socket client(io_);
    if (!error)
        acceptor.accept(client, error);
    if (error) {
        log_debug(log_level::error, L"connection::serve(): Failed to create acceptor.");
        return false;
    }
    // Replies go out at once: one written right after another would
    // otherwise wait for the client's acknowledgement of the first.
    client.set_option(tcp::no_delay(true), error);
    // One client only: later connection attempts are refused, not left waiting.
    std::lock_guard<std::mutex> lock(link_mutex_);
    acceptor.close(error);
    listening_port_ = 0;
    socket_ = std::move(client);
    return true;
}

void connection::serve_client(const handler& handle, int32_t timeout_ms)
{
    log_debug(log_level::information, L"connection::serve(): Starting read thread.");
    start_reader();
    while (!quit) {
        try {
            ::message* received = nullptr;
            const uint8_t code = listen(received, timeout_ms);
            if (code != result::ok) {
                log_debug(log_level::error, L"connection::serve(): listen failed.");
                wait_for_quit_when_link_ended();
                continue;
            }
            const bool quit_before = quit != 0;
            handle(*this, *received, quit);
            if (!quit_before && quit && debug_logging)
                log_entry(log_level::error).append(L"connection::serve(): received quit message. Stopping server.");
        } catch (const std::bad_alloc&) {
            log_debug(log_level::error, L"connection::serve(): Out of memory, frame dropped.");
        }
    }
    log_debug(log_level::information, L"connection::serve(): stopped.");
}

uint8_t connection::listen(::message*& out, int32_t timeout_ms)
{
    out = nullptr;
    const uint64_t length = wait(timeout_ms);
    if (length == 0)
        return result::nothing_received;
    buffer in(message_buffer.data(), length, nullptr, length, 0);
    uint32_t id = 0;
    const bool has_id = in.read_u32(id);
    if (length < header_bytes) {
        if (debug_logging) {
            log_entry entry(log_level::error);
            entry.append(L"connection::listen: Message is too small: [");
            if (has_id)
                entry.append(id);
            entry.append(L"].");
        }
        return result::frame_too_small;
    }
    // The length field is not compared: the frame was cut by it.
    in.position = header_bytes;
    ::message* object = message_for_id(id);
    if (!object) {
        log_debug(log_level::error, L"connection::listen: Unknown message ID: [", id, L"].");
        return result::unknown_message;
    }
    const uint8_t code = object->deserialize(id, in);
    if (code != result::ok) {
        log_message_failure(L"connection::listen: Failed to deserialize message: [", id, L".");
        return code;
    }
    out = object;
    return result::ok;
}

uint64_t connection::wait(int32_t timeout_ms)
{
    std::unique_lock<std::mutex> lock(queue_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!quit && reader_.frame_count == 0 && reading_) {
        std::chrono::milliseconds slice = quit_check_interval;
        if (timeout_ms > 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            slice = std::min(slice, left);
        }
        if (serving_may_receive_ && receiver_ == receiver::nobody)
            receive_while_idle(lock, slice);
        else
            frame_ready_.wait_for(lock, slice);
    }
    // Frames queued before the link ended are still served.
    if (quit || frame_queue.empty())
        return 0;
    queued_bytes_ -= queued_size(frame_queue.front());
    std::vector<uint8_t> served = std::exchange(message_buffer, std::move(frame_queue.front()));
    frame_queue.pop_front();
    room_ready_.notify_one();
    if (served.capacity() > receive_reserve && served.capacity() > spare_frame_.capacity())
        spare_frame_ = std::move(served);
    reader_.frame_count = static_cast<int32_t>(frame_queue.size());
    return message_buffer.size();
}

void connection::wait_for_quit_when_link_ended()
{
    std::unique_lock<std::mutex> lock(queue_mutex);
    if (reading_ || !frame_queue.empty())
        return;
    // Nothing more can arrive.
    while (!quit)
        frame_ready_.wait_for(lock, quit_check_interval);
}

uint8_t connection::send(const ::message& message)
{
    if (!socket_.is_open()) {
        log_message_failure(L"connection::send Failed to send message [", message.id, L", socket is not open.");
        return result::send_failed;
    }
    // Said once, when the client stopped taking replies; what it sends is
    // still executed.
    if (client_deaf_)
        return result::send_failed;
    buffer out = buffer::for_vector(message_buffer);
    if (!out.write_u32(message.id) || !out.write_u32(0)) {
        log_message_failure(L"connection::send Failed to send message [", message.id, L", writing info header.");
        return result::send_failed;
    }
    const uint8_t code = message.serialize(out);
    if (code != result::ok) {
        log_message_failure(L"connection::send: Failed to serialize message [", message.id, L".");
        return code;
    }
    store_u32_le(out.data + 4, static_cast<uint32_t>(out.size));
    const platform::write_outcome written =
        platform::write_with_patience(socket_.native_handle(), out.data, out.size, send_patience_);
    if (written.written < out.size) {
        log_message_failure(L"connection::send: Failed to write message [", message.id, L".");
        if (written.timed_out)
            stop_answering_deaf_client(message.id);
        return result::send_failed;
    }
    return result::ok;
}

void connection::stop_answering_deaf_client(uint32_t id)
{
    // Written whatever the debug switch says: the client gets no answer from
    // here on, and only this line tells why.
    log_entry(log_level::warning)
        .append(L"connection::send: The client took nothing of message [")
        .append(id)
        .append(L"] for ")
        .append(static_cast<long long>(send_patience_.count()))
        .append(L" ms; nothing more is sent to it.");
    client_deaf_ = true;
    // Its requests, and a quit among them, are still received and executed.
    std::lock_guard<std::mutex> lock(link_mutex_);
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
}

void connection::set_limits(size_t queue_bound, std::chrono::milliseconds send_patience)
{
    std::lock_guard<std::mutex> lock(queue_mutex);
    queue_bound_ = queue_bound;
    send_patience_ = send_patience;
}

bool connection::stop()
{
    {
        std::lock_guard<std::mutex> lock(link_mutex_);
        if (!current_acceptor_)
            return false;
        // Under the lock under which serving clears it as it begins: a quit
        // that finds serving begun is never lost.
        quit = 1;
        if (current_acceptor_->is_open())
            platform::interrupt_accept(current_acceptor_->native_handle());
        // Only the receiving side: a last reply may still go out.
        boost::system::error_code ignored;
        if (socket_.is_open())
            socket_.shutdown(tcp::socket::shutdown_receive, ignored);
    }
    reader_.stop = 1;
    wake_waiters();
    join_reader();
    return true;
}

void connection::close()
{
    boost::system::error_code ignored;
    {
        // Closing alone would not wake the read thread blocked on the socket.
        std::lock_guard<std::mutex> lock(link_mutex_);
        if (socket_.is_open())
            socket_.shutdown(tcp::socket::shutdown_both, ignored);
    }
    reader_.stop = 1;
    wake_waiters();
    join_reader();
    received_ = std::vector<uint8_t>();
    std::lock_guard<std::mutex> lock(link_mutex_);
    socket_.close(ignored);
}

void connection::start_reader()
{
    std::lock_guard<std::mutex> lock(reader_mutex_);
    reading_ = true;
    receiver_ = receiver::nobody;
    serving_may_receive_ = true;
    client_deaf_ = false;
    received_.clear();
    received_.reserve(receive_reserve);
    reader_.start(threadex::normal, "link-reader");
}

void connection::join_reader()
{
    std::lock_guard<std::mutex> lock(reader_mutex_);
    reader_.join();
}

void connection::append_to_queue(std::vector<std::vector<uint8_t>>& frames)
{
    for (auto& frame : frames) {
        const size_t size = queued_size(frame);
        frame_queue.push_back(std::move(frame));
        queued_bytes_ += size;
        reader_.frame_count = static_cast<int32_t>(frame_queue.size());
    }
    frames.clear();
}

void connection::queue_frames(std::vector<std::vector<uint8_t>>& frames, bool keep_turn)
{
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        append_to_queue(frames);
        if (!keep_turn)
            receiver_ = receiver::nobody;
    }
    // Also when only the turn was given up: a waiting serving thread may take it.
    frame_ready_.notify_all();
}

void connection::end_link_out_of_sync()
{
    log_debug(log_level::error, L"connection::readthread::run(): Closing the link.");
    std::lock_guard<std::mutex> lock(link_mutex_);
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
}

void connection::reader_ended()
{
    reading_ = false;
    wake_waiters();
}

void connection::wake_waiters()
{
    {
        // Taking the lock orders the wake-up after a waiter's last check of
        // the flags changed before this call.
        std::lock_guard<std::mutex> lock(queue_mutex);
    }
    frame_ready_.notify_all();
    room_ready_.notify_all();
}

} // namespace quorvel::network
