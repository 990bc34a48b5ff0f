/*
 * Runs whole detection passes over simulated machines and compares the listed devices, their
 * fields and the detection log with fixed expectations. The DetectionPass fixture installs a
 * textual machine description through SimMachine and starts a pass on one handle. Before each new
 * pass it releases the devices of the earlier one, so a test can run several passes in a row.
 * expectDevices checks every field of each listed device in order, including which list entry its
 * mirror points at. The cases cover which monitors are listed, matching to adapter outputs,
 * desktop positions, mirroring, the effect of each injected fault on its own monitor only, and the
 * serial and current-mode rules.
 */
#include "detection_pass.h"
#include "detection_topology.h"
#include "device_detection.h"
#include "edid_fixtures.h"
#include "sim_machine.h"
#include "test_log.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace edid::platform;

namespace {

// One listed device as expectDevices checks it. It holds the identity and modes from the device's
// info, the adapter output it was matched to (gpuName), that adapter's uid, description and LUID
// halves, and its place and size on the desktop.
struct ExpectedDevice {
    std::wstring name;
    uint32_t model;
    uint32_t serial;
    std::vector<DeviceMode> modes;
    int16_t currentMode;
    std::wstring gpuName;
    std::wstring gpuUid;
    std::wstring gpuDescription;
    uint32_t luidLowPart;
    int32_t luidHighPart;
    int32_t x, y;
    uint16_t width, height, pixelsX, pixelsY;
    float refreshRate;
    uint16_t flags;
    int mirror; // index in the list; -1 for none
};

// Expected adapter uids. desk and tarvo sit on the first adapter, solv on the second.
const std::wstring nvidiaUid = L"PCI\\VEN_10DE&DEV_2504&SUBSYS_87C11043&REV_A1";
const std::wstring intelUid = L"PCI\\VEN_8086&DEV_9BC8&SUBSYS_00000000&REV_00";

// The three monitors of twoAdaptersTwoSlms. desk and solv both stand at 0,0 and name each other as
// mirror: in the includeAll list {desk, tarvo, solv}, desk's index 2 is solv and solv's index 0 is
// desk. tarvo stands alone at 1920,0.
const ExpectedDevice desk{L"DELL U2720Q", 0, 0, {{1920, 1080, 60, 0x1E, 0}}, 0, L"DP-1", nvidiaUid,
                          L"NVIDIA GeForce RTX 3060", 0xC6A1, 2, 0, 0, 1920, 1080, 1920, 1080, 60, 0x20, 2};
const ExpectedDevice tarvo{L"QUORVEL TARVO-2.1 SLM", 3, 123, {{1920, 1080, 60, 0x1C, 0}}, 0, L"HDMI-1", nvidiaUid,
                           L"NVIDIA GeForce RTX 3060", 0xC6A1, 2, 1920, 0, 1920, 1080, 1920, 1080, 60, 0x09, -1};
const ExpectedDevice solv{L"QUORVEL SOLV-2 SLM", 11, 937420001,
                          {{3840, 2160, 60, 0x18, 2}, {4000, 2464, 60, 0x18, 1}, {4160, 2464, 58, 0x18, 1}},
                          0, L"DP-2", intelUid, L"Intel(R) UHD Graphics 630", 2, 0, 0, 0, 3840, 2160, 3840, 2160,
                          60, 0x20, 0};

// Compares the list with the expected entries one by one, in order. A size mismatch stops the
// check, and a mode-count mismatch stops it before the modes are indexed. The mirror is compared
// by address: -1 expects nullptr, any other index expects the info of that entry in the same list.
void expectDevices(const DeviceList& list, std::vector<ExpectedDevice> expected)
{
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const DetectedDevice& d = *list[i];
        const ExpectedDevice& e = expected[i];
        // Labels each failure with the device's name, copied from the wide string char by char for
        // the trace.
        SCOPED_TRACE(std::string(e.name.begin(), e.name.end()));
        EXPECT_EQ(std::wstring(d.info.name), e.name);
        EXPECT_EQ(d.info.model, e.model);
        EXPECT_EQ(d.info.serial, e.serial);
        ASSERT_EQ(d.info.modeCount, int16_t(e.modes.size()));
        for (size_t m = 0; m < e.modes.size(); ++m) {
            EXPECT_EQ(d.info.modes[m].width, e.modes[m].width);
            EXPECT_EQ(d.info.modes[m].height, e.modes[m].height);
            EXPECT_EQ(d.info.modes[m].refreshRate, e.modes[m].refreshRate);
            EXPECT_EQ(d.info.modes[m].adapters, e.modes[m].adapters);
            EXPECT_EQ(d.info.modes[m].flags, e.modes[m].flags);
        }
        EXPECT_EQ(d.info.currentMode, e.currentMode);
        EXPECT_EQ(d.gpuName, e.gpuName);
        EXPECT_EQ(d.gpuUid, e.gpuUid);
        EXPECT_EQ(d.gpuDescription, e.gpuDescription);
        EXPECT_EQ(d.luidLowPart, e.luidLowPart);
        EXPECT_EQ(d.luidHighPart, e.luidHighPart);
        EXPECT_EQ(d.info.x, e.x);
        EXPECT_EQ(d.info.y, e.y);
        EXPECT_EQ(d.info.width, e.width);
        EXPECT_EQ(d.info.height, e.height);
        EXPECT_EQ(d.info.pixelsX, e.pixelsX);
        EXPECT_EQ(d.info.pixelsY, e.pixelsY);
        EXPECT_EQ(d.info.refreshRate, e.refreshRate);
        EXPECT_EQ(d.info.flags, e.flags);
        const DeviceInfo* mirror = d.info.mirror;
        EXPECT_EQ(mirror, e.mirror < 0 ? nullptr : &list[size_t(e.mirror)]->info);
    }
}

class DetectionPass : public SimMachine {
protected:
    // Debug logging is on for every test, and the log-line assertions below are read with it on.
    void SetUp() override
    {
        SimMachine::SetUp();
        debug_logging = true;
    }
    void TearDown() override
    {
        // Releases with 1 before SimMachine tears down, so nothing left by the last pass outlives
        // the simulated machine.
        DeviceDetectionRelease(&handle, 1);
        debug_logging = false;
        SimMachine::TearDown();
    }

    // One pass on the described machine (the devices of an earlier one released).
    const DeviceList& detect(const std::string& description, bool includeAll)
    {
        // Release with 0 first empties the handle's list of an earlier pass.
        // ASecondPassAppendsAndCompletesTheOlderDevicesAgain shows that a start without it appends
        // instead.
        DeviceDetectionRelease(&handle, 0);
        install(description);
        EXPECT_EQ(DeviceDetectionStart(&handle, 0, includeAll), 1);
        // The returned reference is the handle's own list, so it still shows the devices after a
        // later start on the same handle.
        return *handle.devices;
    }

    // The one device of a machine with one monitor, "monitor m adapter=gpu connector=DP " and `rest`.
    const DetectedDevice& onlyDevice(const std::string& rest)
    {
        // A minimal machine: adapter gpu with monitor m on its DP connector. rest gives the
        // monitor's identity and, after a newline, any screen line.
        const DeviceList& list = detect("adapter gpu pci=1:2 desc=G\nmonitor m adapter=gpu connector=DP " + rest, false);
        EXPECT_EQ(list.size(), 1u);
        // at() throws rather than reading an empty list when the EXPECT above has already failed.
        return *list.at(0);
    }

    // Captures the library log, so log.lines() returns everything logged during the test.
    TestLog log{"detection_pass"};
    // Starts zeroed. The first release in detect runs on it before any pass.
    DeviceDetectionHandle handle{};
};

TEST_F(DetectionPass, FindsTheMakersDevicesOfTheTopology)
{
    const DeviceList& list = detect(twoAdaptersTwoSlms, false);
    ExpectedDevice lonelySolv = solv;
    lonelySolv.mirror = -1; // the monitor it clones is not listed
    expectDevices(list, {tarvo, lonelySolv});
    // devUid is the monitor's name in the description. devName joins its adapter output and that
    // name.
    EXPECT_EQ(list[0]->devUid, L"slm");
    EXPECT_EQ(list[0]->devName, L"HDMI-1/slm");
    EXPECT_EQ(list[0]->attachedToDesktop, 1);
    EXPECT_EQ(list[0]->nvidiaDisplayId, 0x1001u);
    EXPECT_EQ(list[1]->nvidiaDisplayId, 0u);
    for (const DetectedDevice* device : list)
        EXPECT_EQ(device->handle, nullptr) << "the back-reference ends with the pass";

    std::vector<std::string> lines = log.lines();
    // Lines logged before the pass starts are dropped, so only the pass itself is compared.
    lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "[INF] Starting device detection..."));
    // The pass logs in stages: each device found with its registry path and whether it is the
    // maker's, then matching to outputs, then mirroring. The ordinary desk monitor is only noted
    // as ignored because includeAll is false.
    const std::vector<std::string> expectedLines = {
        "[INF] Starting device detection...",
        "[INF] Found device: 0x1",
        "[INF] Registry path: simulated/gpu0/DP-1/desk",
        "[INF] Ignoring non-QUORVEL device.",
        "[INF] Found device: 0x2",
        "[INF] Registry path: simulated/gpu0/HDMI-1/slm",
        "[INF] Found QUORVEL SLM device: MONITOR\\QVR8132\\slm",
        "[INF] Found device: 0x3",
        "[INF] Registry path: simulated/igpu/DP-2/solv",
        "[INF] Found QUORVEL SLM device: MONITOR\\QVR9518\\solv",
        "[INF] Matching graphics cards...",
        "[INF] Matched device MONITOR\\QVR8132\\slm to GPU NVIDIA GeForce RTX 3060 (HDMI-1)",
        "[INF] Matched device MONITOR\\QVR9518\\solv to GPU Intel(R) UHD Graphics 630 (DP-2)",
        "[INF] Finding mirroring devices...",
        "[INF] Finished device detection...",
    };
    EXPECT_EQ(lines, expectedLines);
}

TEST_F(DetectionPass, IncludeAllListsOrdinaryMonitorsWithTheirDesktopMode)
{
    // With includeAll, the ordinary desk monitor is listed too, first in detection order. Because
    // all three devices are listed, desk and solv, both at 0,0, now mirror each other.
    const DeviceList& list = detect(twoAdaptersTwoSlms, true);
    expectDevices(list, {desk, tarvo, solv});
    const std::vector<std::string> lines = log.lines();
    // The name-change line is logged even when the old and new names are the same.
    for (const char* line : {"[INF] Found non-QUORVEL device: MONITOR\\DEL4123\\desk", "[INF] Setting up device object DP-1",
                             "[INF] Changing device name from DELL U2720Q to DELL U2720Q"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // The two mirroring lines must follow one another directly, device 0 before device 2.
    const auto mirroring = std::find(lines.begin(), lines.end(), "[INF] Device 0 mirroring 2");
    ASSERT_NE(mirroring, lines.end());
    EXPECT_EQ(*(mirroring + 1), "[INF] Device 2 mirroring 0");
}

TEST_F(DetectionPass, OnlyDevicesOnTheDesktopMirrorOneAnother)
{
    // Three at one place each point at the last other; two SLMs off the
    // desktop have position 0,0 but mirror nothing.
    const DeviceList& list = detect(R"(
adapter gpu pci=10DE:2504 desc="GPU"
monitor a adapter=gpu connector=DP   id=QVR product=0x8132 name="QV TARVO-2.1"
monitor b adapter=gpu connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1"
monitor c adapter=gpu connector=DVI  id=QVR product=0x8132 name="QV TARVO-2.1"
monitor d adapter=gpu connector=VGA  id=QVR product=0x8132 name="QV TARVO-2.1"
monitor e adapter=gpu connector=DP   id=QVR product=0x8132 name="QV TARVO-2.1"
screen a 1920x1080@60 at 0,0
screen b 1920x1080@60 at 0,0
screen c 1920x1080@60 at 0,0
)",
                                    false);
    ASSERT_EQ(list.size(), 5u);
    const DeviceInfo* mirrors[] = {list[0]->info.mirror, list[1]->info.mirror, list[2]->info.mirror,
                                   list[3]->info.mirror, list[4]->info.mirror};
    // For a, the others at 0,0 are b and c, so c is chosen. For c, the others are a and b, so b is
    // chosen.
    EXPECT_EQ(mirrors[0], &list[2]->info);
    EXPECT_EQ(mirrors[1], &list[2]->info);
    EXPECT_EQ(mirrors[2], &list[1]->info);
    EXPECT_EQ(mirrors[3], nullptr);
    EXPECT_EQ(mirrors[4], nullptr);
    // d on VGA has no screen line. It therefore keeps position 0,0 and width 0, yet it still has
    // an output name.
    EXPECT_EQ(list[3]->info.x, 0);
    EXPECT_EQ(list[3]->info.width, 0);
    EXPECT_EQ(list[3]->gpuName, L"VGA-1") << "matched, only off the desktop";
}

// Upper-case hex text, two digits per byte with the high nibble first, for the edid= field of a
// description. For example, {0x0A, 0xF3} gives "0AF3".
std::string hexOf(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The tarvo identity's built EDID block, cut or padded with 0x5A bytes to the given size. 384
// bytes is three 128-byte blocks' worth, and 200 ends partway into a second block.
std::vector<uint8_t> tarvoEdid(size_t size)
{
    const auto block = EdidBuildBlock(edidSpec("QVR", 0x8132, "QV TARVO-2.1"));
    std::vector<uint8_t> bytes(block.begin(), block.end());
    bytes.resize(size, 0x5A);
    return bytes;
}

TEST_F(DetectionPass, FailuresAffectOneMonitor)
{
    // The desk monitor is present unharmed in every case. Each case appends a second monitor, slm,
    // carrying one fault, and checks what becomes of slm alone.
    const std::string machine = R"(
adapter gpu pci=10DE:2504 luid=7 desc="GPU"
monitor desk adapter=gpu connector=DP id=QVR product=0x8132 name="QV TARVO-2.1"
screen desk 1920x1080@60 at 0,0
)";
    const std::string slm = "monitor slm adapter=gpu connector=HDMI ";
    const std::string generated = slm + "id=QVR product=0x8132 name=\"QV TARVO-2.1\"\n";
    const std::string screen = "screen slm 1920x1080@60 at 1920,0\n";
    const std::string onDesktop = generated + screen;
    // An slm whose EDID is given as raw hex instead of being generated from id, product and name.
    // It still stands on the desktop at 1920,0.
    const auto withEdid = [&](const std::vector<uint8_t>& bytes) { return slm + "edid=" + hexOf(bytes) + "\n" + screen; };

    // skipped means slm is not listed. unmatched means it is listed without an output.
    // matchedOffDesktop means it has an output but no screen. matched means it has both.
    enum Outcome { skipped, unmatched, matchedOffDesktop, matched };
    struct Case {
        std::string what;
        std::string description;
        Outcome outcome;
        std::string logLine;
    };
    std::vector<uint8_t> badChecksum = tarvoEdid(128);
    // Flips the low bit of byte 127, the checksum byte of an EDID block, so the 128 bytes no
    // longer sum to zero modulo 256.
    badChecksum[127] ^= 1;
    const Case cases[] = {
        {"record cannot be opened", onDesktop + "fault registry slm", skipped, "[ERR] Failed to access registry."},
        {"path cannot be read", onDesktop + "fault path slm", skipped, "[ERR] Failed to get registry path."},
        {"EDID cannot be read", onDesktop + "fault edid slm", skipped, "[ERR] Failed to access EDID."},
        {"EDID of a partial block", withEdid(tarvoEdid(200)), skipped, "[ERR] Failed to access EDID."},
        {"EDID with a bad checksum", withEdid(badChecksum), skipped, "[ERR] Failed due to invalid EDID."},
        {"not the maker's", slm + "id=DEL product=1", skipped, "[INF] Ignoring non-QUORVEL device."},
        {"record without folder", onDesktop + "fault parent slm", unmatched,
         "[ERR] Failed to access registry parent: slm"},
        {"key cannot be read", onDesktop + "fault driver slm", unmatched, "[ERR] Failed to access registry driver."},
        {"no output lists it", onDesktop + "fault unlisted slm", unmatched,
         "[ERR] Failed to match device MONITOR\\QVR8132\\slm"},
        {"off the desktop", generated, matchedOffDesktop, "[WRN] Could not find monitor data for HDMI-1"},
        {"base block with extensions", withEdid(tarvoEdid(384)), matched,
         "[INF] Found QUORVEL SLM device: MONITOR\\QVR8132\\slm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = log.lines();
        const DeviceList& list = detect(machine + c.description, false);
        const std::vector<std::string> lines = log.lines();
        // Only lines logged during this pass are searched, from the count taken before it, so a
        // line left by an earlier case cannot satisfy the check.
        EXPECT_NE(std::find(lines.begin() + long(before.size()), lines.end(), c.logLine), lines.end());
        ASSERT_EQ(list.size(), c.outcome == skipped ? 1u : 2u);
        EXPECT_EQ(list[0]->gpuName, L"DP-1") << "the other monitor is whole";
        EXPECT_EQ(list[0]->luidLowPart, 7u);
        if (c.outcome != skipped) {
            const DetectedDevice& d = *list[1];
            EXPECT_EQ(d.info.model, uint32_t(DeviceModelTarvo21));
            EXPECT_EQ(d.gpuName, c.outcome == unmatched ? L"" : L"HDMI-1");
            // Only the matched case has LUID 7 and x 1920. An output without a screen gives
            // neither value, and no output gives no gpuName.
            EXPECT_EQ(d.luidLowPart, c.outcome == matched ? 7u : 0u) << "from an active path only";
            EXPECT_EQ(d.info.x, c.outcome == matched ? 1920 : 0);
            // slm at 1920,0 and desk at 0,0 never share a place, so no case sets a mirror.
            EXPECT_EQ(d.info.mirror, nullptr);
        }
    }
}

TEST_F(DetectionPass, WithoutInstanceKeyOrDriverTheDeviceStaysListedButUnmatched)
{
    // The desk at 0,0 would mirror the SLM, which also stands at 0,0, were the SLM matched.
    const std::string machine = R"(
adapter gpu pci=10DE:2504 luid=7 desc="GPU"
monitor desk adapter=gpu connector=DP id=QVR product=0x8132 name="QV TARVO-2.1"
screen desk 1920x1080@60 at 0,0
monitor slm adapter=gpu connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen slm 1920x1080@60 at 0,0
)";
    struct Case {
        const char* fault;
        const char* logLine;
    };
    const Case cases[] = {
        {"fault parent slm", "[ERR] Failed to access registry parent: slm"},
        {"fault driver slm", "[ERR] Failed to access registry driver."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Counts the lines already logged, so the erase below keeps only this pass's lines.
        const size_t before = log.lines().size();
        const DeviceList& list = detect(machine + c.fault + "\n", false);
        std::vector<std::string> lines = log.lines();
        lines.erase(lines.begin(), lines.begin() + long(before));
        ASSERT_EQ(list.size(), 2u);
        const DetectedDevice& slm = *list[1];
        EXPECT_EQ(slm.info.model, uint32_t(DeviceModelTarvo21));
        EXPECT_EQ(std::wstring(slm.info.name), L"QUORVEL TARVO-2.1 SLM");
        // Model, name, modes and serial are filled in despite the fault. Only the fields that come
        // from the output and the screen stay empty or at -1.
        EXPECT_GT(slm.info.modeCount, 0);
        EXPECT_EQ(slm.info.serial, 123u) << "completed like every listed device";
        EXPECT_EQ(slm.devUid, L"slm");
        EXPECT_EQ(slm.gpuName, L"") << "no match entry, so no output although one lists it";
        EXPECT_EQ(slm.devName, L"");
        EXPECT_EQ(slm.luidLowPart, 0u);
        EXPECT_EQ(slm.info.width, 0);
        EXPECT_EQ(slm.info.currentMode, -1);
        EXPECT_EQ(slm.info.mirror, nullptr);
        EXPECT_EQ(list[0]->info.mirror, nullptr) << "an unmatched device is nobody's mirror";
        EXPECT_EQ(list[0]->gpuName, L"DP-1");
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.logLine), lines.end());
        // Matching lines carry the monitor id, as the first test's log shows. Here no line of the
        // pass may contain it.
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("MONITOR\\QVR8132\\slm"), std::string::npos) << "no match was tried: " << line;
        }
    }
}

TEST_F(DetectionPass, UnreadableModeAndPathsLeaveTheirFieldsEmpty)
{
    // The current-mode fault touches only slm. The paths fault applies to the whole machine.
    const DeviceList& list = detect(std::string(twoAdaptersTwoSlms) + "fault current-mode slm\nfault paths\n", false);
    ASSERT_EQ(list.size(), 2u);
    const DeviceInfo& slm = list[0]->info;
    // Position and width still come from the screen line. Rate, pixel size and current mode stay 0
    // or -1. Losing the paths clears both devices' LUIDs but not solv's current mode.
    EXPECT_EQ(slm.x, 1920) << "the screen is known";
    EXPECT_EQ(slm.width, 1920);
    EXPECT_EQ(slm.refreshRate, 0.0f);
    EXPECT_EQ(slm.pixelsX, 0);
    EXPECT_EQ(slm.currentMode, -1);
    EXPECT_EQ(list[0]->luidLowPart, 0u);
    EXPECT_EQ(list[1]->luidLowPart, 0u);
    EXPECT_EQ(list[1]->info.currentMode, 0);
}

TEST_F(DetectionPass, CurrentModeNeedsTheRoundedRate)
{
    struct Case {
        const char* screen;
        int16_t currentMode;
    };
    // A screen selects a mode only when its size matches and its rate rounds to the mode's 60.
    // 59.94 rounds to 60 and selects index 0. 59 does not round to 60, and 1920x1200 matches no
    // mode at 60.
    const Case cases[] = {
        {"1920x1080@60", 0},
        {"1920x1080@59.94", 0},
        {"1920x1080@59", -1},
        {"1920x1200@60", -1},
    };
    for (const Case& c : cases) {
        const DetectedDevice& device =
            onlyDevice(std::string("id=QVR product=0x8132 name=\"QV TARVO-2.1\"\nscreen m ") + c.screen + " at 0,0\n");
        EXPECT_EQ(device.info.currentMode, c.currentMode) << c.screen;
    }
}

TEST_F(DetectionPass, SerialsFollowTheModelsRules)
{
    struct Case {
        const char* monitor;
        uint32_t serial;
    };
    // Per model, as the cases pin them: for TARVO-1, 82410042 is kept and 82420042 becomes 0. For
    // TARVO-2, 123 is kept while 0 and 0x80000001 become 0. The 0x1596 product gives 0 for
    // 15960001.
    const Case cases[] = {
        {"id=QVR product=0x8132 name=\"QV TARVO-1\" serial=82410042", 82410042},
        {"id=QVR product=0x8132 name=\"QV TARVO-1\" serial=82420042", 0},
        {"id=QVR product=0x8132 name=\"QV TARVO-2\" serial=123", 123},
        {"id=QVR product=0x8132 name=\"QV TARVO-2\" serial=0", 0},
        {"id=QVR product=0x8132 name=\"QV TARVO-2\" serial=0x80000001", 0},
        {"id=QVR product=0x1596 name=\"VEXA-1\" serial=15960001", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onlyDevice(c.monitor).info.serial, c.serial) << c.monitor;
}

TEST_F(DetectionPass, ASecondPassAppendsAndCompletesTheOlderDevicesAgain)
{
    const DeviceList& list = detect(twoAdaptersTwoSlms, false);
    // The list holds pointers, so a device's info can be changed through the const list. The 5 set
    // here must be replaced by the second pass.
    list[0]->info.currentMode = 5;
    // A start without a release appends the second pass's two devices after the first two and
    // completes the older entries again.
    EXPECT_EQ(DeviceDetectionStart(&handle, 0, 0), 1);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->info.currentMode, 0) << "recomputed";
    EXPECT_EQ(std::wstring(list[2]->info.name), L"QUORVEL TARVO-2.1 SLM");
    EXPECT_EQ(list[3]->info.serial, 937420001u);
}

TEST_F(DetectionPass, NoMonitorsOfTheMakerLeaveTheListEmpty)
{
    EXPECT_TRUE(detect("adapter gpu pci=1:2 desc=G\nmonitor m adapter=gpu connector=DP id=DEL product=1\n", false).empty());
    DeviceDetectionHandle noList{};
    // Run on a handle without a list and Scan on null both return false.
    EXPECT_FALSE(DeviceDetectionRun(&noList, true));
    EXPECT_FALSE(DeviceDetectionScan(nullptr, true));
}

TEST(DetectionPassIds, MonitorIdOfTheEdid)
{
    // QVR and product 0x8132 with instance slm give MONITOR\QVR8132\slm: the maker id, then the
    // product in upper-case hex, then the instance.
    const std::vector<uint8_t> edid = tarvoEdid(128);
    EXPECT_EQ(DeviceBuildMonitorId(edid.data(), L"slm"), L"MONITOR\\QVR8132\\slm");
}

} // namespace
