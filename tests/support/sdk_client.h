#pragma once
// A client of the SDK link, speaking as the SDK library does, for the tests,
// the demo and the benchmarks. It connects to the process on the loopback
// interface (trying again until the process listens), sends messages as
// frames and reads the process's replies. Every wait has a time-out, so a
// process that does not answer fails the caller instead of blocking it.

#include "messages/canvas_messages.h"
#include "messages/color_matrix_message.h"
#include "messages/config_messages.h"
#include "messages/datahandle_messages.h"
#include "messages/datahandle_update_messages.h"
#include "messages/load_messages.h"
#include "messages/overlay_messages.h"
#include "messages/preview_window_message.h"
#include "messages/process_messages.h"
#include "messages/time_messages.h"
#include "messages/zernike_values_message.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class sdk_client {
public:
    using handle_state = message_datahandle_update_data_v1;
    using canvas_list = message_canvas_data_v1;
    using slm_info = message_slm_info_v1;

    static constexpr std::chrono::milliseconds default_patience{10000};

    // Connects to 127.0.0.1 at `port`, trying again every 10 ms until the
    // process accepts; null when `patience` runs out first.
    static std::unique_ptr<sdk_client> connect(uint16_t port,
                                               std::chrono::milliseconds patience = default_patience);
    sdk_client(const sdk_client&) = delete;
    sdk_client& operator=(const sdk_client&) = delete;
    ~sdk_client();

    // How long a reply, or writing a frame, may take; default_patience at first.
    void set_patience(std::chrono::milliseconds patience);

    // One message as a frame; false when it could not be written whole.
    bool send(const ::message& message);
    // The frame of a message, header included; empty when it cannot be written.
    static std::vector<uint8_t> frame_of(const ::message& message);
    // A frame made before, written whole; false when it could not be.
    bool send_frame(const std::vector<uint8_t>& frame);
    // The next frame, header included. Nullopt when none is complete within
    // the patience (what came so far is kept for the next call), at the end
    // of the link, or when a length field is impossible (below the header or
    // above the link's cap), after which the link is out of step.
    std::optional<std::vector<uint8_t>> receive_frame();
    // The next frame read into `reply`. False when none came, it has another
    // id, or its payload ends early. A reply whose values break a rule, such
    // as state 255 for a handle that does not exist, is read all the same.
    bool receive(::message& reply);
    template <typename Reply>
    std::optional<Reply> receive()
    {
        Reply reply;
        return receive(reply) ? std::optional<Reply>(std::move(reply)) : std::nullopt;
    }
    // True when the process ends the link within the patience; frames that
    // come before are kept for receive.
    bool sees_end();

    // 20 -> 60: the client's facts; the SLM's size, refresh rate and pixel size.
    std::optional<slm_info> configure(uint8_t instance = 0, uint8_t api_id = 2, uint8_t bits = 64,
                                      const std::string& api_name = "C++");
    // 150 -> 140: the process's clock in nanoseconds.
    std::optional<uint64_t> ping();
    // 50 and 10: a data handle from pixels or from an image file, issued
    // now. The process answers with 120 only when `flags` hold
    // SLMData::ShowAfterLoading: read it with receive<handle_state>().
    bool load_from_memory(uint32_t handle_id, uint8_t format, int32_t width, int32_t height, int32_t pitch,
                          const std::vector<uint8_t>& pixels, uint32_t flags = 0, uint8_t canvas_id = 0,
                          float phase_wrap = 1.0f);
    // The frame of that message 50, to be sent with send_frame.
    static std::vector<uint8_t> load_from_memory_frame(uint32_t handle_id, uint8_t format, int32_t width,
                                                       int32_t height, int32_t pitch,
                                                       const std::vector<uint8_t>& pixels, uint32_t flags = 0,
                                                       uint8_t canvas_id = 0, float phase_wrap = 1.0f);
    bool load_from_file(uint32_t handle_id, const std::string& file_name, uint32_t flags = 0, uint8_t canvas_id = 0,
                        float phase_wrap = 1.0f);
    // 130 -> 120: shows one handle and waits for the process's answer.
    std::optional<handle_state> show(uint32_t handle_id, int32_t show_value = 0, uint8_t canvas_id = 0);
    // 130 without an answer: shows each entry in turn.
    bool show_without_reply(const std::vector<quorvel::network::HandleData>& entries);
    // 110 -> 120: the update with its reply flag set; the process answers
    // once the handle reached update.wait_state (or at once for no_wait).
    std::optional<handle_state> update(message_datahandle_update_v1 update);
    // 180 -> 170: changes the canvas layout; the canvases there are then.
    std::optional<canvas_list> set_canvases(const std::vector<QUORVEL::Canvas>& canvases,
                                            uint8_t mode = message_canvas_update_v1::replace_mode);
    // 100: releases a handle, or every handle with 0xFFFFFFFF. No answer.
    bool release(uint32_t handle_id);
    // 70: the grey-level (target 0) or the colour matrix (target 1) of
    // canvas 0, 9 or 16 values row by row. No answer.
    bool set_color_matrix(uint8_t target, const std::vector<float>& values);
    // 90: the Zernike values of a canvas, at most 15. No answer.
    bool set_zernike_values(uint8_t canvas_id, const std::vector<float>& values);
    // 200: defines an overlay without function text, or changes its
    // rectangle, weights (at most 4), mode and target mask. No answer.
    bool set_overlay(uint8_t overlay_id, int16_t x, int16_t y, int16_t width, int16_t height,
                     const std::vector<float>& weights, uint8_t mode, uint8_t target_mask);
    // 210: the overlay takes the data of a handle. No answer.
    bool set_overlay_data(uint8_t overlay_id, uint32_t handle_id);
    // 220: removes an overlay. No answer.
    bool remove_overlay(uint8_t overlay_id);
    // 40 with only its visibility: shows or hides the preview window.
    bool show_preview(bool shown);
    // 40: shows the preview frameless on top, fitted, with a client area of
    // width x height at x,y.
    bool show_preview_at(int32_t x, int32_t y, int32_t width, int32_t height);
    // 40 with only its settings: frameless on top, at `zoom` (0 fits).
    bool set_preview_zoom(float zoom);
    // 30 with action 0: the process stops serving and ends the link.
    bool quit();
    // 30 with another action (1 closes the SLM screen, 2 announces the quit
    // that 160 confirms at the end).
    bool process_action(uint8_t action);

private:
    explicit sdk_client(int socket);

    // Appends what arrives before `deadline`; false on a time-out or the end.
    bool read_some(std::chrono::steady_clock::time_point deadline);

    int socket_;
    std::chrono::milliseconds patience_ = default_patience;
    std::vector<uint8_t> pending_;
    bool ended_ = false;
};

// Replies in one line, for comparing: "1920x1080 60Hz 8e-06" and
// "id 5 state 11 error 0"; "none" where no reply came.
std::string describe(const std::optional<sdk_client::slm_info>& info);
std::string describe(const std::optional<sdk_client::handle_state>& state);
// The answer to a show as "id 5 shown error 0" when it carries Visible; any
// other state is described as by `describe`, so an answer that says a shown
// handle is still on its way (8 to 10) is told apart.
std::string describe_shown(const std::optional<sdk_client::handle_state>& state);
