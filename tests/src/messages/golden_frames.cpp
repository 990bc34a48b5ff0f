/*
 * Builds the table of reference frames used by the message tests, with at least one frame for
 * every id from 10 to 220 in steps of ten. Each frame has a payload written by hand with `wire`,
 * the total length its header must declare, and a check of the fields the decoded message must
 * hold. `golden_frame::whole` puts the 8-byte header in front of the payload, and the connection's
 * decoder reads the result. The table is built once and shared by reference, so tests can filter
 * it by id and decode frames of the same id one after another.
 */
#include "golden_frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using update = message_datahandle_update_v1;

// Each declared length is 8 header bytes plus the payload. For the first frame the payload is 4 +
// 8 + (4 + 7) + 4 + 4 + 1 = 32 bytes, which gives 40.
std::vector<golden_frame> build()
{
    return {
        {"load file, shown after loading", 10, 40,
         wire().u32(7).u64(0x0102030405060708).text("m\xC3\xBC.png").f32(1.5f).u32(0x20001).u8(3).payload,
         [](const ::message& m) {
             // `as<>` is a `dynamic_cast` to a reference, so a decoder that hands back the wrong
             // message type throws `std::bad_cast` instead of failing an expectation.
             const auto& load = as<message_load_filename_v1>(m);
             EXPECT_EQ(load.handle_id, 7u);
             EXPECT_EQ(load.issue_time, 0x0102030405060708u);
             // The seven name bytes include two above 0x7F, and they must come back unchanged with
             // no text conversion.
             EXPECT_EQ(load.file_name, "m\xC3\xBC.png");
             EXPECT_EQ(load.phase_wrap, 1.5f);
             EXPECT_EQ(load.flags, 0x20001u);
             EXPECT_EQ(load.canvas_id, 3);
         }},
        {"configuration", 20, 18, wire().u8(1).u8(2).u8(64).text("cpp").payload,
         [](const ::message& m) {
             const auto& config = as<message_config_slm_v1>(m);
             EXPECT_EQ(config.instance, 1);
             EXPECT_EQ(config.api_id, 2);
             EXPECT_EQ(config.bits, 64);
             EXPECT_EQ(config.api_name, "cpp");
         }},
        {"configuration of an unknown API", 20, 15, wire().u8(127).u8(9).u8(32).text("").payload,
         [](const ::message& m) {
             const auto& config = as<message_config_slm_v1>(m);
             // Instance 127 decodes here, while instance 128 is refused in the rejection table.
             EXPECT_EQ(config.instance, 127);
             EXPECT_EQ(config.api_id, 9);
             // `text("")` writes only a zero count, so the name decodes empty and the payload is 3
             // + 4 = 7 bytes.
             EXPECT_TRUE(config.api_name.empty());
         }},
        {"process action", 30, 9, wire().u8(2).payload,
         [](const ::message& m) { EXPECT_EQ(as<message_process_action_v1>(m).action, 2); }},
        {"preview geometry only", 40, 20, wire().u32(0x2).i16(-5).i16(10).i16(640).i16(480).payload,
         [](const ::message& m) {
             const auto& preview = as<message_preview_window_v1>(m);
             // Parts 0x2 alone carries only the four i16 geometry fields: 4 + 4 × 2 = 12 payload
             // bytes, 20 in all.
             EXPECT_EQ(preview.parts, 0x2u);
             EXPECT_EQ(preview.x, -5);
             EXPECT_EQ(preview.y, 10);
             EXPECT_EQ(preview.width, 640);
             EXPECT_EQ(preview.height, 480);
         }},
        {"preview settings, geometry and visibility", 40, 29,
         wire().u32(0x7).u32(0x3).f32(0.5f).i16(1).i16(2).i16(3).i16(4).u8(1).payload,
         [](const ::message& m) {
             const auto& preview = as<message_preview_window_v1>(m);
             // With parts 0x7 the payload holds the settings word and zoom, then the geometry,
             // then the visibility byte: 4 + 8 + 8 + 1 = 21 bytes.
             EXPECT_EQ(preview.settings, 0x3u);
             EXPECT_EQ(preview.zoom, 0.5f);
             EXPECT_EQ(preview.height, 4);
             EXPECT_TRUE(preview.show);
         }},
        {"load pixels", 50, 58,
         wire().u32(9).u64(123).u8(1).i32(3).i32(2).i32(4).byte_array({1, 2, 3, 4, 5, 6, 7, 8}).f32(0.0f).u32(0).u8(0).payload,
         [](const ::message& m) {
             const auto& load = as<message_load_data_v1>(m);
             EXPECT_EQ(load.handle_id, 9u);
             EXPECT_EQ(load.issue_time, 123u);
             EXPECT_EQ(load.format, 1);
             EXPECT_EQ(load.width, 3);
             EXPECT_EQ(load.height, 2);
             EXPECT_EQ(load.pitch, 4);
             // The 8 pixel bytes equal height 2 × pitch 4, which is the relation the rejection
             // table enforces.
             EXPECT_EQ(load.pixels, (bytes{1, 2, 3, 4, 5, 6, 7, 8}));
         }},
        {"load with pitch 0 and no pixels", 50, 50,
         wire().u32(9).u64(0).u8(5).i32(3).i32(2).i32(0).byte_array({}).f32(6.25f).u32(0x20000).u8(1).payload,
         [](const ::message& m) {
             const auto& load = as<message_load_data_v1>(m);
             // Pitch 0 with an empty pixel array is accepted even with width 3 and height 2, while
             // the rejection table refuses pitch 0 once pixels are present.
             EXPECT_EQ(load.pitch, 0);
             EXPECT_TRUE(load.pixels.empty());
             EXPECT_EQ(load.phase_wrap, 6.25f);
         }},
        {"SLM facts", 60, 28, wire().u32(1920).u32(1080).f32(60.0f).f64(8e-6).payload,
         [](const ::message& m) {
             const auto& info = as<message_slm_info_v1>(m);
             EXPECT_EQ(info.width, 1920u);
             EXPECT_EQ(info.height, 1080u);
             EXPECT_EQ(info.refresh_rate, 60.0f);
             // `pixel_size` is a double written with f64, so the payload is 4 + 4 + 4 + 8 = 20
             // bytes.
             EXPECT_EQ(info.pixel_size, 8e-6);
         }},
        {"colour matrix 3 x 3", 70, 53, wire().u8(1).floats({1, 0, 0, 0, 1, 0, 0, 0, 0.5f}).payload,
         [](const ::message& m) {
             const auto& matrix = as<message_color_matrix_v1>(m);
             EXPECT_EQ(matrix.target, 1);
             // The ASSERT ends the check before `values[8]` is read if fewer than nine values
             // arrived.
             ASSERT_EQ(matrix.values.count, 9u);
             EXPECT_EQ(matrix.values.values[8], 0.5f);
             // `canvas_id` is not in this payload, and the decoded object is expected to hold 0
             // for it.
             EXPECT_EQ(matrix.canvas_id, 0);
         }},
        {"rendering mode", 80, 9, wire().u8(3).payload,
         [](const ::message& m) { EXPECT_EQ(as<message_rendering_mode_v1>(m).mode, 3); }},
        {"Zernike values", 90, 29, wire().u8(2).floats({0.5f, 0.0f, 0.25f}).payload,
         [](const ::message& m) {
             const auto& zernike = as<message_zernike_values_v1>(m);
             EXPECT_EQ(zernike.canvas_id, 2);
             // Three values take 8 + 12 bytes after the canvas byte, for 21 payload bytes.
             ASSERT_EQ(zernike.values.count, 3u);
             EXPECT_EQ(zernike.values.values[2], 0.25f);
         }},
        {"Zernike values: none", 90, 17, wire().u8(0).floats({}).payload,
         [](const ::message& m) { EXPECT_EQ(as<message_zernike_values_v1>(m).values.count, 0u); }},
        {"release every handle", 100, 12, wire().u32(0xFFFFFFFF).payload,
         [](const ::message& m) { EXPECT_EQ(as<message_datahandle_release_v1>(m).handle_id, 0xFFFFFFFFu); }},
        {"update without parts", 110, 18, wire().u32(5).u8(255).u8(0).u32(0).payload,
         [](const ::message& m) {
             const auto& u = as<update>(m);
             EXPECT_EQ(u.handle_id, 5u);
             EXPECT_EQ(u.wait_state, 255);
             EXPECT_FALSE(u.reply);
             // Parts 0 means nothing follows the 10-byte fixed part, so the payload ends there.
             EXPECT_EQ(u.parts, 0u);
         }},
        // The phase wrap (bit 0x04) comes before the show flags (bit 0x02).
        {"update of phase wrap and show flags", 110, 26,
         wire().u32(5).u8(7).u8(1).u32(0x06).f32(2.0f).u32(0x100).payload,
         [](const ::message& m) {
             const auto& u = as<update>(m);
             EXPECT_EQ(u.wait_state, 7);
             EXPECT_TRUE(u.reply);
             // Parts 0x06 sets two bits, and the payload carries the phase wrap f32 before the
             // show flags u32.
             EXPECT_EQ(u.phase_wrap, 2.0f);
             EXPECT_EQ(u.show_flags, 0x100u);
         }},
        {"update of every part", 110, 55,
         wire()
             .u32(5).u8(11).u8(1).u32(0x7F)
             .u8(2).f32(3.0f).u32(0x41).i16(-3).i16(4).f32(1.25f)
             .f32(0.1f).f32(0.2f).f32(0.3f).f32(2.2f).f32(0.5f)
             .payload,
         [](const ::message& m) {
             const auto& u = as<update>(m);
             // Parts 0x7F sets seven bits. The fields follow in the order duration (u8), phase
             // wrap, show flags, shift x and y, scale, steer x, steer y, lens, gamma and cyclic
             // shift, for 10 + 37 = 47 payload bytes.
             EXPECT_EQ(u.duration, 2);
             EXPECT_EQ(u.phase_wrap, 3.0f);
             EXPECT_EQ(u.show_flags, 0x41u);
             EXPECT_EQ(u.shift_x, -3);
             EXPECT_EQ(u.shift_y, 4);
             EXPECT_EQ(u.scale, 1.25f);
             // 0.1f, 0.2f and 2.2f are not exact in binary. The same float literal is compared
             // with the value that went through its bit pattern, so equality is still exact.
             EXPECT_EQ(u.steer_x, 0.1f);
             EXPECT_EQ(u.steer_y, 0.2f);
             EXPECT_EQ(u.lens, 0.3f);
             EXPECT_EQ(u.gamma, 2.2f);
             EXPECT_EQ(u.cyclic_shift, 0.5f);
         }},
        // Always all seven parts: an 80-byte payload.
        {"handle state", 120, 88,
         wire()
             .u32(5).u8(0).u8(0).u32(0xFFFFFFFF)
             .u8(1).f32(6.28f).u32(0x1).i16(0).i16(0).f32(1.0f)
             .f32(0.0f).f32(0.0f).f32(0.0f).f32(1.0f).f32(0.0f)
             .u8(11).u8(0).u8(1).u16(1920).u16(1080).u16(1920)
             .i16(-1).i16(0).i16(3).i16(4).i16(5).i16(6).i16(7).i16(8).i16(9).i16(10).i16(32767).i16(300)
             .payload,
         [](const ::message& m) {
             // The 80 bytes are the 10-byte fixed part, the 37 bytes of every update part, three
             // u8 and three u16 fields (9 bytes) and twelve i16 durations (24 bytes).
             const auto& data = as<message_datahandle_update_data_v1>(m);
             EXPECT_EQ(data.handle_id, 5u);
             // The parts word is all ones, yet the payload carries the same seven parts as the
             // update frame with 0x7F.
             EXPECT_EQ(data.parts, 0xFFFFFFFFu);
             EXPECT_EQ(data.phase_wrap, 6.28f);
             EXPECT_EQ(data.state, 11);
             EXPECT_EQ(data.error_code, 0);
             EXPECT_EQ(data.format, 1);
             EXPECT_EQ(data.width, 1920);
             EXPECT_EQ(data.height, 1080);
             EXPECT_EQ(data.pitch, 1920);
             // The durations include -1 and 32767, the i16 maximum, so signed reading is tested at
             // both ends.
             EXPECT_EQ(data.durations,
                       (stage_duration_list{-1, 0, 3, 4, 5, 6, 7, 8, 9, 10, 32767, 300}));
         }},
        {"show two handles", 130, 35,
         wire().elements(2, 9).show_entry(5, 0x10001, 1).show_entry(6, -1, 127).u8(0).payload,
         [](const ::message& m) {
             const auto& show = as<message_datahandle_show_v1>(m);
             // Each show entry is 9 bytes (i32 handle, i32 show value, u8 canvas): 8 + 18 + 1 = 27
             // payload bytes.
             ASSERT_EQ(show.elements.size(), 2u);
             EXPECT_EQ(show.elements[0], (quorvel::network::HandleData{5, 0x10001, 1}));
             // Canvas 127 is accepted here, while canvas 128 is refused in the rejection table.
             EXPECT_EQ(show.elements[1], (quorvel::network::HandleData{6, -1, 127}));
             // Two elements decode with reply 0, whereas the rejection table refuses two elements
             // with reply 1.
             EXPECT_FALSE(show.reply);
         }},
        {"show one handle with reply", 130, 26, wire().elements(1, 9).show_entry(5, 0, 0).u8(1).payload,
         [](const ::message& m) { EXPECT_TRUE(as<message_datahandle_show_v1>(m).reply); }},
        {"clock", 140, 16, wire().u64(0x123456789ABC).payload,
         [](const ::message& m) { EXPECT_EQ(as<message_sync_time_v1>(m).time, 0x123456789ABCu); }},
        {"clock request", 150, 8, {}, [](const ::message&) {}},
        {"quit notice", 160, 8, {}, [](const ::message&) {}},
        {"canvases", 170, 35,
         wire().elements(2, 9).canvas(0, 0, 0, 960, 1080).canvas(1, 960, 0, 960, 1080).u8(1).payload,
         [](const ::message& m) {
             const auto& data = as<message_canvas_data_v1>(m);
             ASSERT_EQ(data.canvases.size(), 2u);
             // Each canvas is 9 bytes (u8 id and four i16). These two split 1920 columns into
             // halves of 960.
             EXPECT_EQ(data.canvases[1], (QUORVEL::Canvas{1, 960, 0, 960, 1080}));
             EXPECT_TRUE(data.failed);
         }},
        {"canvas update replacing the list", 180, 27,
         wire().elements(1, 9).canvas(3, 10, 20, 100, 50).u8(0).u8(1).payload,
         [](const ::message& m) {
             const auto& canvas_update = as<message_canvas_update_v1>(m);
             ASSERT_EQ(canvas_update.canvases.size(), 1u);
             EXPECT_EQ(canvas_update.canvases[0], (QUORVEL::Canvas{3, 10, 20, 100, 50}));
             EXPECT_FALSE(canvas_update.failed);
             // For id 180 the failed byte comes before a trailing mode byte: 8 + 9 + 1 + 1 = 19
             // payload bytes.
             EXPECT_EQ(canvas_update.mode, 1);
         }},
        {"clone without display parameters", 190, 25, wire().u32(4).u32(8).u64(99).u8(0).payload,
         [](const ::message& m) {
             const auto& clone = as<message_datahandle_clone_v1>(m);
             EXPECT_EQ(clone.source_id, 4u);
             EXPECT_EQ(clone.new_id, 8u);
             EXPECT_EQ(clone.issue_time, 99u);
             // The payload is 4 + 4 + 8 + 1 = 17 bytes, and a zero copy byte decodes as false.
             EXPECT_FALSE(clone.copy_display_parameters);
         }},
        {"overlay function", 200, 51,
         wire().u8(250).text("f(x)").i16(-1).i16(2).i16(30).i16(40).floats({0.5f, 0.5f, 0.5f, 1.0f}).u8(2).u8(5).payload,
         [](const ::message& m) {
             const auto& set = as<message_overlayfunc_set_v1>(m);
             // The function text "f(x)" takes 4 + 4 bytes, for 1 + 8 + 8 + 24 + 2 = 43 payload
             // bytes.
             EXPECT_EQ(set.overlay_id, 250);
             EXPECT_EQ(set.function, "f(x)");
             EXPECT_EQ(set.x, -1);
             EXPECT_EQ(set.height, 40);
             // Four weights decode, while five are refused as too short in the rejection table.
             EXPECT_EQ(set.weights.count, 4u);
             EXPECT_EQ(set.mode, 2);
             EXPECT_EQ(set.target_mask, 5);
         }},
        {"overlay function without weights", 200, 31, wire().u8(1).text("").i16(0).i16(0).i16(1).i16(1).floats({}).u8(0).u8(1).payload,
         [](const ::message& m) { EXPECT_EQ(as<message_overlayfunc_set_v1>(m).weights.count, 0u); }},
        {"overlay data with a matrix", 210, 85, wire().u8(250).u32(5).floats(16, 0.75f).payload,
         [](const ::message& m) {
             const auto& data = as<message_overlayfunc_setdata_v1>(m);
             EXPECT_EQ(data.overlay_id, 250);
             EXPECT_EQ(data.handle_id, 5u);
             // Sixteen values pass, while seventeen are refused in the rejection table. The
             // payload is 1 + 4 + 8 + 64 = 77 bytes.
             ASSERT_EQ(data.values.count, 16u);
             EXPECT_EQ(data.values.values[15], 0.75f);
         }},
        {"overlay removal", 220, 9, wire().u8(250).payload,
         [](const ::message& m) { EXPECT_EQ(as<message_overlayfunc_remove_v1>(m).overlay_id, 250); }},
    };
}

} // namespace

const std::vector<golden_frame>& golden_frames()
{
    // A function-local static is built on the first call, and C++ makes that initialization
    // thread-safe. Every caller then shares the same vector.
    static const std::vector<golden_frame> frames = build();
    return frames;
}
