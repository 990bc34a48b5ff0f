#pragma once
// One canvas as the client and the renderer see it: an id and a rectangle on
// the SLM screen. On the wire it is 9 bytes: u8 id, i16 x, y, width, height.

#include <cstdint>

namespace quorvel::network {
class buffer;
}

namespace QUORVEL {

struct Canvas {
    uint8_t id = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;

    bool operator==(const Canvas& other) const
    {
        return id == other.id && x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

} // namespace QUORVEL

namespace quorvel::network {

constexpr uint32_t canvas_wire_size = 9;

// Element writer and reader for buffer::write_elements / read_elements.
bool write_canvas(buffer& out, const QUORVEL::Canvas& canvas);
bool read_canvas(const buffer& in, QUORVEL::Canvas& canvas);

} // namespace quorvel::network
