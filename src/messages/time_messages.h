#pragma once
// Clock synchronisation: the client asks (150), the process answers with its
// clock (140), the clock on which the clients' issue times count.

#include "network/message.h"

#include <cstdint>

class message_sync_time_v1 : public message {
public:
    static constexpr uint32_t message_id = 140;

    message_sync_time_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    // Only the process sends it: nothing, false.
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset() { time = 0; }

    // Nanoseconds on the process's clock; above 0 as a signed value.
    uint64_t time = 0;

private:
    bool valid() const { return int64_t(time) > 0; }
};

// No payload.
class message_sync_time_request_v1 : public message {
public:
    static constexpr uint32_t message_id = 150;

    message_sync_time_request_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
};
