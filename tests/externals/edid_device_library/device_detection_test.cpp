/*
 * Checks the detection library against a simulated machine with two adapters: a start that
 * finishes at once and lists three monitors, picking a device by a text query, the query log, the
 * info text of listed and unlisted records, index errors, and what a release without shutdown
 * keeps. The DetectedTopology fixture installs the topology, starts detection and requires three
 * records before each test, then releases with shutdown afterwards. The last test makes the same
 * calls on a null handle and on an empty one.
 */
#include "detection_topology.h"
#include "device_detection.h"
#include "sim_machine.h"
#include "test_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

// The topology detected at once with every monitor: the desktop monitor,
// the TARVO-2.1 (serial 123) and the SOLV-2 (serial 937420001).
class DetectedTopology : public SimMachine {
protected:
    // Every test relies on the start having finished when it returns: record 0 is the desktop
    // monitor, 1 the TARVO-2.1 and 2 the SOLV-2.
    void SetUp() override
    {
        SimMachine::SetUp();
        install(twoAdaptersTwoSlms);
        ASSERT_EQ(DeviceDetectionStart(&handle, 0, 1), 1);
        ASSERT_EQ(DeviceDetectionGetDeviceCount(&handle), 3);
    }
    void TearDown() override
    {
        // debug_logging is global and adds lines to the info text, so it is reset here before the
        // next test runs.
        DeviceDetectionRelease(&handle, 1);
        debug_logging = false;
        SimMachine::TearDown();
    }

    std::string infoText(const DeviceInfo* info)
    {
        // Preset so that a call which writes nothing can be seen: the bare-block test expects this
        // text to survive.
        std::string text = "unchanged";
        DeviceGetInfoText(&handle, info, text);
        return text;
    }

    DeviceDetectionHandle handle{};
};

TEST_F(DetectedTopology, AStartAtOnceLeavesTheStateIdle)
{
    EXPECT_EQ(DeviceDetectionGetState(&handle), DetectionStateIdle);
    // A start that completes at once leaves no worker thread behind, and its records are already
    // identified.
    EXPECT_EQ(handle.thread, nullptr);
    EXPECT_EQ(DeviceDetectionGetDevice(&handle, 1)->info.model, uint32_t(DeviceModelTarvo21));
}

TEST_F(DetectedTopology, QueriesPickTheFirstDeviceMeetingEveryCriterion)
{
    struct Case {
        const wchar_t* query;
        int device; // -1: none
    };
    // The cases show the rules. A name matches case-insensitively anywhere in the display name
    // ("quorvel" finds both SLMs, and "" matches the desktop monitor first). Here index skips the
    // desktop monitor, so "name:dell;index:0" fails. A serial is read from its leading digits, and
    // zero or an overflowing value matches nothing. Blanks around keys and values are ignored, a
    // repeated key keeps its last value, and "Name" or any unknown key, like an empty query,
    // selects nothing.
    const Case cases[] = {
        {L"name:tarvo", 1},
        {L"name:TARVO-2.1", 1},
        {L"index:0", 1},
        {L"index:1", 2},
        {L"index:2", -1},
        {L"index:-3", -1},
        {L"serial:123", 1},
        {L"serial:0", -1},
        {L"serial:123abc", 1},
        {L"serial:99999999999", -1},
        {L"name:", 0},
        {L"name:dell", 0},
        {L"name:dell;index:0", -1},
        {L"name:quorvel;index:1", 2},
        {L"name:solv;serial:937420001", 2},
        {L"name:solv;serial:5", -1},
        {L" name : tarvo ;\tindex : 0 ", 1},
        {L"name:tarvo;name:solv", 2},
        {L"Name:tarvo", -1},
        {L"foo:bar", -1},
        {L"", -1},
    };
    for (const Case& c : cases) {
        const DeviceInfo* chosen = DeviceDetectionSelectDevice(&handle, c.query);
        // Selection returns the info block inside the listed record itself, not a copy. The query
        // is narrowed to char only for the failure message.
        EXPECT_EQ(chosen, c.device < 0 ? nullptr : &handle.devices->at(size_t(c.device))->info)
            << std::string(c.query, c.query + std::wcslen(c.query));
    }
    EXPECT_EQ(DeviceDetectionSelectDevice(&handle, nullptr), nullptr);
    EXPECT_EQ(DeviceDetectionSelectDevice(nullptr, L"index:0"), nullptr);
}

TEST_F(DetectedTopology, QueriesAreLogged)
{
    TestLog log("device_query");
    DeviceDetectionSelectDevice(&handle, L"name:TARVO;index:0");
    DeviceDetectionSelectDevice(&handle, L"serial:5");
    DeviceDetectionSelectDevice(&handle, L"foo:bar");
    // The logged name is lowercased, and unset criteria show as <None>, serial 0 and index -1. An
    // unknown key still logs the attempt but no outcome line.
    const std::vector<std::string> expected = {
        "[INF] Try to select device...  name:tarvo  serial:0  index:0",
        "[INF] Device found: \"QUORVEL TARVO-2.1 SLM\".",
        "[INF] Try to select device...  name:<None>  serial:5  index:-1",
        "[INF] No device found matching all critera.",
        "[INF] Try to select device...  name:<None>  serial:0  index:-1",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(DetectedTopology, InfoTextDescribesTheDevice)
{
    // Without debug logging the text stops after the mode lines. Device ID is the model number in
    // hex (3 for TARVO-2.1), and the mode list comes from the model rather than from the screen.
    EXPECT_EQ(infoText(DeviceDetectionGetDeviceInfo(&handle, 1)), "Screen X:   1920\n"
                                                                  "Screen Y:   0\n"
                                                                  "Screen PX:  1920\n"
                                                                  "Screen PY:  1080\n"
                                                                  "Screen RR:  60\n"
                                                                  "Device ID:  0x3\n"
                                                                  "Serial:     123\n"
                                                                  "Pixel Size: 8e-06\n"
                                                                  "Name:       QUORVEL TARVO-2.1 SLM\n"
                                                                  "Flags:      0x9\n"
                                                                  "Mode Count: 1\n"
                                                                  "Mode Curr:  0\n"
                                                                  "Mode 0     : 1920x1080@60Hz  Flags: 0x0  Adapters: 0x1c");

    // With debug logging on, mirror and naming lines follow. The SOLV-2 lists three modes though
    // the machine offers two, because the model's own list, ending in 4160x2464@58, is used. Its
    // mirror is the primary monitor it is cloned onto.
    debug_logging = true;
    EXPECT_EQ(infoText(DeviceDetectionGetDeviceInfo(&handle, 2)),
              "Screen X:   0\n"
              "Screen Y:   0\n"
              "Screen PX:  3840\n"
              "Screen PY:  2160\n"
              "Screen RR:  60\n"
              "Device ID:  0xb\n"
              "Serial:     937420001\n"
              "Pixel Size: 3.74e-06\n"
              "Name:       QUORVEL SOLV-2 SLM\n"
              "Flags:      0x20\n"
              "Mode Count: 3\n"
              "Mode Curr:  0\n"
              "Mode 0     : 3840x2160@60Hz  Flags: 0x2  Adapters: 0x18\n"
              "Mode 1     : 4000x2464@60Hz  Flags: 0x1  Adapters: 0x18\n"
              "Mode 2     : 4160x2464@58Hz  Flags: 0x1  Adapters: 0x18\n"
              "Mirror: DELL U2720Q  Pos: 0x0  Res: 1920x1080@60Hz\n"
              "Dev Name:  DP-2/solv\n"
              "Dev UID:   solv\n"
              "GPU Name:  DP-2\n"
              "GPU UID:   PCI\\VEN_8086&DEV_9BC8&SUBSYS_00000000&REV_00");
}

TEST_F(DetectedTopology, InfoTextOfABareBlockAndOfAMosaicMember)
{
    debug_logging = true;
    // A zeroed block with an empty name belongs to no listed record, so even with debug logging on
    // only the twelve base lines come out.
    DeviceInfo bare{};
    bare.name = L"";
    const std::string twelveLines = "Screen X:   0\nScreen Y:   0\nScreen PX:  0\nScreen PY:  0\nScreen RR:  0\n"
                                    "Device ID:  0x0\nSerial:     0\nPixel Size: 0\nName:       \nFlags:      0x0\n"
                                    "Mode Count: 0\nMode Curr:  0";
    EXPECT_EQ(infoText(&bare), twelveLines) << "not in the list: no names";

    DeviceInfo mosaic = bare;
    mosaic.flags = DeviceFlagMosaic;
    mosaic.rows = 2;
    mosaic.cols = 3;
    const std::string text = infoText(&mosaic);
    // The mosaic flag inserts the row and column lines right after the rate, and it shows as 0x40
    // among the flags.
    EXPECT_NE(text.find("Screen RR:  0\nScreen Rows:2\nScreen Cols:3\nDevice ID:  0x0\n"), std::string::npos);
    EXPECT_NE(text.find("Flags:      0x40\n"), std::string::npos);

    std::string untouched = "unchanged";
    // A null handle or a null info leaves the output string as it was rather than clearing it.
    DeviceGetInfoText(nullptr, &bare, untouched);
    DeviceGetInfoText(&handle, nullptr, untouched);
    EXPECT_EQ(untouched, "unchanged");
}

TEST_F(DetectedTopology, LookupsAndIndexErrors)
{
    const DeviceInfo* info = DeviceDetectionGetDeviceInfo(&handle, 2);
    // FindDevice maps an info pointer back to its record by address, so a block that only looks
    // alike is not found.
    EXPECT_EQ(DeviceDetectionFindDevice(&handle, info), handle.devices->at(2));
    DeviceInfo other{};
    EXPECT_EQ(DeviceDetectionFindDevice(&handle, &other), nullptr);
    EXPECT_EQ(DeviceDetectionFindDevice(&handle, nullptr), nullptr);

    // Both below zero and equal to the count (3) are out of range, and both lookups throw
    // out_of_range instead of returning null.
    for (const int32_t index : {-1, 3}) {
        try {
            DeviceDetectionGetDeviceInfo(&handle, index);
            ADD_FAILURE() << index;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
        }
        EXPECT_THROW(DeviceDetectionGetDevice(&handle, index), std::out_of_range);
    }
}

TEST_F(DetectedTopology, ReleaseWithoutShutdownKeepsTheListForTheNextStart)
{
    // A release with 0 empties the list but keeps the same list object, and the next start fills
    // that object again. With a third argument of 0 that start yields two records. Only the final
    // release with 1 frees the list and clears the pointer.
    DeviceList* list = handle.devices;
    DeviceDetectionRelease(&handle, 0);
    EXPECT_EQ(handle.devices, list);
    EXPECT_EQ(DeviceDetectionGetDeviceCount(&handle), 0);
    ASSERT_EQ(DeviceDetectionStart(&handle, 0, 0), 1);
    EXPECT_EQ(handle.devices, list);
    EXPECT_EQ(DeviceDetectionGetDeviceCount(&handle), 2);
    DeviceDetectionRelease(&handle, 1);
    EXPECT_EQ(handle.devices, nullptr);
    EXPECT_EQ(handle.thread, nullptr);
}

TEST(DeviceDetectionHandle, WithoutHandleOrListEveryAnswerIsNeutral)
{
    // A zero-initialised handle has no list, so it answers like a null one: idle state, zero
    // count, null lookups, and a wait and release that simply return.
    DeviceDetectionHandle empty{};
    EXPECT_EQ(DeviceDetectionStart(nullptr, 0, 0), 0);
    for (DeviceDetectionHandle* h : {static_cast<DeviceDetectionHandle*>(nullptr), &empty}) {
        EXPECT_EQ(DeviceDetectionGetState(h), DetectionStateIdle);
        EXPECT_EQ(DeviceDetectionGetDeviceCount(h), 0);
        EXPECT_EQ(DeviceDetectionGetDeviceInfo(h, 0), nullptr);
        EXPECT_EQ(DeviceDetectionGetDevice(h, 0), nullptr);
        EXPECT_EQ(DeviceDetectionSelectDevice(h, L"index:0"), nullptr);
        DeviceDetectionWait(h);
        DeviceDetectionRelease(h, 1);
    }
}

} // namespace
