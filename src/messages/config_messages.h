#pragma once
// Message 20, the client's configuration, and message 60, the process's
// answer with the SLM's facts.

#include "network/message.h"

#include <cstdint>
#include <string>

class message_config_slm_v1 : public message {
public:
    static constexpr uint32_t message_id = 20;

    message_config_slm_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    // Of the SDK library in the client.
    uint8_t instance = 0;
    // 1 ansic, 2 cpp, 3 python, 4 matlab, 5 octave, 6 labview; others unknown.
    uint8_t api_id = 0;
    // 32 or 64.
    uint8_t bits = 0;
    // Free text of the client.
    std::string api_name;

private:
    bool valid() const;
};

class message_slm_info_v1 : public message {
public:
    static constexpr uint32_t message_id = 60;

    message_slm_info_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    // Only the process sends it: nothing, false.
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    uint32_t width = 0;
    uint32_t height = 0;
    float refresh_rate = 0.0f;
    // Metres.
    double pixel_size = 0.0;
};
