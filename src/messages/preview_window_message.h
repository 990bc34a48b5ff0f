#pragma once
// Message 40: the client changes the preview window's settings, geometry or
// visibility. Only the parts named in the parts word travel; the others keep
// the values of the previous message 40.

#include "network/message.h"

#include <cstdint>

class message_preview_window_v1 : public message {
public:
    static constexpr uint32_t message_id = 40;

    enum part : uint32_t {
        settings_part = 0x1,
        geometry_part = 0x2,
        visibility_part = 0x4,
    };

    message_preview_window_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    // Only the parts word: the other fields are used only when their part is sent.
    void reset() { parts = 0; }

    uint32_t parts = 0;
    // settings_part: bit 0 no border, bit 1 stay on top, bit 2 show the
    // Zernike radius, bit 3 show the wavefront compensation; and the zoom.
    uint32_t settings = 0;
    float zoom = 1.0f;
    // geometry_part.
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    // visibility_part: show, else close.
    bool show = false;

private:
    bool valid() const;
    bool has(part bit) const { return (parts & bit) != 0; }
};
