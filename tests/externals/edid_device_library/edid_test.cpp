/*
 * Tests the EDID base-block parser and the builder that the other tests use to make blocks. The
 * parser is checked for validity (header and checksum), the manufacturer ID, product code and
 * serial number, the monitor-name descriptor and the Intel HEX dump. Every reader is also called
 * with a null block. The builder tests round-trip specs through the parser and check the
 * preferred-timing descriptor's raw bytes. Blocks are zero-filled std::arrays edited in place, and
 * fixChecksum restores validity after any edit that would otherwise break it.
 */
#include "edid.h"
#include "edid_builder.h"
#include "edid_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Block = std::array<uint8_t, EdidBlockSize>;

Block validBlock()
{
    // A complete, valid block that each validity step then edits.
    return EdidBuildBlock(edidSpec("QVR", 0x8132, "QV TARVO-2.1", 123));
}

// Makes the 128 bytes sum to 0 modulo 256 by rewriting the last byte. When the other 127 bytes
// already sum to a multiple of 256, 0x100 - 0 is truncated by the uint8_t cast to 0.
void fixChecksum(Block& block)
{
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < block.size(); ++i)
        sum += block[i];
    block[127] = uint8_t(0x100 - (sum & 0xFF));
}

// A name descriptor at `offset` holding `text` bytes as written (no padding).
void putName(Block& block, size_t offset, const std::string& text)
{
    // Byte 3 of an 18-byte display descriptor is its tag, and 0xFC marks a monitor name. The text
    // starts at byte 5 and fills 13 bytes, which are space-padded first so that short text leaves
    // trailing spaces.
    block[offset + 3] = 0xFC;
    std::memset(&block[offset + 5], ' ', 13);
    std::memcpy(&block[offset + 5], text.data(), std::min<size_t>(text.size(), 13));
}

TEST(Edid, Validity)
{
    Block block = validBlock();
    EXPECT_TRUE(EdidIsValid(block.data()));
    block[127] = uint8_t(block[127] + 1); // the byte sum is now 1 modulo 256
    EXPECT_FALSE(EdidIsValid(block.data()));
    fixChecksum(block);
    EXPECT_TRUE(EdidIsValid(block.data()));

    // With the checksum fixed again, only the broken 8-byte header can make the block invalid.
    block[0] = 0x01;
    fixChecksum(block);
    EXPECT_FALSE(EdidIsValid(block.data())) << "header";
    EXPECT_FALSE(EdidIsValid(nullptr));
}

TEST(Edid, ManufacturerProductAndSerial)
{
    struct Case {
        uint8_t byte8, byte9;
        std::string id;
    };
    // Each ID letter is a 5-bit field of the big-endian word in bytes 8 and 9, where 1 stands for
    // 'A'. Zero therefore gives '@', and 31 in every field gives "___".
    const Case cases[] = {
        {0x04, 0x43, "ABC"},
        {0x00, 0x00, "@@@"},
        {0x84, 0x43, "ABC"}, // bit 7 is reserved
        {0x46, 0x52, "QRR"},
        {0x7F, 0xFF, "___"},
    };
    for (const Case& c : cases) {
        Block block{};
        block[8] = c.byte8;
        block[9] = c.byte9;
        // The ID is both returned and written into `id`, replacing whatever it held.
        std::string id = "old text";
        EXPECT_EQ(EdidGetManufacturerId(block.data(), id), c.id);
        EXPECT_EQ(id, c.id);
    }

    Block block{};
    const uint8_t fields[] = {0x32, 0x81, 0x78, 0x56, 0x34, 0x92};
    std::memcpy(&block[10], fields, sizeof fields);
    // Both fields are little-endian: bytes 0x32 0x81 make 0x8132, and 0x78 0x56 0x34 0x92 make
    // 0x92345678.
    EXPECT_EQ(EdidGetProductCode(block.data()), 0x8132);
    EXPECT_EQ(EdidGetSerialNumber(block.data()), 0x92345678u);

    std::string untouched = "x";
    // On null, the out string is returned unchanged and the numbers are 0.
    EXPECT_EQ(EdidGetManufacturerId(nullptr, untouched), "x");
    EXPECT_EQ(EdidGetProductCode(nullptr), 0);
    EXPECT_EQ(EdidGetSerialNumber(nullptr), 0u);
}

TEST(Edid, MonitorName)
{
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, std::string>> descriptors;
        std::string expected;
    };
    // The four descriptors of a base block start at offsets 54, 72, 90 and 108. The name ends at a
    // line feed; without one, all 13 bytes are kept, padding included.
    const Case cases[] = {
        {"line feed ends the name", {{54, "ABC\n"}}, "ABC"},
        {"13 letters, no line feed", {{54, "ABCDEFGHIJKLM"}}, "ABCDEFGHIJKLM"},
        {"only the last descriptor, padded without line feed", {{108, "LAST"}}, "LAST" + std::string(9, ' ')},
        {"the first of two", {{72, "FIRST\n"}, {90, "SECOND\n"}}, "FIRST"},
        {"bytes above 0x7F stay bytes", {{54, "Pr\xFC" "fer\n"}}, "Pr\xFC" "fer"},
        {"no name descriptor", {}, ""},
    };
    for (const Case& c : cases) {
        Block block{};
        for (const auto& [offset, text] : c.descriptors)
            putName(block, offset, text);
        // The name is appended to the string's existing text, never assigned over it, so "kept:"
        // must stay at the front.
        std::string name = "kept:";
        EdidGetMonitorName(block.data(), name);
        EXPECT_EQ(name, "kept:" + c.expected) << c.what;
    }

    // Only the tag byte counts, not the descriptor's leading zeros.
    Block block{};
    putName(block, 54, "TAGGED\n");
    block[54] = 0x12;
    std::string name;
    EdidGetMonitorName(block.data(), name);
    EXPECT_EQ(name, "TAGGED");
}

TEST(Edid, IntelHex)
{
    struct Case {
        const char* what;
        Block block;
        std::string expected;
    };
    Block counting{};
    for (size_t i = 0; i < counting.size(); ++i)
        counting[i] = uint8_t(i);
    Block checksumZero{};
    checksumZero[0] = 0xF0;
    // Each record carries 16 bytes: a count of 0x10, a 16-bit address stepping by 0x10, type 00,
    // and a checksum that makes the record's bytes sum to 0 modulo 256. For the first all-zero
    // line, 0x10 gives F0, and at address 0x10 the sum 0x20 gives E0. The dump ends with the
    // end-of-file record.
    const Case cases[] = {
        {"zeros", Block{},
         ":1000000000000000000000000000000000000000F0\n"
         ":1000100000000000000000000000000000000000E0\n"
         ":1000200000000000000000000000000000000000D0\n"
         ":1000300000000000000000000000000000000000C0\n"
         ":1000400000000000000000000000000000000000B0\n"
         ":1000500000000000000000000000000000000000A0\n"
         ":100060000000000000000000000000000000000090\n"
         ":100070000000000000000000000000000000000080\n"
         ":00000001FF\n"},
        {"counting", counting,
         ":10000000000102030405060708090A0B0C0D0E0F78\n"
         ":10001000101112131415161718191A1B1C1D1E1F68\n"
         ":10002000202122232425262728292A2B2C2D2E2F58\n"
         ":10003000303132333435363738393A3B3C3D3E3F48\n"
         ":10004000404142434445464748494A4B4C4D4E4F38\n"
         ":10005000505152535455565758595A5B5C5D5E5F28\n"
         ":10006000606162636465666768696A6B6C6D6E6F18\n"
         ":10007000707172737475767778797A7B7C7D7E7F08\n"
         ":00000001FF\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EdidToIntelHex(c.block.data()), c.expected) << c.what;
    // 0x10 + 0xF0 is 0x100, so this record's checksum must wrap to 00 rather than print three
    // digits. The 44 characters are exactly the first record and its line feed.
    EXPECT_EQ(EdidToIntelHex(checksumZero.data()).substr(0, 44), ":10000000F000000000000000000000000000000000\n");
    EXPECT_EQ(EdidToIntelHex(nullptr), "");
}

TEST(EdidBuilder, BuildsWhatTheParserReads)
{
    struct Case {
        EdidBlockSpec spec;
        std::string id, name;
    };
    // These cover the 13-letter maximum name, the highest serial, a byte above 0x7F in the name,
    // and a spec with no name at all.
    const Case cases[] = {
        {edidSpec("QVR", 0x8132, "QV TARVO-2.1", 123), "QVR", "QV TARVO-2.1"},
        {edidSpec("JDC", 0x0001, "ABCDEFGHIJKLM", 0xFFFFFFFF), "JDC", "ABCDEFGHIJKLM"},
        {edidSpec("AZZ", 0xFFFF, std::string("Pr\xFC" "fer")), "AZZ", "Pr\xFC" "fer"},
        {edidSpec("DEL", 0x4123, std::nullopt, 7), "DEL", ""},
    };
    for (const Case& c : cases) {
        const auto block = EdidBuildBlock(c.spec);
        EXPECT_TRUE(EdidIsValid(block.data())) << c.id;
        std::string id, name;
        EXPECT_EQ(EdidGetManufacturerId(block.data(), id), c.id);
        EXPECT_EQ(EdidGetProductCode(block.data()), c.spec.productCode);
        EXPECT_EQ(EdidGetSerialNumber(block.data()), c.spec.serialNumber);
        EdidGetMonitorName(block.data(), name);
        EXPECT_EQ(name, c.name);
    }
}

TEST(EdidBuilder, PreferredTimingDescriptor)
{
    EdidBlockSpec spec = edidSpec("QVR", 0x8132, "QV TARVO-2.1");
    spec.preferredTiming = VideoTimingFor(1920, 1080, 60);
    ASSERT_TRUE(spec.preferredTiming);
    const VideoTiming& t = *spec.preferredTiming;
    // The timing's refresh rate, pixel clock over total pixels per frame, must land within 0.01 Hz
    // of 60.
    EXPECT_NEAR(double(t.pixelClock) / (double(t.horizontalTotal()) * t.verticalTotal()), 60.0, 0.01);

    const auto block = EdidBuildBlock(spec);
    ASSERT_TRUE(EdidIsValid(block.data()));
    const uint8_t* d = &block[54];
    // The first descriptor holds the pixel clock in 10 kHz units, little-endian. Active width and
    // height are 12 bits each: a low byte plus the high nibble of byte 4 or byte 7.
    EXPECT_EQ(uint32_t(d[0] | d[1] << 8) * 10000, t.pixelClock);
    EXPECT_EQ(d[2] | (d[4] >> 4) << 8, 1920);
    EXPECT_EQ(d[5] | (d[7] >> 4) << 8, 1080);
    std::string name;
    EdidGetMonitorName(block.data(), name);
    EXPECT_EQ(name, "QV TARVO-2.1");

    // Sizes a descriptor cannot hold leave it out; the block stays valid.
    spec.preferredTiming = VideoTimingFor(4160, 2464, 58);
    const auto wide = EdidBuildBlock(spec);
    EXPECT_TRUE(EdidIsValid(wide.data()));
    // The first descriptor is then not a timing: its tag byte is 0x10, the EDID dummy descriptor.
    EXPECT_EQ(wide[54 + 3], 0x10);
    // A zero size or a zero refresh rate gives no timing at all.
    EXPECT_FALSE(VideoTimingFor(0, 1080, 60));
    EXPECT_FALSE(VideoTimingFor(1920, 1080, 0));
}

} // namespace
