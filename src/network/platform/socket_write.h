#pragma once
// Writing to a peer that may stop reading: a blocking write would wait for it
// for ever, and Boost.Asio's synchronous write retries past a send time-out.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quorvel::platform {

struct write_outcome {
    size_t written = 0;
    // The peer took nothing for `patience`; otherwise a short write failed.
    bool timed_out = false;
};

// Writes every byte unless the link fails or the peer takes nothing for
// `patience` (the wait starts again whenever some bytes go out).
write_outcome write_with_patience(int native_socket, const uint8_t* bytes, size_t count,
                                  std::chrono::milliseconds patience);

} // namespace quorvel::platform
