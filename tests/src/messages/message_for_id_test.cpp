// The connection's one object per id, and what it resets before each frame.

#include "golden_frames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using quorvel::network::buffer;
namespace result = quorvel::network::result;

TEST(MessageForId, IdsWithoutMessageGiveNone)
{
    connection link;
    // Ids below 10, above 220 or between the multiples of ten have no message object, including 0
    // and the largest u32.
    for (uint32_t id : {0u, 5u, 15u, 121u, 230u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(link.message_for_id(id), nullptr);
    }
}

TEST(MessageForId, EachIdHasItsOwnObjectEveryTime)
{
    connection link;
    std::set<::message*> objects;
    // The ids 10, 20, and so on up to 220 are 22 ids, and each gives an object whose own id field
    // matches.
    for (uint32_t id = 10; id <= 220; id += 10) {
        SCOPED_TRACE(id);
        ::message* object = link.message_for_id(id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->id, id);
        // A second call returns the same pointer, so the connection keeps one object per id.
        EXPECT_EQ(link.message_for_id(id), object);
        objects.insert(object);
    }
    // 22 distinct pointers show that no two ids share an object.
    EXPECT_EQ(objects.size(), 22u);
}

// Decodes each golden frame of the message's id and hands a copy of what the
// object held then, and the object as the connection gives it out next, to `check`.
template <typename Message>
void expect_reset(std::function<void(const Message& before, const Message& after)> check)
{
    // One connection serves every frame of the id, so each frame is decoded into the object the
    // previous frame left behind.
    connection link;
    for (const golden_frame& golden : golden_frames()) {
        if (golden.id != Message::message_id)
            continue;
        SCOPED_TRACE(golden.name);
        bytes frame = golden.whole();
        ::message* decoded = link.message_for_id(golden.id);
        ASSERT_EQ(decoded->deserialize(golden.id, buffer::for_frame(frame.data(), frame.size())), result::ok);
        // The copy must be taken before the next `message_for_id` call, since that call returns
        // this same object after resetting it.
        const Message before = as<Message>(*decoded);
        check(before, as<Message>(*link.message_for_id(golden.id)));
    }
}

TEST(MessageForId, ResetsTheFieldsTheNextFrameMustNotInherit)
{
    using update = message_datahandle_update_v1;
    using update_data = message_datahandle_update_data_v1;

    expect_reset<message_load_filename_v1>([](const auto&, const auto& after) {
        EXPECT_EQ(after.handle_id, 0u);
        EXPECT_EQ(after.issue_time, 0u);
        EXPECT_TRUE(after.file_name.empty());
    });
    // Only the parts word: the rest is used only when its part is sent.
    expect_reset<message_preview_window_v1>([](const auto& before, const auto& after) {
        EXPECT_EQ(after.parts, 0u);
        EXPECT_EQ(after.settings, before.settings);
        EXPECT_EQ(after.zoom, before.zoom);
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.height, before.height);
        EXPECT_EQ(after.show, before.show);
    });
    expect_reset<message_load_data_v1>([](const auto&, const auto& after) {
        EXPECT_EQ(after.handle_id, 0u);
        EXPECT_TRUE(after.pixels.empty());
        // The reset empties the pixels but keeps their storage: capacity stays at least
        // `reserved_pixel_bytes`.
        EXPECT_GE(after.pixels.capacity(), message_load_data_v1::reserved_pixel_bytes);
    });
    // The fields of parts that are not sent keep their values.
    expect_reset<update>([](const auto& before, const auto& after) {
        EXPECT_EQ(after.handle_id, 0u);
        EXPECT_EQ(after.parts, 0u);
        // The wait state goes back to `update::no_wait`, not to whatever byte the last frame sent,
        // such as 255 or 11.
        EXPECT_EQ(after.wait_state, update::no_wait);
        EXPECT_FALSE(after.reply);
        EXPECT_EQ(after.phase_wrap, before.phase_wrap);
        EXPECT_EQ(after.gamma, before.gamma);
        // `timeout_ms` is 4000 after each frame even though no update payload carries a timeout.
        EXPECT_EQ(after.timeout_ms, 4000);
    });
    expect_reset<update_data>([](const auto&, const auto& after) {
        EXPECT_EQ(after.handle_id, 0u);
        EXPECT_EQ(after.wait_state, update::no_wait);
        EXPECT_EQ(after.state, update_data::no_state);
        EXPECT_EQ(after.error_code, 0);
        EXPECT_EQ(after.canvas_id, 0);
    });
    expect_reset<message_datahandle_show_v1>([](const auto&, const auto& after) {
        EXPECT_TRUE(after.elements.empty());
        EXPECT_FALSE(after.reply);
    });
    expect_reset<message_canvas_update_v1>([](const auto&, const auto& after) {
        EXPECT_TRUE(after.canvases.empty());
        EXPECT_EQ(after.mode, 0);
    });
    expect_reset<message_datahandle_clone_v1>([](const auto&, const auto& after) {
        EXPECT_EQ(after.source_id, 0u);
        EXPECT_EQ(after.new_id, 0u);
        // `copy_display_parameters` resets to true, so the golden frame that sent 0 does not leave
        // it false for the next frame.
        EXPECT_TRUE(after.copy_display_parameters);
        EXPECT_EQ(after.timeout_ms, 4000);
    });
    expect_reset<message_overlayfunc_set_v1>([](const auto&, const auto& after) {
        EXPECT_EQ(after.overlay_id, 0);
        EXPECT_TRUE(after.function.empty());
        EXPECT_EQ(after.weights.count, 0u);
    });
}

} // namespace
