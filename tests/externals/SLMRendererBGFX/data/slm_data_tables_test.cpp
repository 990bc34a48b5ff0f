/*
 * Checks the SLMData lookup tables against fixed expectations. These cover error codes to texts,
 * state numbers to names, pixel formats to names and byte counts, the span between two times, and
 * the packing of a Size into one 64-bit word and back. Each test walks a table of cases and tags
 * every failure with its input, so one run reports all mismatches. Gaps inside a table and values
 * outside it are expected to yield null, or to leave the output untouched, rather than a default
 * text.
 */
#include "data/slm_data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SLMDataTables, ErrorTexts)
{
    // Codes 16 to 18, 29 and 33 expect null, and so does -1: gaps inside the table, the first code
    // past it and negative codes must all have no text.
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "No Error"},
        {1, "The given SLM instance does not exist."},
        {2, "The given file name is either zero or too long."},
        {3, "The given file path does not exist."},
        {4, "The given file format that is not supported."},
        {5, "The given data is either zero or too long."},
        {6, "The data width has to be greater than one."},
        {7, "The data height has to be greater than one."},
        {8, "The provided data format is not supported."},
        {9, "An internal error occured when displaying the data."},
        {10, "There is no more system memory available."},
        {11, "There is no more video memory available."},
        {12, "The given handle is invalid. It was already released or never loaded any data."},
        {13, "The given duration in frames must be at least one and less than 256."},
        {14, "The given phase wrap must be greater than zero."},
        {15, "Waiting for the handle to reach the desired state timed out."},
        {16, nullptr},
        {17, nullptr},
        {18, nullptr},
        {19, "The number of Zernike values is invalid."},
        {20, "The scale needs to be greater than zero."},
        {21, "The value of a given enum is invalid."},
        {22, "One of the arguments is invalid."},
        {23, "The specified canvas does not exist."},
        {24, "The data is locked to another canvas."},
        {25, "The specified custom shader could not be found."},
        {26, "The specified custom shader ha no data function."},
        {27, "The custom shader could not be compiled."},
        {28, "Failed to connect to host."},
        {29, nullptr},
        {30, "There was an internal error during the connection."},
        {31, "The handle does not belong to the given instance."},
        {32, "The canvas does not belong to the given instance."},
        {33, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        const char* text = SLMData::errorText(c.code);
        // Null expectations are compared as pointers, so any text returned for a gap, even an
        // empty one, fails the case.
        if (c.text)
            EXPECT_STREQ(text, c.text) << c.code;
        else
            EXPECT_EQ(text, nullptr) << c.code;
    }
}

TEST(SLMDataTables, StateNames)
{
    const char* const names[] = {"Issued",        "WaitingForProcessing",   "LoadingFile",
                                 "ConvertingData", "ProcessingData",        "WaitingForTransfer",
                                 "TransferringData", "ReadyToRender",       "WaitingForRendering",
                                 "Rendering",     "WaitingToBecomeVisible", "Visible",
                                 "Finished",      "Error"};
    for (int32_t state = 0; state < SLMData::StateCount; ++state)
        EXPECT_STREQ(SLMData::stateName(state), names[state]) << state;
    // Both ends are probed: -1 lies below the first state, and 14 lies just past the fourteen
    // names listed above.
    EXPECT_EQ(SLMData::stateName(-1), nullptr);
    EXPECT_EQ(SLMData::stateName(14), nullptr);
}

TEST(SLMDataTables, FormatsNamesAndBytesPerPixel)
{
    const struct {
        int32_t format;
        const char* name;  // null: the name is left as it was
        int32_t bytesPerPixel;
    } cases[] = {
        {0, "Undefined", 0}, {1, "Grayscale8", 1}, {2, nullptr, 0},    {3, "GrayscaleFloat", 4},
        {4, "GrayscaleDouble", 8}, {5, "RGB24", 3}, {6, "RGBA32", 4}, {7, nullptr, 0}, {-1, nullptr, 0},
    };
    for (const auto& c : cases) {
        // Starting from a sentinel shows that formatName writes only for known formats. For 2, 7
        // and -1 the string must still read unchanged, and the byte count must be 0.
        std::string name = "unchanged";
        SLMData::formatName(c.format, name);
        EXPECT_EQ(name, c.name ? c.name : "unchanged") << c.format;
        EXPECT_EQ(SLMData::formatBytesPerPixel(c.format), c.bytesPerPixel) << c.format;
    }
}

TEST(SLMDataTables, TimeSpan)
{
    // timeSpan answers b minus a when b is not earlier, so 5 to 12 gives 7 and 5 to 5 gives 0. A
    // later start gives -1, and so does a zero on either side.
    const struct {
        uint32_t a, b;
        int32_t span;
    } cases[] = {{0, 5, -1}, {5, 0, -1}, {5, 4, -1}, {5, 5, 0}, {5, 12, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(SLMData::timeSpan(c.a, c.b), c.span) << c.a << " " << c.b;
}

TEST(SLMDataTables, SizeWordPacksFromTheLowEnd)
{
    // Each field takes 16 bits from the low end: width 0x1234 in bits 0-15, height 0x10 in 16-31,
    // pitch 0x2468 in 32-47 and format 1 in 48-63, giving 0x0001246800101234.
    const SLMData::Size size{0x1234, 0x10, 0x2468, 1};
    const uint64_t word = SLMData::packSize(size);
    EXPECT_EQ(word, 0x0001246800101234u);
    const SLMData::Size back = SLMData::unpackSize(word);
    EXPECT_EQ(back.width, 0x1234);
    EXPECT_EQ(back.height, 0x10);
    EXPECT_EQ(back.pitch, 0x2468);
    EXPECT_EQ(back.format, 1);
    // All ones must round-trip unchanged, so each field keeps its full 16 bits through unpacking
    // and packing.
    EXPECT_EQ(SLMData::packSize(SLMData::unpackSize(0xFFFFFFFFFFFFFFFFu)), 0xFFFFFFFFFFFFFFFFu);
}

} // namespace
