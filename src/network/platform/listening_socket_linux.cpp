/*
 * Wakes a blocked accept() by shutting the listening socket down without closing it.
 */
#include "listening_socket.h"

#include <sys/socket.h>

namespace quorvel::platform {

void interrupt_accept(int native_socket)
{
    ::shutdown(native_socket, SHUT_RDWR);
}

} // namespace quorvel::platform
