#pragma once
// One entry of a show request: which data handle to show, how, and on which
// canvas. On the wire it is 9 bytes: i32 handle id, i32 show value, u8 canvas.

#include <cstdint>

namespace quorvel::network {

class buffer;

struct HandleData {
    int32_t handle_id = 0;
    int32_t show_value = 0;
    uint8_t canvas_id = 0;

    bool operator==(const HandleData& other) const
    {
        return handle_id == other.handle_id && show_value == other.show_value && canvas_id == other.canvas_id;
    }
};

constexpr uint32_t handle_data_wire_size = 9;

// Element writer and reader for buffer::write_elements / read_elements.
bool write_handle_data(buffer& out, const HandleData& entry);
bool read_handle_data(const buffer& in, HandleData& entry);

} // namespace quorvel::network
