#include "socket_read.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace quorvel::platform {

bool wait_readable(int native_socket, std::chrono::milliseconds limit)
{
    pollfd ready{native_socket, POLLIN, 0};
    const int polled = ::poll(&ready, 1, limit.count() < 0 ? -1 : int(limit.count()));
    // A failed poll is left to the receive that follows; an interruption
    // counts as a time-out, after which the caller looks again.
    return polled > 0 || (polled < 0 && errno != EINTR);
}

receive_outcome receive_arrived(int native_socket, uint8_t* bytes, size_t capacity)
{
    receive_outcome outcome;
    ssize_t n;
    do
        n = ::recv(native_socket, bytes, capacity, MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n > 0)
        outcome.received = size_t(n);
    else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        outcome.ended = true;
        outcome.error = n == 0 ? 0 : errno;
    }
    return outcome;
}

} // namespace quorvel::platform
