#pragma once
// The raw references of the link's figures: loopback TCP sockets between a
// client and a peer thread of this process, with nothing of the display
// process between them, timed as the process's link is.

#include <cstdint>
#include <vector>

// Round trips of an 8-byte request and a 16-byte answer, as 150 and 140 are,
// in seconds, with a peer that answers each request on the thread that read it.
std::vector<double> rawPingPong(int count);

// The same round trips with a peer whose reading thread hands each request to
// another thread that answers it, through a mutex and a condition variable,
// as the process's link reader hands over a request that comes while it is
// reading.
std::vector<double> rawPingPongHandedOver(int count);

// Seconds from sending `out` to a one-byte answer of a peer that read it all;
// 0 when the link failed.
double rawTransfer(const std::vector<uint8_t>& out);
