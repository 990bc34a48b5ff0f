// The parts of the rendering layer that need no X server: shader binaries,
// vertex layouts, the ortho helper, frame pacing and the frame recording.

#include "frame_pacer.h"
#include "memory_block.h"
#include "recorder.h"
#include "shader_binary.h"

#include <bgfx/bgfx.h>
#include <bx/math.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Writes shader binaries field by field, so that cases can break any field.
struct BinaryWriter {
    // Bytes in write order; each case takes them through .bytes at the end of a chain.
    std::vector<uint8_t> bytes;

    // Returning *this lets writes chain into one expression.
    BinaryWriter& u8(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Little-endian, low byte first: 0x1234 becomes 0x34, 0x12.
    BinaryWriter& u16(uint16_t value) { return u8(uint8_t(value)).u8(uint8_t(value >> 8)); }
    // Two little-endian halves, so 0x11223344 becomes 44 33 22 11.
    BinaryWriter& u32(uint32_t value) { return u16(uint16_t(value)).u16(uint16_t(value >> 16)); }
    // Raw characters without a length or terminator; callers add those where the format wants
    // them.
    BinaryWriter& text(const std::string& value)
    {
        bytes.insert(bytes.end(), value.begin(), value.end());
        return *this;
    }
    // Twelve bytes: the stage letter, "SH", the version (8 unless a case breaks it), then two zero
    // words.
    BinaryWriter& header(char stage, uint8_t version = 8) { return u8(uint8_t(stage)).text("SH").u8(version).u32(0).u32(0); }
    BinaryWriter& uniform(const std::string& name, uint8_t type, uint8_t num, uint16_t offset, uint16_t registers)
    {
        // A one-byte name length, the name, then type, count, offset, register count and a zero
        // 16-bit field: name length plus 9 bytes, so 14 for "gamma".
        return u8(uint8_t(name.size())).text(name).u8(type).u8(num).u16(offset).u16(registers).u16(0);
    }
    // The length counts the trailing zero byte written after the text; "x" has length 2 and takes
    // 4 + 1 + 1 = 6 bytes.
    BinaryWriter& code(const std::string& glsl) { return u32(uint32_t(glsl.size() + 1)).text(glsl).u8(0); }
};

// Parsing must find the code wherever the uniform table ends and must ignore any bytes after the
// code.
TEST(ShaderBinary, ReadsTheCodeBehindTheUniformTable)
{
    const std::string glsl = "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    const struct {
        const char* what;
        std::vector<uint8_t> binary;
        char stage;
    } cases[] = {
        {"no uniforms", BinaryWriter().header('F').u16(0).code(glsl).bytes, 'F'},
        {"mat4 and vec4 array",
         BinaryWriter().header('V').u16(2).uniform("u_proj", 4, 1, 0, 4).uniform("colortable", 2, 0, 64, 256).code(glsl).bytes,
         'V'},
        {"Direct3D tail after the code",
         BinaryWriter().header('F').u16(1).uniform("clrmat", 4, 1, 0, 4).code(glsl).u8(2).u16(1).u16(2).u16(64).bytes,
         'F'},
    };
    for (const auto& each : cases) {
        bgfx::detail::ShaderBinary binary;
        std::string error;
        ASSERT_TRUE(bgfx::detail::parseShaderBinary(each.binary.data(), uint32_t(each.binary.size()), binary, error))
            << each.what << ": " << error;
        EXPECT_EQ(binary.stage, each.stage) << each.what;
        // The code comes back without its terminating zero byte.
        EXPECT_EQ(binary.code, glsl) << each.what;
    }
}

TEST(ShaderBinary, RefusesWhatIsNoShaderBinary)
{
    const std::vector<uint8_t> good = BinaryWriter().header('F').u16(1).uniform("gamma", 2, 1, 0, 1).code("x").bytes;
    // good is 12 header + 2 count + 14 entry + 6 code = 34 bytes. "table cut short" keeps 20
    // bytes, which ends 6 bytes into the entry. "code cut short" drops the final zero, so the
    // declared code length of 2 overruns the data by one byte.
    const struct {
        const char* what;
        std::vector<uint8_t> binary;
    } cases[] = {
        {"empty", {}},
        {"magic only", {'F', 'S', 'H', 8}},
        {"unknown stage", BinaryWriter().header('X').u16(0).code("x").bytes},
        {"not SH", BinaryWriter().u8('F').text("XH").u8(8).u32(0).u32(0).u16(0).code("x").bytes},
        {"other version", BinaryWriter().header('F', 7).u16(0).code("x").bytes},
        {"table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"code cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"count beyond the table", BinaryWriter().header('F').u16(40).code("x").bytes},
    };
    for (const auto& each : cases) {
        bgfx::detail::ShaderBinary binary;
        std::string error;
        EXPECT_FALSE(bgfx::detail::parseShaderBinary(each.binary.data(), uint32_t(each.binary.size()), binary, error))
            << each.what;
        // A refusal must also say why it happened.
        EXPECT_NE(error, "") << each.what;
    }
}

// Offsets are the running sum of earlier sizes. In slm, Position is 2 floats (8 bytes), Color0 is
// 4 bytes at 8, TexCoord0 is at 12 and TexCoord1 at 20, for a stride of 28.
TEST(VertexLayout, PacksAttributesInTheOrderAdded)
{
    using A = bgfx::Attrib;
    using T = bgfx::AttribType;
    bgfx::VertexLayout slm, deferred;
    slm.begin()
        .add(A::Position, 2, T::Float)
        .add(A::Color0, 4, T::Uint8, true)
        .add(A::TexCoord0, 2, T::Float)
        .add(A::TexCoord1, 2, T::Float)
        .end();
    // In deferred, TexCoord2 is two Int16 values (4 bytes) at 24, reaching 28. The five-component
    // Color0 adds nothing, so the stride stays 28 rather than 33.
    deferred.begin()
        .add(A::Position, 2, T::Float)
        .add(A::TexCoord0, 2, T::Float)
        .add(A::TexCoord1, 2, T::Float)
        .add(A::TexCoord2, 2, T::Int16, false, true)
        .add(A::Color0, 5, T::Uint8) // more than four components: ignored
        .end();
    const struct {
        const bgfx::VertexLayout* layout;
        A::Enum attrib;
        bool present;
        uint16_t offset;
    } cases[] = {
        {&slm, A::Position, true, 0},      {&slm, A::Color0, true, 8},       {&slm, A::TexCoord0, true, 12},
        {&slm, A::TexCoord1, true, 20},    {&slm, A::TexCoord2, false, 0},   {&deferred, A::TexCoord0, true, 8},
        {&deferred, A::TexCoord1, true, 16}, {&deferred, A::TexCoord2, true, 24}, {&deferred, A::Color0, false, 0},
    };
    EXPECT_EQ(slm.getStride(), 28);
    EXPECT_EQ(deferred.getStride(), 28);
    for (const auto& each : cases) {
        EXPECT_EQ(each.layout->has(each.attrib), each.present) << each.attrib;
        if (each.present) {
            EXPECT_EQ(each.layout->getOffset(each.attrib), each.offset) << each.attrib;
        }
    }
    // The fourth and fifth arguments of add are normalized and asInt, and the elements keep them.
    EXPECT_TRUE(deferred.element(A::TexCoord2).asInt);
    EXPECT_TRUE(slm.element(A::Color0).normalized);
}

// Column-major, translation at 12-14: a point maps as m * (x, y, z, 1).
TEST(Ortho, MapsTheContentRectangleOntoClipSpace)
{
    // Bottom 1100 is given before top 20, so y 1100 maps to -1 and y 20 to +1. Homogeneous depth
    // maps near 0 and far 1000 onto -1..1, and otherwise onto 0..1. The centre (1060, 560, 500)
    // lands on (0, 0, 0) in the homogeneous case.
    const struct {
        bool homogeneous;
        float x, y, z;
        float clipX, clipY, clipZ;
    } cases[] = {
        {true, 100, 20, 0, -1, 1, -1},   {true, 1060, 560, 500, 0, 0, 0},   {true, 2020, 1100, 1000, 1, -1, 1},
        {false, 100, 20, 0, -1, 1, 0},   {false, 2020, 1100, 1000, 1, -1, 1},
    };
    for (const auto& each : cases) {
        float m[16];
        // Left 100, right 2020, bottom edge 1100, top edge 20, as a view of
        // 1920 x 1080 content pixels starting at (100, 20).
        bx::mtxOrtho(m, 100, 2020, 1100, 20, 0, 1000, 0, each.homogeneous);
        // Column-major: the element in row r, column c sits at m[c * 4 + r], and each point is
        // taken with w 1.
        const float clip[3] = {m[0] * each.x + m[4] * each.y + m[8] * each.z + m[12],
                               m[1] * each.x + m[5] * each.y + m[9] * each.z + m[13],
                               m[2] * each.x + m[6] * each.y + m[10] * each.z + m[14]};
        EXPECT_NEAR(clip[0], each.clipX, 1e-5) << each.x;
        EXPECT_NEAR(clip[1], each.clipY, 1e-5) << each.y;
        EXPECT_NEAR(clip[2], each.clipZ, 1e-5) << each.z;
        EXPECT_EQ(m[15], 1.0f);
    }
}

TEST(FramePacer, PresentsOnTheBoundariesOfOneCadence)
{
    using Clock = bgfx::detail::FramePacer::Clock;
    // At 100 Hz the boundaries fall every 10 ms after the start.
    struct Case {
        const char* what;
        std::vector<std::chrono::microseconds> ready;    // when each frame is ready
        std::vector<std::chrono::milliseconds> present; // when it is presented
    };
    // Rule shown by these cases: a frame goes at the first 10 ms boundary at or after its ready
    // time that comes after the previous present, and start itself is never a boundary. For
    // example, a frame ready at 38 ms after one presented at 40 goes at 50. After a stall to 203,
    // frames at 204 and 205 take 220 and 230.
    const Case cases[] = {
        {"early frames wait for their boundary", {1000us, 12000us, 21500us}, {10ms, 20ms, 30ms}},
        {"a frame ready on its boundary goes at once", {10000us, 20000us}, {10ms, 20ms}},
        {"a late frame takes the next boundary and the phase stays", {25000us, 31000us, 38000us}, {30ms, 40ms, 50ms}},
        {"just after a boundary is late", {10001us, 20001us}, {20ms, 30ms}},
        {"a long stall: no burst to catch up", {1000us, 203000us, 204000us, 205000us}, {10ms, 210ms, 220ms, 230ms}},
        {"a stalled clock: one frame a boundary", {0us, 0us, 0us}, {10ms, 20ms, 30ms}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The default time point is the clock's epoch, so every time is a small exact offset from
        // it.
        const Clock::time_point start{};
        bgfx::detail::FramePacer pacer;
        pacer.start(100, start);
        ASSERT_EQ(test.ready.size(), test.present.size());
        for (size_t i = 0; i < test.ready.size(); ++i) {
            const Clock::time_point ready = start + test.ready[i];
            // A look ahead takes no boundary.
            EXPECT_EQ(pacer.peekPresent(ready), start + test.present[i]) << "frame " << i;
            EXPECT_EQ(pacer.nextPresent(ready), start + test.present[i]) << "frame " << i;
        }
    }
}

TEST(FramePacer, AnUnknownRatePacesAt60Hz)
{
    using Clock = bgfx::detail::FramePacer::Clock;
    const Clock::time_point start{};
    bgfx::detail::FramePacer pacer;
    pacer.start(0, start);
    // With rate 0 the period is 1/60 s, cast to the clock's duration, about 16.667 ms.
    EXPECT_EQ(pacer.nextPresent(start),
              start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60)));
}

// take(size, stride) rounds the cursor up to a multiple of stride and returns that offset, or
// UINT32_MAX when the block does not fit. Here: 0-10, then 10 rounds up to 28 for 28-56. From 56,
// 44 bytes remain, so 45 fails without moving the cursor, and 44 lands at 56, reaching exactly
// 100.
TEST(Recorder, TransientBlocksAlignToTheirStrideAndEndAtTheCapacity)
{
    bgfx::detail::TransientArena arena(100);
    EXPECT_EQ(arena.take(10, 2), 0u);
    EXPECT_EQ(arena.take(28, 28), 28u);
    EXPECT_EQ(arena.available(28), 44u);
    EXPECT_EQ(arena.take(45, 1), UINT32_MAX);
    EXPECT_EQ(arena.take(44, 1), 56u);
    EXPECT_EQ(arena.available(1), 0u);
    // reset gives back the whole capacity, so one 100-byte block fits at 0.
    arena.reset();
    EXPECT_EQ(arena.take(100, 4), 0u);
}

TEST(Recorder, SubmitDiscardsTheDrawUnlessAskedToKeepIt)
{
    bgfx::detail::Recorder recorder;
    recorder.pending.state = BGFX_STATE_WRITE_R;
    // BGFX_DISCARD_NONE keeps the pending state for the next draw; BGFX_DISCARD_ALL resets it to
    // kDefaultDrawState.
    recorder.submit(3, {7}, BGFX_DISCARD_NONE);
    EXPECT_EQ(recorder.pending.state, BGFX_STATE_WRITE_R);
    recorder.submit(3, {8}, BGFX_DISCARD_ALL);
    EXPECT_EQ(recorder.pending.state, bgfx::detail::kDefaultDrawState);
    // Both submits are kept for view 3 in call order, whatever the discard flags.
    ASSERT_EQ(recorder.frames[3].draws.size(), 2u);
    EXPECT_EQ(recorder.frames[3].draws[1].program.idx, 8);
    // endFrame empties the view's draw list.
    recorder.endFrame();
    EXPECT_TRUE(recorder.frames[3].draws.empty());
}

void countRelease(void* data, void* userData)
{
    // Records each released data pointer, so the test can check which blocks came back and how
    // often.
    auto* counts = static_cast<std::vector<void*>*>(userData);
    counts->push_back(data);
}

TEST(Memory, ReferencesGoBackThroughTheirReleaseFunctionOnce)
{
    uint8_t bytes[4] = {1, 2, 3, 4};
    std::vector<void*> released;
    // Only this reference has a release function, so it alone appears in released.
    bgfx::detail::release(bgfx::makeRef(bytes, 4, countRelease, &released));
    bgfx::detail::release(bgfx::makeRef(bytes, 4));
    // copy owns its bytes: a different pointer with the same contents. Releasing it calls no user
    // function.
    const bgfx::Memory* copied = bgfx::copy(bytes, 4);
    EXPECT_NE(copied->data, bytes);
    EXPECT_EQ(copied->data[3], 4);
    bgfx::detail::release(copied);
    // release accepts nullptr.
    bgfx::detail::release(nullptr);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], bytes);
}

} // namespace
