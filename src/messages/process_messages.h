#pragma once
// Messages about the process itself: the client's process action (30) and
// rendering mode (80), and the process's notice that it quits (160).

#include "network/message.h"

#include <cstdint>

class message_process_action_v1 : public message {
public:
    static constexpr uint32_t message_id = 30;

    message_process_action_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset() { action = 0; }

    // 0 quit, 1 close the SLM screen, 2 announce quit; others do nothing.
    uint8_t action = 0;
};

class message_rendering_mode_v1 : public message {
public:
    static constexpr uint32_t message_id = 80;

    message_rendering_mode_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    // Nothing to do: true.
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset() { mode = 0; }

    uint8_t mode = 0;
};

// No payload.
class message_process_quit_v1 : public message {
public:
    static constexpr uint32_t message_id = 160;

    message_process_quit_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    // Only the process sends it: nothing, false.
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
};
