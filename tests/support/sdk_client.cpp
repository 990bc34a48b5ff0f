/*
 * A test client for the display process's SDK protocol over a loopback TCP connection. Each
 * request goes out as a frame: the message id, a 32-bit total length stored little-endian and
 * filled in after the body is serialized, then the body. Replies are collected in a pending buffer
 * until a whole frame is there and must carry the id of the reply expected. connect() retries
 * until its patience ends; afterwards the client's patience bounds each receive and each blocking
 * send, and once the peer closes, no more reads are attempted. The describe helpers turn replies
 * into short text for test expectations.
 */
#include "sdk_client.h"

#include "loopback_client.h"

#include "network/buffer.h"
#include "network/connection.h"
#include "network/result_codes.h"
#include "SLMRendererBGFX/data/slm_data.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <cerrno>
#include <thread>

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;
namespace net = quorvel::network;

// The preview's settings bits: frameless and on top.
constexpr uint32_t preview_frameless_on_top = 0x3;

// Reads four bytes as a little-endian value: bytes 01 00 00 00 give 1.
uint32_t load_u32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Inverse of load_u32: 0x01020304 is stored as the bytes 04 03 02 01.
void store_u32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

// The SDK's issue times count on the process's clock, which on one machine
// is this monotonic clock.
uint64_t now_nanoseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch()).count());
}

// Splits milliseconds into seconds and microseconds: 2500 ms gives 2 s and 500000 µs.
timeval as_timeval(std::chrono::milliseconds duration)
{
    return {time_t(duration.count() / 1000), suseconds_t(duration.count() % 1000 * 1000)};
}

// Returns a descriptor connected to the loopback port, or -1 on any failure, including a
// connection that connected_to_itself reports, which is closed.
int connected_socket(uint16_t port)
{
    // CLOEXEC keeps the descriptor out of programs started through exec.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 && !connected_to_itself(fd))
        return fd;
    ::close(fd);
    return -1;
}

// Values beyond the message's room are left out.
net::float_list float_list_of(const std::vector<float>& values)
{
    net::float_list list;
    list.count = uint32_t(std::min(values.size(), list.values.size()));
    std::copy_n(values.begin(), list.count, list.values.begin());
    return list;
}

} // namespace

// Retries every 10 ms until a connection succeeds or the deadline passes; at least one attempt is
// made even with zero patience. TCP_NODELAY sends small requests at once instead of holding them
// back to coalesce.
std::unique_ptr<sdk_client> sdk_client::connect(uint16_t port, std::chrono::milliseconds patience)
{
    const auto deadline = steady::now() + patience;
    for (;;) {
        const int fd = connected_socket(port);
        if (fd >= 0) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return std::unique_ptr<sdk_client>(new sdk_client(fd));
        }
        if (steady::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(10ms);
    }
}

// Every client starts with default_patience, which also sets the socket's send time-out.
sdk_client::sdk_client(int socket) : socket_(socket)
{
    set_patience(default_patience);
}

sdk_client::~sdk_client()
{
    ::close(socket_);
}

void sdk_client::set_patience(std::chrono::milliseconds patience)
{
    // patience_ is read again by each receive_frame and sees_end call to set its own deadline.
    patience_ = patience;
    // Writing a large frame to a process that reads nothing gives up too.
    const timeval limit = as_timeval(patience);
    ::setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// An empty frame means writing the header or serializing failed; then nothing is sent and false is
// returned.
bool sdk_client::send(const ::message& message)
{
    const std::vector<uint8_t> frame = frame_of(message);
    return !frame.empty() && send_frame(frame);
}

// Writes the id and a zero placeholder length, serializes the body, cuts the vector to the bytes
// written, then stores the full frame size at offset 4; e.g. a 12-byte body gives a 20-byte frame
// whose length field says 20. Any failed write gives an empty frame.
std::vector<uint8_t> sdk_client::frame_of(const ::message& message)
{
    std::vector<uint8_t> frame;
    net::buffer out = net::buffer::for_vector(frame);
    if (!out.write_u32(message.id) || !out.write_u32(0) || message.serialize(out) != net::result::ok)
        return {};
    frame.resize(out.size);
    store_u32(frame.data() + 4, uint32_t(frame.size()));
    return frame;
}

bool sdk_client::send_frame(const std::vector<uint8_t>& frame)
{
    return send_all(socket_, frame.data(), frame.size());
}

// Waits up to the deadline and appends one recv of at most 64 KiB to pending_. True when bytes
// arrived or a signal interrupted poll or recv, so callers loop again; false on time-out, poll
// failure or end of stream.
bool sdk_client::read_some(steady::time_point deadline)
{
    if (ended_)
        return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
    pollfd ready{socket_, POLLIN, 0};
    // A deadline already passed gives a zero time-out, so poll only checks readiness rather than
    // blocking on a negative value.
    const int polled = ::poll(&ready, 1, int(std::max<int64_t>(left.count(), 0)));
    if (polled < 0 && errno == EINTR)
        return true;
    if (polled <= 0)
        return false;
    uint8_t chunk[64 * 1024];
    const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR)
        return true;
    // A zero-byte read or a failed recv marks the stream as ended, after which every call returns
    // false at once.
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    pending_.insert(pending_.end(), chunk, chunk + n);
    return true;
}

// Returns the first whole frame in pending_ and removes only its bytes: with 30 bytes pending and
// a length of 20, bytes 0–19 are returned and 10 stay for the next call. A length below the header
// size or above max_frame_length gives nullopt without consuming anything, so later calls meet the
// same length.
std::optional<std::vector<uint8_t>> sdk_client::receive_frame()
{
    const auto deadline = steady::now() + patience_;
    for (;;) {
        if (pending_.size() >= net::connection::header_bytes) {
            const uint32_t length = load_u32(pending_.data() + 4);
            if (length < net::connection::header_bytes || length > net::connection::max_frame_length)
                return std::nullopt;
            if (pending_.size() >= length) {
                std::vector<uint8_t> frame(pending_.begin(), pending_.begin() + length);
                pending_.erase(pending_.begin(), pending_.begin() + length);
                return frame;
            }
        }
        if (!read_some(deadline))
            return std::nullopt;
    }
}

// A frame with another id fails the receive and is gone from pending_. A deserialize result of
// invalid_values still counts as received, leaving the decoded values for the caller to inspect.
bool sdk_client::receive(::message& reply)
{
    std::optional<std::vector<uint8_t>> frame = receive_frame();
    if (!frame || load_u32(frame->data()) != reply.id)
        return false;
    const uint8_t code = reply.deserialize(reply.id, net::buffer::for_frame(frame->data(), frame->size()));
    return code == net::result::ok || code == net::result::invalid_values;
}

// Reads until the peer closes or patience_ runs out, keeping any bytes in pending_; true only when
// the end of the stream was seen.
bool sdk_client::sees_end()
{
    const auto deadline = steady::now() + patience_;
    while (read_some(deadline)) {
    }
    return ended_;
}

// Sends the configuration and waits for an slm_info reply; nullopt when either the send or the
// receive fails.
std::optional<sdk_client::slm_info> sdk_client::configure(uint8_t instance, uint8_t api_id, uint8_t bits,
                                                          const std::string& api_name)
{
    message_config_slm_v1 config;
    config.instance = instance;
    config.api_id = api_id;
    config.bits = bits;
    config.api_name = api_name;
    return send(config) ? receive<slm_info>() : std::nullopt;
}

// Returns the time carried by the sync reply, or nullopt when the request or the reply fails.
std::optional<uint64_t> sdk_client::ping()
{
    if (!send(message_sync_time_request_v1()))
        return std::nullopt;
    const auto reply = receive<message_sync_time_v1>();
    return reply ? std::optional<uint64_t>(reply->time) : std::nullopt;
}

bool sdk_client::load_from_memory(uint32_t handle_id, uint8_t format, int32_t width, int32_t height, int32_t pitch,
                                  const std::vector<uint8_t>& pixels, uint32_t flags, uint8_t canvas_id,
                                  float phase_wrap)
{
    const std::vector<uint8_t> frame =
        load_from_memory_frame(handle_id, format, width, height, pitch, pixels, flags, canvas_id, phase_wrap);
    return !frame.empty() && send_frame(frame);
}

// Builds the frame without sending it; issue_time is stamped when the frame is built, so a frame
// sent later carries that earlier time.
std::vector<uint8_t> sdk_client::load_from_memory_frame(uint32_t handle_id, uint8_t format, int32_t width,
                                                        int32_t height, int32_t pitch,
                                                        const std::vector<uint8_t>& pixels, uint32_t flags,
                                                        uint8_t canvas_id, float phase_wrap)
{
    message_load_data_v1 load;
    load.handle_id = handle_id;
    load.issue_time = now_nanoseconds();
    load.format = format;
    load.width = width;
    load.height = height;
    load.pitch = pitch;
    load.pixels = pixels;
    load.phase_wrap = phase_wrap;
    load.flags = flags;
    load.canvas_id = canvas_id;
    return frame_of(load);
}

// Fire and forget: no reply is read here.
bool sdk_client::load_from_file(uint32_t handle_id, const std::string& file_name, uint32_t flags, uint8_t canvas_id,
                                float phase_wrap)
{
    message_load_filename_v1 load;
    load.handle_id = handle_id;
    load.issue_time = now_nanoseconds();
    load.file_name = file_name;
    load.phase_wrap = phase_wrap;
    load.flags = flags;
    load.canvas_id = canvas_id;
    return send(load);
}

// Asks for a reply and waits for the one handle's state; the id is cast to int32_t for the
// element.
std::optional<sdk_client::handle_state> sdk_client::show(uint32_t handle_id, int32_t show_value, uint8_t canvas_id)
{
    message_datahandle_show_v1 show;
    show.elements = {{int32_t(handle_id), show_value, canvas_id}};
    show.reply = true;
    return send(show) ? receive<handle_state>() : std::nullopt;
}

// reply is not set here and nothing is read back.
bool sdk_client::show_without_reply(const std::vector<quorvel::network::HandleData>& entries)
{
    message_datahandle_show_v1 show;
    show.elements = entries;
    return send(show);
}

// Sets reply on whatever the caller built, then waits for the handle's state.
std::optional<sdk_client::handle_state> sdk_client::update(message_datahandle_update_v1 update)
{
    update.reply = true;
    return send(update) ? receive<handle_state>() : std::nullopt;
}

// Waits for the canvas list the process sends back.
std::optional<sdk_client::canvas_list> sdk_client::set_canvases(const std::vector<QUORVEL::Canvas>& canvases,
                                                                 uint8_t mode)
{
    message_canvas_update_v1 update;
    update.canvases = canvases;
    update.mode = mode;
    return send(update) ? receive<canvas_list>() : std::nullopt;
}

bool sdk_client::release(uint32_t handle_id)
{
    message_datahandle_release_v1 release;
    release.handle_id = handle_id;
    return send(release);
}

bool sdk_client::set_color_matrix(uint8_t target, const std::vector<float>& values)
{
    message_color_matrix_v1 message;
    message.target = target;
    message.values = float_list_of(values);
    return send(message);
}

bool sdk_client::set_zernike_values(uint8_t canvas_id, const std::vector<float>& values)
{
    message_zernike_values_v1 message;
    message.canvas_id = canvas_id;
    message.values = float_list_of(values);
    return send(message);
}

bool sdk_client::set_overlay(uint8_t overlay_id, int16_t x, int16_t y, int16_t width, int16_t height,
                             const std::vector<float>& weights, uint8_t mode, uint8_t target_mask)
{
    message_overlayfunc_set_v1 message;
    message.overlay_id = overlay_id;
    message.x = x;
    message.y = y;
    message.width = width;
    message.height = height;
    message.weights = float_list_of(weights);
    message.mode = mode;
    message.target_mask = target_mask;
    return send(message);
}

bool sdk_client::set_overlay_data(uint8_t overlay_id, uint32_t handle_id)
{
    message_overlayfunc_setdata_v1 message;
    message.overlay_id = overlay_id;
    message.handle_id = handle_id;
    return send(message);
}

bool sdk_client::remove_overlay(uint8_t overlay_id)
{
    message_overlayfunc_remove_v1 message;
    message.overlay_id = overlay_id;
    return send(message);
}

// Only the visibility part is marked in parts.
bool sdk_client::show_preview(bool shown)
{
    message_preview_window_v1 message;
    message.parts = message_preview_window_v1::visibility_part;
    message.show = shown;
    return send(message);
}

// Marks settings, geometry and visibility together, with the frameless, on-top bits and a zoom of
// 0.
bool sdk_client::show_preview_at(int32_t x, int32_t y, int32_t width, int32_t height)
{
    message_preview_window_v1 message;
    message.parts = message_preview_window_v1::settings_part | message_preview_window_v1::geometry_part |
                    message_preview_window_v1::visibility_part;
    message.settings = preview_frameless_on_top;
    message.zoom = 0.0f;
    message.x = x;
    message.y = y;
    message.width = width;
    message.height = height;
    message.show = true;
    return send(message);
}

// Marks only the settings part, so the frameless, on-top bits are sent again together with the new
// zoom.
bool sdk_client::set_preview_zoom(float zoom)
{
    message_preview_window_v1 message;
    message.parts = message_preview_window_v1::settings_part;
    message.settings = preview_frameless_on_top;
    message.zoom = zoom;
    return send(message);
}

bool sdk_client::quit()
{
    return process_action(0);
}

bool sdk_client::process_action(uint8_t action)
{
    message_process_action_v1 message;
    message.action = action;
    return send(message);
}

// E.g. width 1920, height 1080, refresh_rate 60 and pixel_size 8 give "1920x1080 60Hz 8"; no reply
// gives "none".
std::string describe(const std::optional<sdk_client::slm_info>& info)
{
    if (!info)
        return "none";
    std::ostringstream text;
    text << info->width << "x" << info->height << " " << info->refresh_rate << "Hz " << info->pixel_size;
    return text.str();
}

// state and error_code are cast to int so single-byte values print as numbers, e.g. "id 7 state 2
// error 0".
std::string describe(const std::optional<sdk_client::handle_state>& state)
{
    if (!state)
        return "none";
    std::ostringstream text;
    text << "id " << state->handle_id << " state " << int(state->state) << " error " << int(state->error_code);
    return text.str();
}

// Writes "shown" in place of the state number only when the state is Visible; every other state,
// and no reply, goes to describe().
std::string describe_shown(const std::optional<sdk_client::handle_state>& state)
{
    if (!state || state->state != SLMData::Visible)
        return describe(state);
    std::ostringstream text;
    text << "id " << state->handle_id << " shown error " << int(state->error_code);
    return text.str();
}
