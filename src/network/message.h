#pragma once
// Base classes of the messages of the SDK link. The connection finds one
// reusable object per id and lets it read a frame's payload or write its own.

#include "buffer.h"

#include <atomic>
#include <cstdint>

class connection_process;

namespace quorvel::network {

class message {
public:
    virtual ~message() = default;
    // Writes the payload; a code of result_codes.h.
    virtual uint8_t serialize(buffer& out) const = 0;
    // Reads the payload of a frame of `id`; a code of result_codes.h.
    virtual uint8_t deserialize(uint32_t id, const buffer& in) = 0;
    // Carries the message out in the process; may set the serving loop's `quit`.
    virtual bool execute(connection_process& connection, std::atomic<uint8_t>& quit) = 0;
};

} // namespace quorvel::network

// A message with its fixed id.
class message : public quorvel::network::message {
public:
    explicit message(uint32_t id) : id(id) {}
    const uint32_t id;
};
