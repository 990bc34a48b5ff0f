/*
 * Tests the model rules against EDID blocks built by the fixtures: which maker id, product code
 * and monitor name give which model number; the pixel size, display name and modes each model
 * gets; which serials a model accepts and how they print; and which custom timings exist. Each
 * case builds a fresh DetectedDevice from an EDID spec. DeviceIdentify both reports whether a
 * model was found and fills in that model's parameters.
 */
#include "device_models.h"
#include "edid_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// One identification case: the EDID maker id, product code and optional monitor name, and the
// model number expected, where 0 means none.
struct IdentifyCase {
    const char* id;
    uint16_t product;
    std::optional<std::string> name;
    uint32_t model;
};

TEST(DeviceIdentify, Table)
{
    // Names match case-sensitively and per product, so "QV TARVO-2.1" is model 3 only with 0x8132.
    // Some names must match whole ("RT5580" passes, "RT55801" fails), while others need a
    // following character ("TARVO2" alone fails, "TARVO2 " passes). The maker id must fit too, and
    // a missing name identifies nothing.
    const IdentifyCase cases[] = {
        {"QVR", 0x8132, "QUORVEL-Tarvo", 1},
        {"QVR", 0x8465, "QV TARVO-1", 1},
        {"QVR", 0x8132, "TARVO2 ", 2},
        {"QVR", 0x8465, "TARVO2 any", 2},
        {"QVR", 0x8132, "QUORVEL1080P", 2},
        {"QVR", 0x8132, "QV TARVO-2", 2},
        {"QVR", 0x8132, "TARVO2", 0},
        {"QVR", 0x8132, "QV TARVO-2.1", 3},
        {"QVR", 0x8465, "QV TARVO-2.1", 0},
        {"QVR", 0x8132, "qv tarvo-2.1", 0},
        {"QVR", 0x0001, "MIRK2 A", 4},
        {"QVR", 0x0001, "QUORVEL MIRK", 4},
        {"QVR", 0x2763, "MIRK3 X", 5},
        {"QVR", 0x2763, "MIRK-3B", 5},
        {"QVR", 0x4817, "QUORVEL1080", 6},
        {"QVR", 0x3306, "QUORVEL KQ480", 7},
        {"QVR", 0x5580, "RT5580 A", 8},
        {"QVR", 0x5580, "RT5580", 8},
        {"QVR", 0x5580, "RT55801", 0},
        {"JDC", 0x0001, "JDC_4K_TSW0", 9},
        {"JDC", 0x0002, "JDC_4K_TSW0", 0},
        {"JDC", 0x0001, "4094x2464x24", 10},
        {"QVR", 0x9518, "SOLV2 x", 11},
        {"QVR", 0x9518, "QV SOLV-2B", 11},
        {"QVR", 0x9518, "SOLV-2", 11},
        {"QVR", 0x9518, "SOLV-2B", 0},
        {"QVE", 0x9518, "Kintex 7 HDMI", 11},
        {"QVR", 0x9518, "Kintex 7 HDMI", 0},
        {"QVR", 0x7310, "QV KORI", 12},
        {"QVR", 0x7310, "QVO7310-Phase", 12},
        {"QVR", 0x1596, "VEXA-1", 13},
        {"ABC", 0x8132, "QV TARVO-2.1", 0},
        {"QVR", 0x8132, std::nullopt, 0},
    };
    for (const IdentifyCase& c : cases) {
        DetectedDevice device = deviceWithEdid(edidSpec(c.id, c.product, c.name));
        // Identify returns true exactly when a nonzero model number is set.
        EXPECT_EQ(DeviceIdentify(&device), c.model != 0) << c.id << " " << c.name.value_or("<none>");
        EXPECT_EQ(device.info.model, c.model) << c.id << " " << c.name.value_or("<none>");
    }
    EXPECT_FALSE(DeviceIdentify(nullptr));
}

TEST(DeviceIdentify, UnknownMonitorKeepsItsEdidName)
{
    struct Case {
        std::optional<std::string> edidName;
        std::wstring displayName;
    };
    // An unknown monitor still gets its EDID name, widened byte by byte, or an empty name when the
    // EDID carries none.
    const Case cases[] = {
        {"DELL U2720Q", L"DELL U2720Q"},
        {std::string("Pr\xFC" "fer"), std::wstring(L"Pr") + wchar_t(0xFC) + L"fer"}, // never sign-extended
        {std::nullopt, L""},
    };
    for (const Case& c : cases) {
        DetectedDevice device = deviceWithEdid(edidSpec("DEL", 0x4123, c.edidName));
        EXPECT_FALSE(DeviceIdentify(&device));
        EXPECT_EQ(device.info.model, 0u);
        EXPECT_EQ(device.info.modeCount, 0);
        EXPECT_EQ(device.info.pixelSize, 0.0f);
        EXPECT_EQ(std::wstring(device.info.name), c.displayName);
    }
}

// The expected outcome of identifying one EDID: model number, pixel pitch as decimal text, the
// modes in order and the display name.
struct ModelCase {
    uint32_t model;
    const char* edidId;
    uint16_t product;
    const char* edidName;
    const char* pixelPitch; // decimal, as the maker states it
    std::vector<DeviceMode> modes;
    const wchar_t* displayName;
};

TEST(DeviceSetModelParameters, EveryModel)
{
    const uint8_t all = 0x1C, noDvi = 0x18;
    const ModelCase cases[] = {
        {1, "QVR", 0x8132, "QV TARVO-1", "8.0e-6", {{1920, 1080, 60, all, 0}}, L"QUORVEL Tarvo SLM"},
        {2, "QVR", 0x8132, "QV TARVO-2", "8.0e-6", {{1920, 1080, 60, all, 0}}, L"QUORVEL TARVO-2 SLM"},
        {3, "QVR", 0x8132, "QV TARVO-2.1", "8.0e-6", {{1920, 1080, 60, all, 0}}, L"QUORVEL TARVO-2.1 SLM"},
        {4, "QVR", 0x0001, "QUORVEL MIRK", "6.4e-6", {{1920, 1080, 60, all, 0}}, L"QUORVEL MIRK SLM"},
        {5, "QVR", 0x2763, "MIRK-3", "6.4e-6", {{1920, 1080, 60, all, 0}}, L"QUORVEL MIRK-3 SLM"},
        {6, "QVR", 0x4817, "QUORVEL1080", "8.1e-6", {{1920, 1080, 60, all, 2}, {1920, 1200, 58, all, 0}},
         L"QUORVEL MT-S 1080 SLM"},
        {7, "QVR", 0x3306, "QUORVEL KQ480", "20.0e-6", {{1280, 768, 60, all, 0}}, L"QUORVEL MT-S 720 SLM"},
        {8, "QVR", 0x5580, "RT5580", "36.0e-6", {{1024, 768, 60, all, 0}}, L"QUORVEL RT5580 SLM"},
        {9, "JDC", 0x0001, "JDC_4K_TSW0", "3.74e-6", {{3840, 2160, 30, noDvi, 0}}, L"QUORVEL SOLV SLM"},
        {10, "JDC", 0x0001, "4094x2464x24", "3.74e-6", {{4094, 2464, 24, noDvi, 0}}, L"QUORVEL SOLV SLM"},
        {11, "QVR", 0x9518, "SOLV-2", "3.74e-6",
         {{3840, 2160, 60, noDvi, 2}, {4000, 2464, 60, noDvi, 1}, {4160, 2464, 58, noDvi, 1}},
         L"QUORVEL SOLV-2 SLM"},
        {12, "QVR", 0x7310, "QV KORI", "4.5e-6", {{1920, 1080, 60, all, 0}}, L"QUORVEL KORI SLM"},
        {13, "QVR", 0x1596, "VEXA-2", "8.0e-6", {{1920, 1200, 60, all, 0}}, L"QUORVEL VEXA SLM"},
    };
    for (const ModelCase& c : cases) {
        DetectedDevice device = deviceWithEdid(edidSpec(c.edidId, c.product, c.edidName));
        ASSERT_TRUE(DeviceIdentify(&device)) << c.model;
        EXPECT_EQ(device.info.model, c.model);
        // The text is converted with strtof, so the stored float must equal the nearest float to
        // that decimal exactly.
        EXPECT_EQ(device.info.pixelSize, std::strtof(c.pixelPitch, nullptr)) << c.model;
        EXPECT_EQ(std::wstring(device.info.name), c.displayName);
        ASSERT_EQ(device.info.modeCount, int16_t(c.modes.size())) << c.model;
        // Modes are compared in order. The flags differ by model: 2 on the first SOLV-2 mode and 1
        // on its two custom-timing modes.
        for (size_t i = 0; i < c.modes.size(); ++i) {
            const DeviceMode& got = device.info.modes[i];
            const DeviceMode& want = c.modes[i];
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.height, want.height);
            EXPECT_EQ(got.refreshRate, want.refreshRate);
            EXPECT_EQ(got.adapters, want.adapters) << c.model << " mode " << i;
            EXPECT_EQ(got.flags, want.flags) << c.model << " mode " << i;
        }
    }

    // Model 0, one past the last model (14) and the largest value set nothing, and a null device
    // is ignored.
    for (const uint32_t model : {0u, 14u, 0xFFFFFFFFu}) {
        DetectedDevice device;
        device.info.model = model;
        DeviceSetModelParameters(&device);
        EXPECT_EQ(device.info.modeCount, 0);
        EXPECT_EQ(device.info.pixelSize, 0.0f);
        EXPECT_EQ(device.displayName, L"");
    }
    DeviceSetModelParameters(nullptr);
}

TEST(DeviceModelAcceptsSerial, Rules)
{
    struct Case {
        uint32_t model;
        int32_t serial;
        bool accepted;
    };
    // Models 6, 7, 9, 10 and 13 accept no serial. Models 1, 4, 5 and 11 need their leading digits
    // (8241… for model 1, where 8242… is refused; 93742… for model 11). Models 2 and 3 take the
    // small values shown. Zero and negative serials are refused throughout.
    const Case cases[] = {
        {1, 82410042, true},   {1, 82420042, false},  {2, 123, true},        {3, 1, true},
        {4, 27630001, true},   {4, 27640001, false},  {5, 276330001, true},  {5, 27630001, false},
        {8, 55800000, true},   {11, 937420001, true}, {11, 937430001, false}, {12, 73109999, true},
        {6, 48170000, false},  {7, 33060000, false},  {9, 1, false},         {10, 1, false},
        {13, 15960001, false}, {0, 82410042, false},  {2, 0, false},         {2, -5, false},
        {3, INT32_MIN, false}, {1, -82410042, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceModelAcceptsSerial(c.model, c.serial), c.accepted) << c.model << " " << c.serial;
}

TEST(DeviceGetSerialText, Table)
{
    struct Case {
        uint32_t model;
        uint32_t serial;
        int32_t result;
        const char* text;
    };
    // Worked: model 1 prints 82410042 as its first four and last four digits, "8241-0042". Models
    // 2 and 3 print a fixed prefix and then the last four digits zero-padded, so 123 becomes
    // "…-0123". Model 13 prints a serial that DeviceModelAcceptsSerial refuses.
    const Case cases[] = {
        {1, 82410042, 1, "8241-0042"},
        {2, 123, 1, "9352 8241-0123"},
        {3, 5, 1, "9352-1 8241-0005"},
        {4, 27639999, 1, "2763-9999"},
        {5, 276330001, 1, "2763-3-0001"},
        {8, 55801234, 1, "5580-1234"},
        {11, 937420042, 1, "9374-2 0042"},
        {12, 73100007, 1, "7310-0007"},
        {13, 15960001, 1, "1596-0001"},
        {2, 0xFFFFFFFF, 1, "9352 8241-7295"}, // the remainder of the unsigned serial
        {1, 0, 0, ""},
        {6, 48170001, 0, ""},
        {0, 5, 0, ""},
    };
    for (const Case& c : cases) {
        DeviceInfo info{};
        info.model = c.model;
        info.serial = c.serial;
        char buffer[20];
        // Filling with 'Z' proves that a refusal in this table still writes a terminator at
        // position 0.
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(DeviceGetSerialText(&info, buffer, sizeof buffer), c.result) << c.model;
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(DeviceGetSerialText, RefusesWithoutWriting)
{
    DeviceInfo info{};
    info.model = 1;
    info.serial = 82410042;
    char buffer[32];
    std::memset(buffer, 'Z', sizeof buffer);
    // A size of 19, where 20 suffices for the same serial, or a null info or buffer returns 0
    // without writing anything, unlike the table's refusals.
    EXPECT_EQ(DeviceGetSerialText(&info, buffer, 19), 0);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(DeviceGetSerialText(nullptr, buffer, 32), 0);
    EXPECT_EQ(buffer[0], 'Z');
    EXPECT_EQ(DeviceGetSerialText(&info, nullptr, 32), 0);
}

TEST(DeviceModelGetCustomTiming, OnlyTheSolv2CustomModes)
{
    struct Expected {
        int32_t kind;
        std::vector<uint16_t> fields; // horizontal active, total, front porch, sync, polarity; then vertical
        float refreshRate;
    };
    // Kinds 1 and 2 are the SOLV-2's second and third modes. For example, the horizontal total
    // 4032 is the 4000 active pixels plus 32 of blanking, of which 8 are front porch and 16 are
    // sync.
    const Expected expected[] = {
        {1, {4000, 4032, 8, 16, 1, 2464, 2478, 4, 6, 1}, 60.0f},
        {2, {4160, 4176, 4, 8, 1, 2464, 2477, 4, 5, 1}, 58.0f},
    };
    for (const Expected& e : expected) {
        CustomTiming t{};
        ASSERT_EQ(DeviceModelGetCustomTiming(11, e.kind, &t), 1);
        const std::vector<uint16_t> fields = {t.horizontalActive,      t.horizontalTotal,     t.horizontalFrontPorch,
                                              t.horizontalSyncWidth,   t.horizontalSyncPolarity, t.verticalActive,
                                              t.verticalTotal,         t.verticalFrontPorch,  t.verticalSyncWidth,
                                              t.verticalSyncPolarity};
        EXPECT_EQ(fields, e.fields) << e.kind;
        EXPECT_EQ(t.refreshRate, e.refreshRate);
        EXPECT_EQ(t.interlaced, 0u);
    }

    struct Case {
        uint32_t model;
        int32_t kind;
    };
    // Any other kind, or any model but 11, returns 0 and leaves the struct with its 0x5A fill.
    for (const Case c : {Case{11, 0}, Case{11, 3}, Case{11, -1}, Case{1, 1}, Case{6, 1}}) {
        CustomTiming untouched;
        std::memset(&untouched, 0x5A, sizeof untouched);
        EXPECT_EQ(DeviceModelGetCustomTiming(c.model, c.kind, &untouched), 0) << c.model << " " << c.kind;
        EXPECT_EQ(untouched.horizontalActive, 0x5A5A);
    }
    EXPECT_EQ(DeviceModelGetCustomTiming(11, 1, nullptr), 0);
}

} // namespace
