#pragma once
// The one call the connection needs beyond Boost.Asio: on Linux, closing a
// listening socket does not wake a thread blocked in accept() on it.

namespace quorvel::platform {

// Wakes a thread blocked in accept() on the socket and makes every later
// accept on it fail at once. The socket stays open; its owner closes it.
void interrupt_accept(int native_socket);

} // namespace quorvel::platform
