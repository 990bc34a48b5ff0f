#pragma once
// Frames of every message id as the client or the process writes them, with
// the fields each must decode to.

#include "message_connection.h"
#include "network/result_codes.h"
#include "wire.h"

#include <functional>
#include <vector>

struct golden_frame {
    const char* name;
    uint32_t id;
    // Total length, header included, as the frame's length field says.
    uint32_t length;
    bytes payload;
    // Checks the fields the frame decoded to.
    std::function<void(const ::message&)> check;

    bytes whole() const { return wire{payload}.frame(id, length); }
};

const std::vector<golden_frame>& golden_frames();

template <typename Message>
const Message& as(const ::message& decoded)
{
    return dynamic_cast<const Message&>(decoded);
}
