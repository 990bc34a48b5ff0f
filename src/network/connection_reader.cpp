#include "connection.h"

#include "platform/socket_read.h"
#include "process/support/log.h"

#include <algorithm>
#include <new>

namespace quorvel::network {

namespace {

using boost::asio::ip::tcp;

// How much more room a frame's buffer is given at a time.
constexpr size_t frame_growth_step = 16u << 20;

uint32_t read_u32_le(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void log_network_failure(const wchar_t* operation, const boost::system::error_code& error)
{
    log_debug(log_level::error, L"Network ", operation, L" failed with message \"", error.message(), L"\".");
}

// The end of the stream as Boost.Asio reports it, or the failure.
boost::system::error_code end_of(const quorvel::platform::receive_outcome& outcome)
{
    if (outcome.error == 0)
        return boost::asio::error::eof;
    return boost::system::error_code(outcome.error, boost::system::system_category());
}

} // namespace

connection::readthread::~readthread()
{
    stop = 1;
    join();
}

void connection::readthread::run()
{
    auto& socket = owner_.socket_;
    if (debug_logging) {
        log_entry(log_level::information).append(L"connection::readthread::run() started.");
        if (!socket.is_open())
            log_entry(log_level::error).append(L"connection::readthread::run(): socket is closed at thread loop start.");
    }
    bool broken = false;
    try {
        std::vector<std::vector<uint8_t>> frames;
        auto& received = owner_.received_;
        while (!broken && !stop && socket.is_open() && owner_.take_receiving_turn() && receive_some(received)) {
            broken = !extract_frames(received, frames);
            owner_.queue_frames(frames, !received.empty());
        }
    } catch (const std::bad_alloc&) {
        log_debug(log_level::error, L"connection::readthread::run(): Out of memory.");
        broken = true;
    }
    if (broken)
        owner_.end_link_out_of_sync();
    log_debug(log_level::information, L"connection::readthread::run() stopped.");
    owner_.reader_ended();
}

bool connection::readthread::receive_some(std::vector<uint8_t>& received)
{
    if (received.size() >= header_bytes) {
        const uint32_t length = read_u32_le(received.data() + 4);
        if (length > received.size() && length <= max_frame_length)
            return receive_rest_of_frame(received, length);
    }
    if (!received.empty()) {
        // The rest of a header is waited for.
        boost::system::error_code error;
        do
            owner_.socket_.wait(tcp::socket::wait_read, error);
        while (error == boost::asio::error::interrupted);
        if (error) {
            log_network_failure(L"wait", error);
            return false;
        }
    }
    return receive_arrived(received);
}

bool connection::readthread::receive_arrived(std::vector<uint8_t>& received)
{
    boost::system::error_code error;
    const size_t available = owner_.socket_.available(error);
    if (error) {
        log_network_failure(L"wait", error);
        return false;
    }
    const size_t old_size = received.size();
    received.resize(old_size + std::max(available, probe_bytes));
    const platform::receive_outcome outcome = platform::receive_arrived(
        owner_.socket_.native_handle(), received.data() + old_size, received.size() - old_size);
    received.resize(old_size + outcome.received);
    if (outcome.ended) {
        // The peer has gone, or the link failed.
        log_network_failure(L"read", end_of(outcome));
        return false;
    }
    if (available > 0 && outcome.received < available && debug_logging)
        log_entry(log_level::information)
            .append(L"Network read: n_read is smaller than expected. n_read = ")
            .append(outcome.received)
            .append(L", avail = ")
            .append(available)
            .append(L".");
    return true;
}

bool connection::readthread::receive_rest_of_frame(std::vector<uint8_t>& received, uint32_t length)
{
    auto& socket = owner_.socket_;
    owner_.make_room_for_frame(received, length);
    size_t filled = received.size();
    // Each receive asks for all the room there is and takes what has
    // arrived: no bytes of the next frame, and no call per small piece.
    while (filled < length) {
        if (filled == received.size())
            // Room is filled in as bytes come: a length field alone takes
            // no memory.
            received.resize(std::min<size_t>(length, filled + frame_growth_step));
        boost::system::error_code error;
        filled += socket.receive(boost::asio::buffer(received.data() + filled, received.size() - filled), 0, error);
        if (error && error != boost::asio::error::interrupted) {
            received.resize(filled);
            log_network_failure(L"read", error);
            return false;
        }
    }
    return true;
}

bool connection::extract_frames(std::vector<uint8_t>& received, std::vector<std::vector<uint8_t>>& frames)
{
    size_t offset = 0;
    bool in_sync = true;
    while (received.size() - offset >= header_bytes) {
        const uint32_t length = read_u32_le(received.data() + offset + 4);
        if (length < header_bytes || length > max_frame_length) {
            log_debug(log_level::error, L"connection::extract_frames: Invalid frame length ", length, L".");
            in_sync = false;
            break;
        }
        if (received.size() - offset < length)
            break;
        if (offset == 0 && length > receive_reserve) {
            // A large frame is handed over, not copied; only the bytes
            // behind it move to a new buffer.
            std::vector<uint8_t> rest;
            rest.reserve(std::max<size_t>(receive_reserve, received.size() - length));
            rest.assign(received.begin() + length, received.end());
            received.resize(length);
            frames.push_back(std::move(received));
            received = std::move(rest);
            continue;
        }
        frames.emplace_back(received.begin() + offset, received.begin() + offset + length);
        offset += length;
    }
    received.erase(received.begin(), received.begin() + offset);
    return in_sync;
}

bool connection::take_receiving_turn()
{
    const auto may_receive = [this] {
        return queued_bytes_ < queue_bound_ && receiver_ != receiver::serving_thread;
    };
    std::unique_lock<std::mutex> lock(queue_mutex);
    room_ready_.wait(lock, [&] { return reader_.stop || may_receive(); });
    while (!reader_.stop && receiver_ != receiver::read_thread) {
        // Between frames: bytes are waited for without the turn, so that a
        // serving thread with nothing to do may take them itself.
        lock.unlock();
        const bool readable = platform::wait_readable(socket_.native_handle(), std::chrono::milliseconds(-1));
        lock.lock();
        if (readable && may_receive()) {
            receiver_ = receiver::read_thread;
            break;
        }
        room_ready_.wait(lock, [&] { return reader_.stop || may_receive(); });
    }
    return !reader_.stop;
}

void connection::receive_while_idle(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit)
{
    receiver_ = receiver::serving_thread;
    // However this ends, an allocation failure included, the turn goes back:
    // the beginning of a frame is the read thread's to complete (it also
    // reads ahead while the frames execute), otherwise it is anybody's.
    struct turn_return {
        connection& owner;
        std::unique_lock<std::mutex>& lock;
        ~turn_return()
        {
            if (!lock.owns_lock())
                lock.lock();
            owner.receiver_ = owner.received_.empty() ? receiver::nobody : receiver::read_thread;
            // Woken outside the lock, which the serving thread needs again at once.
            lock.unlock();
            owner.room_ready_.notify_one();
            lock.lock();
        }
    } give_back{*this, lock};
    lock.unlock();
    std::vector<std::vector<uint8_t>> frames;
    bool in_sync = true;
    try {
        const int native = socket_.native_handle();
        if (platform::wait_readable(native, limit)) {
            received_.resize(probe_bytes);
            const platform::receive_outcome outcome = platform::receive_arrived(native, received_.data(), probe_bytes);
            received_.resize(outcome.received);
            // The read thread, looking next, tells the end.
            serving_may_receive_ = !outcome.ended;
            in_sync = extract_frames(received_, frames);
        }
    } catch (const std::bad_alloc&) {
        in_sync = false;
    }
    if (!in_sync) {
        serving_may_receive_ = false;
        received_.clear();
        end_link_out_of_sync();
    }
    lock.lock();
    append_to_queue(frames);
}

void connection::make_room_for_frame(std::vector<uint8_t>& received, uint32_t length)
{
    if (length <= received.capacity())
        return;
    {
        // The buffer of a large frame served before, already in memory.
        std::lock_guard<std::mutex> lock(queue_mutex);
        if (spare_frame_.capacity() >= length) {
            spare_frame_.assign(received.begin(), received.end());
            received.swap(spare_frame_);
            spare_frame_ = std::vector<uint8_t>();
            return;
        }
    }
    // The whole frame in one block: growing by doubling would copy it over and over.
    received.reserve(length);
}

} // namespace quorvel::network
