/*
 * Sends a whole buffer without ever blocking in send. Each send takes what the socket accepts, and
 * when the socket is full the loop polls for room until a deadline that starts again after every
 * progress. A zero send, or one failing with anything but EINTR or a full socket, ends the loop
 * with the count written so far; only an expired deadline sets timed_out.
 */
#include "socket_write.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace quorvel::platform {

write_outcome write_with_patience(int native_socket, const uint8_t* bytes, size_t count,
                                  std::chrono::milliseconds patience)
{
    using clock = std::chrono::steady_clock;
    write_outcome outcome;
    clock::time_point deadline = clock::now() + patience;
    while (outcome.written < count) {
        // MSG_NOSIGNAL turns a peer that has closed into a failed send rather than a SIGPIPE that
        // ends the process.
        const ssize_t n = ::send(native_socket, bytes + outcome.written, count - outcome.written,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            outcome.written += size_t(n);
            deadline = clock::now() + patience;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return outcome;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) {
            outcome.timed_out = true;
            return outcome;
        }
        pollfd ready{native_socket, POLLOUT, 0};
        // Woken early by room, an error or a hang-up; the send tells which.
        ::poll(&ready, 1, int(left.count()) + 1);
    }
    return outcome;
}

} // namespace quorvel::platform
