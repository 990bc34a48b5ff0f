#pragma once
// Message 90: the client sets the Zernike coefficients of a canvas.

#include "network/buffer.h"
#include "network/message.h"

#include <cstdint>

class message_zernike_values_v1 : public message {
public:
    static constexpr uint32_t message_id = 90;
    // More coefficients than this are refused while reading.
    static constexpr uint32_t max_values = 15;

    message_zernike_values_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    uint8_t canvas_id = 0;
    quorvel::network::float_list values;

private:
    bool valid() const;
};
