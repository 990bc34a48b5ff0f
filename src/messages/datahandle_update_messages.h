#pragma once
// Message 110: the client changes a data handle's display parameters and may
// ask for its state. Message 120: a data handle's state, error code, size,
// display parameters and stage durations, the answer to several messages.

#include "network/message.h"
#include "stage_durations.h"

#include <cstdint>

class SLMData;

class message_datahandle_update_v1 : public message {
public:
    static constexpr uint32_t message_id = 110;
    static constexpr uint8_t no_wait = 255;

    // The parts of the parts word. On the wire they follow in the order
    // duration, phase wrap, show flags, transform, beam, gamma, cyclic shift,
    // which is not the order of the bits; other bits select nothing.
    enum part : uint32_t {
        duration_part = 0x01,
        show_flags_part = 0x02,
        phase_wrap_part = 0x04,
        transform_part = 0x08,
        beam_part = 0x10,
        gamma_part = 0x20,
        cyclic_shift_part = 0x40,
    };

    message_datahandle_update_v1() : message_datahandle_update_v1(message_id) {}

    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    bool execute(connection_process& connection, std::atomic<uint8_t>& quit) override;
    // The fields of parts that are not sent keep their values.
    virtual void reset();
    virtual bool is_valid() const { return handle_id != 0; }

    uint32_t handle_id = 0;
    // The SLMData::State to wait for before answering; no_wait answers at once.
    uint8_t wait_state = no_wait;
    // Answer with message 120.
    bool reply = false;
    uint32_t parts = 0;
    // duration_part: frames.
    uint8_t duration = 0;
    // phase_wrap_part.
    float phase_wrap = 0.0f;
    // show_flags_part: only the low 16 bits are applied.
    uint32_t show_flags = 0;
    // transform_part.
    int16_t shift_x = 0;
    int16_t shift_y = 0;
    float scale = 1.0f;
    // beam_part.
    float steer_x = 0.0f;
    float steer_y = 0.0f;
    float lens = 0.0f;
    // gamma_part.
    float gamma = 1.0f;
    // cyclic_shift_part.
    float cyclic_shift = 0.0f;
    // Not on the wire: how long to wait for wait_state.
    int32_t timeout_ms = 4000;

protected:
    explicit message_datahandle_update_v1(uint32_t id) : message(id) {}

    // The handle id, wait state, reply flag, `sent_parts` and those parts.
    bool write_fields(quorvel::network::buffer& out, uint32_t sent_parts) const;
    bool read_fields(const quorvel::network::buffer& in);
};

class message_datahandle_update_data_v1 : public message_datahandle_update_v1 {
public:
    static constexpr uint32_t message_id = 120;
    static constexpr uint8_t no_state = 255;
    // Every part is sent.
    static constexpr uint32_t all_parts = 0xFFFFFFFF;

    message_datahandle_update_data_v1();

    // Only the handle id is checked: an answer for a handle that does not
    // exist carries state no_state, which its receiver refuses.
    uint8_t serialize(quorvel::network::buffer& out) const override;
    uint8_t deserialize(uint32_t id, const quorvel::network::buffer& in) override;
    void reset() override;
    bool is_valid() const override { return message_datahandle_update_v1::is_valid() && state != no_state; }

    // Takes over the handle's id, display parameters, state, error code, canvas,
    // size and stage durations; `code` (an SLMData::ErrorCode) stands in for
    // an error code of 0.
    void fill_from_handle(const SLMData& handle, int32_t code = 0);
    // The same after a show that ended with `show_code`. A handle that a
    // repaint draws again passes through WaitingForRendering, Rendering and
    // WaitingToBecomeVisible while it stays on the screen: it is Visible
    // then, whether this show succeeded or another canvas holds it, with the
    // durations of its last Visible. A handle that a failed show left before
    // it was ever drawn (its canvas dropped it) reads as Error.
    void fill_from_shown_handle(const SLMData& handle, int32_t show_code);

    // An SLMData::State.
    uint8_t state = no_state;
    // An SLMData::ErrorCode.
    uint8_t error_code = 0;
    // An SLMData::Format.
    uint8_t format = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t pitch = 0;
    // Milliseconds, -1 where not measured (see stage_durations.h).
    stage_duration_list durations;
    // Not on the wire; 255 = none.
    uint8_t canvas_id = 255;

private:
    // fill_from_handle with the state to report (an SLMData::State).
    void fill(const SLMData& handle, uint8_t reported_state, int32_t code);
};
