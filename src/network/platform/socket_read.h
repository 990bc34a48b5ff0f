#pragma once
// Receiving in turns: two threads take bytes from one socket, and the one
// waiting for bytes must be able to leave them to the other, so neither may
// block inside a receive while it waits.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quorvel::platform {

// True when the socket has bytes, has ended or has failed (a receive tells
// which); false after `limit` without any. A negative limit waits for ever.
bool wait_readable(int native_socket, std::chrono::milliseconds limit);

struct receive_outcome {
    size_t received = 0;
    // The peer has closed its side, or the link failed (`error` is 0 at the
    // end of the stream, else the errno value).
    bool ended = false;
    int error = 0;
};

// Takes what has arrived, at most `capacity` bytes, without waiting: 0 bytes
// and not ended when nothing has.
receive_outcome receive_arrived(int native_socket, uint8_t* bytes, size_t capacity);

} // namespace quorvel::platform
