// Every message id: a frame's bytes decode to the expected fields and encode
// back to the same bytes, header and total length included.

#include "golden_frames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using quorvel::network::buffer;
namespace result = quorvel::network::result;

// Frames a message the way the connection sends it: id, the total length
// once the payload is written, the payload.
uint8_t encode(const ::message& message, bytes& frame)
{
    buffer out = buffer::for_vector(frame);
    if (!out.write_u32(message.id) || !out.write_u32(0))
        return result::write_failed;
    const uint8_t code = message.serialize(out);
    const uint32_t length = uint32_t(out.size);
    for (int i = 0; i < 4; ++i)
        frame[4 + i] = uint8_t(length >> (8 * i));
    frame.resize(out.size);
    return code;
}

TEST(GoldenFrames, DecodeToTheirFieldsAndEncodeBackByteForByte)
{
    connection link;
    for (const golden_frame& golden : golden_frames()) {
        SCOPED_TRACE(golden.name);
        bytes frame = golden.whole();
        ASSERT_EQ(frame.size(), golden.length);

        ::message* decoded = link.message_for_id(golden.id);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->id, golden.id);
        const buffer in = buffer::for_frame(frame.data(), frame.size());
        ASSERT_EQ(decoded->deserialize(golden.id, in), result::ok);
        EXPECT_EQ(in.remaining(), 0u);
        golden.check(*decoded);

        bytes encoded;
        EXPECT_EQ(encode(*decoded, encoded), result::ok);
        EXPECT_EQ(encoded, frame);
    }
}

TEST(GoldenFrames, CoverEveryMessageId)
{
    std::set<uint32_t> ids;
    for (const golden_frame& golden : golden_frames())
        ids.insert(golden.id);
    std::set<uint32_t> every_id;
    for (uint32_t id = 10; id <= 220; id += 10)
        every_id.insert(id);
    EXPECT_EQ(ids, every_id);
}

// A payload that does not fit answers 6 and the writers stop there.
TEST(GoldenFrames, PayloadThatCannotBeWrittenAnswersWriteFailed)
{
    connection link;
    for (const golden_frame& golden : golden_frames()) {
        if (golden.payload.empty())
            continue;
        SCOPED_TRACE(golden.name);
        bytes frame = golden.whole();
        ::message* decoded = link.message_for_id(golden.id);
        ASSERT_EQ(decoded->deserialize(golden.id, buffer::for_frame(frame.data(), frame.size())), result::ok);

        bytes storage(golden.payload.size() - 1);
        buffer out(storage.data(), storage.size(), nullptr, 0, 0);
        EXPECT_EQ(decoded->serialize(out), result::write_failed);
    }
}

} // namespace
