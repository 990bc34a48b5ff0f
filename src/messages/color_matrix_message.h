#pragma once
// Message 70: the client sets one of canvas 0's two colour matrices.

#include "network/buffer.h"
#include "network/message.h"

#include <cstdint>

class message_color_matrix_v1 : public message {
public:
    static constexpr uint32_t message_id = 70;

    message_color_matrix_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    // 0 the grey-level matrix, 1 the colour matrix.
    uint8_t target = 0;
    // 3 x 3 or 4 x 4, row by row.
    quorvel::network::float_list values;
    // Not on the wire: the matrix always goes to canvas 0.
    int8_t canvas_id = 0;

private:
    bool valid() const;
};
