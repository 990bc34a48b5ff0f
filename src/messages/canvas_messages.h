#pragma once
// The canvas layout: the client changes it (180), the process answers with
// the canvases it now has (170).

#include "network/canvas.h"
#include "network/message.h"

#include <cstdint>
#include <vector>

class message_canvas_data_v1 : public message {
public:
    static constexpr uint32_t message_id = 170;

    message_canvas_data_v1() : message_canvas_data_v1(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    // Only the process sends it: nothing, false.
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    std::vector<QUORVEL::Canvas> canvases;
    // The canvas update was refused.
    bool failed = false;

protected:
    explicit message_canvas_data_v1(uint32_t id) : message(id) {}

    // At least one canvas, each below the canvas limit, at x, y >= 0 and at
    // least 1 x 1.
    bool valid() const;
};

class message_canvas_update_v1 : public message_canvas_data_v1 {
public:
    static constexpr uint32_t message_id = 180;
    static constexpr uint8_t replace_mode = 1;

    message_canvas_update_v1() : message_canvas_data_v1(message_id) {}

    // The failed flag travels without meaning in this direction.
    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    // replace_mode replaces the canvas list; any other value updates it.
    uint8_t mode = 0;
};
