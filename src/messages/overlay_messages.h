#pragma once
// Overlay functions drawn over the canvases: the client sets one (200), feeds
// it a data handle and a matrix (210), or removes it (220).

#include "network/buffer.h"
#include "network/message.h"

#include <cstdint>
#include <string>

class message_overlayfunc_set_v1 : public message {
public:
    static constexpr uint32_t message_id = 200;
    // More weights than this are refused while reading.
    static constexpr uint32_t max_weights = 4;

    message_overlayfunc_set_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    uint8_t overlay_id = 0;
    // May be empty.
    std::string function;
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    quorvel::network::float_list weights;
    // How the overlay is combined with the image.
    uint8_t mode = 0;
    // Bit 0 the canvases, bit 1 the SLM window's deferred pass, bit 2 the
    // preview's deferred pass.
    uint8_t target_mask = 0;

private:
    bool valid() const;
};

class message_overlayfunc_setdata_v1 : public message {
public:
    static constexpr uint32_t message_id = 210;
    static constexpr uint32_t max_values = 16;

    message_overlayfunc_setdata_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    uint8_t overlay_id = 0;
    // The data handle that feeds the overlay.
    uint32_t handle_id = 0;
    // A 4 x 4 matrix; used only when all 16 values are sent.
    quorvel::network::float_list values;

private:
    bool valid() const { return overlay_id != 0 && handle_id != 0 && values.count <= max_values; }
};

class message_overlayfunc_remove_v1 : public message {
public:
    static constexpr uint32_t message_id = 220;

    message_overlayfunc_remove_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset() { overlay_id = 0; }

    uint8_t overlay_id = 0;
};
