#pragma once
// One-byte results of the SDK link, shared by the connection and the
// messages' serialize and deserialize.

#include <cstdint>

namespace quorvel::network::result {

constexpr uint8_t ok = 0;
// No frame before the time-out, or serving is stopping.
constexpr uint8_t nothing_received = 2;
// A frame shorter than its 8-byte header.
constexpr uint8_t frame_too_small = 3;
constexpr uint8_t unknown_message = 4;
// The payload ends before the message's fields do.
constexpr uint8_t payload_too_short = 5;
// A field could not be written.
constexpr uint8_t write_failed = 6;
// The socket is not open, or the frame could not be written to it.
constexpr uint8_t send_failed = 7;
constexpr uint8_t invalid_values = 8;

} // namespace quorvel::network::result
