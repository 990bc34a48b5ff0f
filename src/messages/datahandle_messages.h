#pragma once
// Messages that release (100), show (130) and clone (190) data handles.

#include "network/handle_data.h"
#include "network/message.h"

#include <cstdint>
#include <vector>

class message_datahandle_release_v1 : public message {
public:
    static constexpr uint32_t message_id = 100;

    message_datahandle_release_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset() { handle_id = 0; }

    // 0xFFFFFFFF releases every handle.
    uint32_t handle_id = 0;
};

class message_datahandle_show_v1 : public message {
public:
    static constexpr uint32_t message_id = 130;

    using HandleData = quorvel::network::HandleData;

    message_datahandle_show_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    std::vector<HandleData> elements;
    // Answer with message 120; only for a single element.
    bool reply = false;

private:
    bool valid() const;
};

class message_datahandle_clone_v1 : public message {
public:
    static constexpr uint32_t message_id = 190;

    message_datahandle_clone_v1() : message(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    void reset();

    uint32_t source_id = 0;
    uint32_t new_id = 0;
    // Nanoseconds on the process's clock.
    uint64_t issue_time = 0;
    bool copy_display_parameters = true;
    // Not on the wire: how long to wait for the source to be ready.
    int32_t timeout_ms = 4000;

private:
    bool valid() const { return source_id != 0 && new_id != 0; }
};
