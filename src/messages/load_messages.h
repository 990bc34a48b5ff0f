#pragma once
// Messages 10 and 50: the client creates a data handle from an image file or
// from pixels it sends along, and may have it shown at once.

#include "network/message.h"

#include <cstdint>
#include <string>
#include <vector>

class message_load_filename_v1 : public message {
public:
    static constexpr uint32_t message_id = 10;

    message_load_filename_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    uint32_t handle_id = 0;
    // Nanoseconds on the process's clock.
    uint64_t issue_time = 0;
    // UTF-8.
    std::string file_name;
    float phase_wrap = 0.0f;
    // The handle's show flags (low 16 bits) and creation options
    // (SLMData::CreateColorTable, SLMData::ShowAfterLoading).
    uint32_t flags = 0;
    // Where the handle is shown with SLMData::ShowAfterLoading.
    uint8_t canvas_id = 0;

private:
    bool valid() const;
};

class message_load_data_v1 : public message {
public:
    static constexpr uint32_t message_id = 50;
    // A 3840 x 2160 grey-level image fits without growing.
    static constexpr size_t reserved_pixel_bytes = 3840 * 2160;

    message_load_data_v1();

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    // Keeps the pixel vector's room.
    void reset();

    uint32_t handle_id = 0;
    uint64_t issue_time = 0;
    // An SLMData::Format.
    uint8_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Bytes per row.
    int32_t pitch = 0;
    std::vector<uint8_t> pixels;
    float phase_wrap = 0.0f;
    uint32_t flags = 0;
    uint8_t canvas_id = 0;

private:
    bool valid() const;
};
