/*
 * Tests the NVIDIA side of device control against simulated machines. Each test installs or
 * detects a description text built from the shared monitor list, then calls the NVIDIA entry
 * points on detected devices. It checks their results and the driver calls the fixture records.
 * Fault lines in the text make single driver calls fail, and a fake clock records sleeps. Display
 * ids 0x1000 and 0x1001 appear in the recorded calls in decimal, as 4096 and 4097.
 */
#include "display_mode_control.h"
#include "nvidia_control.h"
#include "vendor_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace edid::platform;

namespace {

// A SOLV-2 (display id 0x1000) and a TARVO-2.1 in limited range (0x1001) on
// an NVIDIA card, and an ordinary monitor on an adapter without a driver.
const std::string monitors = R"(
adapter gpu  pci=10DE:2504 desc="GPU"
adapter other pci=1234:5678 desc="Other"
monitor solv  adapter=gpu   connector=DP   id=QVR product=0x9518 name="QV SOLV-2"
monitor slm   adapter=gpu   connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1"
monitor plain adapter=other connector=DVI  id=ABC product=1
screen  solv  3840x2160@60 at 0,0
screen  slm   1920x1080@60 at 3840,0
screen  plain 1024x768@60 at -1024,0
modes   solv  3840x2160@60
)";
// Only the gpu adapter gets an NVIDIA driver, and slm is marked limited range. The color-format
// checks therefore have one display in each range, and plain stays without a driver.
const std::string nvidiaMachine = monitors + "driver gpu nvidia\nnvidia slm range=limited\n";

using NvidiaControl = VendorMachine;

TEST_F(NvidiaControl, AfterAFailedStartTheDriverIsNeverAskedAgain)
{
    // Runs once with a driver whose start fails and once with no driver line at all; both cases
    // must end the same way.
    for (const std::string& machine : {nvidiaMachine + "fault nvidia-initialize\n", monitors}) {
        SCOPED_TRACE(machine);
        install(machine);
        calls();
        // Detection still succeeds and finds devices when the NVIDIA start fails.
        ASSERT_EQ(DeviceDetectionStart(&handle, 0, 1), 1);
        // Even with no driver line the pass asks the driver once. A list holding only that call
        // shows that nothing else is tried after the failure.
        EXPECT_EQ(calls("nv"), std::vector<std::string>{"nvInitialize"}) << "the pass's first NVIDIA query";

        DetectedDevice& solv = device(0);
        // Each NVIDIA entry point below must give its empty result (0, false or an unset display
        // id) without calling the driver again, as the empty record checked afterwards confirms.
        EXPECT_EQ(DeviceColorFormatNvidia(&solv, true), 0);
        EXPECT_EQ(DeviceColorFormatNvidia(&solv, false), 0);
        EXPECT_FALSE(DeviceSetCustomResolutionNvidia(&solv, 1, ModeSetHowSet));
        EXPECT_FALSE(NvidiaHasQuadroGpu());
        EXPECT_FALSE(NvidiaDriverAvailable());
        DeviceQueryNvidiaMosaic(&solv);
        EXPECT_EQ(solv.nvidiaDisplayId, 0u);
        EXPECT_TRUE(calls("nv").empty());
        // Pairs with the start above before the next machine is installed.
        DeviceDetectionRelease(&handle, 0);
    }
}

TEST_F(NvidiaControl, ColorFormatsAreQueriedAndSet)
{
    detect(nvidiaMachine);
    DetectedDevice& solv = device(0);
    DetectedDevice& slm = device(1);
    DetectedDevice& plain = device(2);
    // Detection already flags slm's limited range as a wrong color format before any call here.
    EXPECT_EQ(slm.info.flags & DeviceFlagColorFormatWrong, DeviceFlagColorFormatWrong) << "found by the pass";
    // Passing true only reads the format: the full-range solv gives 2, the limited-range slm 1.
    EXPECT_EQ(DeviceColorFormatNvidia(&solv, true), 2);
    EXPECT_EQ(DeviceColorFormatNvidia(&slm, true), 1);
    EXPECT_EQ(calls("nvInitialize").size(), 2u) << "started again at every use";
    // Passing false sets slm's format. The single recorded set names slm's display id 0x1001 as
    // 4097, and a later read gives 2, like solv.
    EXPECT_EQ(DeviceColorFormatNvidia(&slm, false), 2);
    EXPECT_EQ(calls("nvColorControl"), std::vector<std::string>{"nvColorControl 4097 set"});
    EXPECT_EQ(DeviceColorFormatNvidia(&slm, true), 2);
    // A device on an adapter without a driver gives 0, and so does a null device.
    EXPECT_EQ(DeviceColorFormatNvidia(&plain, true), 0);
    EXPECT_EQ(DeviceColorFormatNvidia(nullptr, true), 0);

    // With the color call faulted, both reading and setting give 0.
    detect(nvidiaMachine + "fault nvidia-color\n");
    EXPECT_EQ(DeviceColorFormatNvidia(&device(1), true), 0);
    EXPECT_EQ(DeviceColorFormatNvidia(&device(1), false), 0);
}

TEST_F(NvidiaControl, CustomDisplaysAreBuiltFromTheModelsTimings)
{
    detect(nvidiaMachine);
    DetectedDevice& solv = device(0);
    struct Case {
        int32_t index;
        uint32_t width;
        uint16_t hFrontPorch, hSync, hTotal, vFrontPorch, vSync, vTotal, refreshRate;
        uint32_t pixelClock;
        const char* name;
    };
    // Indexes 1 and 2 pick the SOLV model's two custom timings. The expected pixel clock is
    // horizontal total × vertical total × rate / 10000, rounded: 4032 × 2478 × 60 / 10000 ≈ 59948
    // and 4176 × 2477 × 58 / 10000 ≈ 59995.
    const Case cases[] = {
        {1, 4000, 8, 16, 4032, 4, 6, 2478, 60, 59948, "QUORVEL 4000x2464x60"},
        {2, 4160, 4, 8, 4176, 4, 5, 2477, 58, 59995, "QUORVEL 4160x2464x58"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DeviceSetCustomResolutionNvidia(&solv, c.index, ModeSetHowTest)) << "none exists yet";
        calls();
        ASSERT_TRUE(DeviceSetCustomResolutionNvidia(&solv, c.index, ModeSetHowSet));
        const std::vector<std::string> nvidiaCalls = calls("nv");
        // A set enumerates the display's custom entries, tries the new one and saves it last;
        // other NVIDIA calls may come before these three.
        ASSERT_GE(nvidiaCalls.size(), 3u);
        EXPECT_EQ(nvidiaCalls[nvidiaCalls.size() - 3].rfind("nvEnumCustomDisplay 4096 ", 0), 0u);
        EXPECT_EQ(nvidiaCalls[nvidiaCalls.size() - 2], "nvTryCustomDisplay 4096");
        EXPECT_EQ(nvidiaCalls.back(), "nvSaveCustomDisplay 4096");
        ASSERT_FALSE(drivers->triedCustomDisplays().empty());
        // The display tried last is solv's, id 0x1000, with depth 32, color format 21, a zero
        // source partition and unit ratios; only the width and the timing differ between cases.
        const auto [displayId, d] = drivers->triedCustomDisplays().back();
        EXPECT_EQ(displayId, 0x1000u);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, 2464u);
        EXPECT_EQ(d.depth, 32u);
        EXPECT_EQ(d.colorFormat, 21u);
        EXPECT_EQ(d.sourcePartition, (std::array<float, 4>{0, 0, 0, 0}));
        EXPECT_EQ(d.xRatio, 1.0f);
        EXPECT_EQ(d.yRatio, 1.0f);
        const NvTiming& t = d.timing;
        EXPECT_EQ(t.horizontalVisible, c.width);
        EXPECT_EQ(t.horizontalBorder, 0);
        EXPECT_EQ(t.horizontalFrontPorch, c.hFrontPorch);
        EXPECT_EQ(t.horizontalSyncWidth, c.hSync);
        EXPECT_EQ(t.horizontalTotal, c.hTotal);
        EXPECT_EQ(t.horizontalSyncPolarity, 0) << "positive";
        EXPECT_EQ(t.verticalVisible, 2464);
        EXPECT_EQ(t.verticalFrontPorch, c.vFrontPorch);
        EXPECT_EQ(t.verticalSyncWidth, c.vSync);
        EXPECT_EQ(t.verticalTotal, c.vTotal);
        EXPECT_EQ(t.verticalSyncPolarity, 0);
        EXPECT_EQ(t.interlaced, 0);
        EXPECT_EQ(t.pixelClock, c.pixelClock);
        EXPECT_EQ(t.refreshRate, c.refreshRate);
        EXPECT_EQ(t.refreshRateTimes1000, c.refreshRate * 1000u);
        EXPECT_EQ(t.pixelRepetition, 1);
        EXPECT_EQ(t.flag, 0);
        EXPECT_EQ(t.aspect, 0u);
        EXPECT_EQ(t.status, 0u);
        EXPECT_STREQ(t.name.data(), c.name);
        EXPECT_FALSE(d.hardwareModeSetOnly);
        // After the save a test finds the entry, where before the set it did not.
        EXPECT_TRUE(DeviceSetCustomResolutionNvidia(&solv, c.index, ModeSetHowTest)) << "saved";
    }
    // Indexes outside 1 to 2 fail, and so does a model with no custom timings.
    EXPECT_FALSE(DeviceSetCustomResolutionNvidia(&solv, 0, ModeSetHowSet)) << "no custom timing";
    EXPECT_FALSE(DeviceSetCustomResolutionNvidia(&solv, 3, ModeSetHowSet));
    EXPECT_FALSE(DeviceSetCustomResolutionNvidia(&solv, -1, ModeSetHowSet));
    EXPECT_FALSE(DeviceSetCustomResolutionNvidia(&device(1), 1, ModeSetHowSet)) << "a model without one";
}

TEST_F(NvidiaControl, AnExistingCustomDisplayIsTriedAfterTheModeIsAppliedAgain)
{
    // The custom line makes the 4160x2464@58 entry exist before any call.
    detect(nvidiaMachine + "custom solv 4160x2464@58\n");
    EXPECT_TRUE(DeviceSetCustomResolutionNvidia(&device(0), 2, ModeSetHowTest));
    EXPECT_TRUE(calls("nvTry").empty()) << "a test changes nothing";
    // SetOrCustom reads the current mode, applies that same mode again and only then tries the
    // custom display; no save is made.
    EXPECT_TRUE(DeviceSetCustomResolutionNvidia(&device(0), 2, ModeSetHowSetOrCustom));
    const std::vector<std::string> expected = {"currentMode DP-1", "setMode DP-1 3840x2160@60",
                                               "nvTryCustomDisplay 4096"};
    std::vector<std::string> seen;
    // Keeps only mode and custom-display calls, so other recorded calls don't disturb the order
    // check.
    for (const std::string& call : calls()) {
        if (call.rfind("nvTry", 0) == 0 || call.rfind("nvSave", 0) == 0 || call.rfind("currentMode", 0) == 0 ||
            call.rfind("setMode", 0) == 0)
            seen.push_back(call);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(drivers->triedCustomDisplays().back().second.width, 4160u);
}

TEST_F(NvidiaControl, SavingIsTriedFiveTimesTwoSecondsApart)
{
    struct Case {
        const char* fault;
        bool result;
        size_t tries, saves, sleeps;
    };
    // times=2 fails the first two saves, so the third attempt succeeds after two 2000 ms sleeps.
    // An unlimited save fault uses all five attempts with four sleeps between them. A failing try
    // ends the set at once, before any save or sleep.
    const Case cases[] = {
        {"fault nvidia-save times=2", true, 3, 3, 2},
        {"fault nvidia-save", false, 5, 5, 4},
        {"fault nvidia-try", false, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh fake clock for each case keeps sleeps from the previous case out of the count.
        clock = std::make_shared<FakeClock>();
        setActiveClock(clock);
        detect(nvidiaMachine + c.fault + "\n");
        EXPECT_EQ(DeviceSetCustomResolutionNvidia(&device(0), 1, ModeSetHowSet), c.result);
        const std::vector<std::string> nvidiaCalls = calls("nv");
        // Each attempt pairs one try with one save, so the counts are equal unless the try itself
        // fails.
        EXPECT_EQ(size_t(std::count(nvidiaCalls.begin(), nvidiaCalls.end(), "nvTryCustomDisplay 4096")), c.tries);
        EXPECT_EQ(size_t(std::count(nvidiaCalls.begin(), nvidiaCalls.end(), "nvSaveCustomDisplay 4096")), c.saves);
        EXPECT_EQ(clock->sleeps(), std::vector<std::chrono::milliseconds>(c.sleeps, std::chrono::milliseconds(2000)));
    }
}

TEST_F(NvidiaControl, MosaicRowsAndColumnsAreTheDistinctEdges)
{
    // Builds seventeen 1×1 viewports 100 pixels apart in one row; the column count is expected to
    // stop at 16.
    std::string seventeenColumns;
    for (int i = 0; i < 17; ++i)
        seventeenColumns += " " + std::to_string(i * 100) + ",0,1,1";
    struct Case {
        std::string viewports;
        int8_t rows, cols;
    };
    // The 2×2 quadrants give two rows and two columns, and three lefts in one row give three
    // columns.
    const Case cases[] = {
        {"0,0,1919,1079 1920,0,3839,1079 0,1080,1919,2159 1920,1080,3839,2159", 2, 2},
        {"0,0,1919,1079", 1, 1},
        {"0,0,1,1 100,0,1,1 200,0,1,1", 1, 3},
        {"0,0,1,1 0,0,0,0 5,5,6,6", 1, 1},
        {seventeenColumns, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewports);
        detect(nvidiaMachine + "mosaic slm " + c.viewports + "\n");
        const DeviceInfo& info = device(1).info;
        EXPECT_EQ(info.flags & DeviceFlagMosaic, DeviceFlagMosaic);
        EXPECT_EQ(info.rows, c.rows);
        EXPECT_EQ(info.cols, c.cols);
        // Only slm gets the Mosaic flag and keeps its display id 0x1001, while solv keeps its mode
        // and no Mosaic flag.
        EXPECT_EQ(info.currentMode, -1) << "a Mosaic member";
        EXPECT_EQ(device(1).nvidiaDisplayId, 0x1001u);
        EXPECT_EQ(device(0).info.flags & DeviceFlagMosaic, 0);
        EXPECT_EQ(device(0).info.currentMode, 0) << "the devices after it are completed as usual";
    }
}

TEST_F(NvidiaControl, ConnectorTypesGiveTheConnectionClass)
{
    struct Case {
        const char* connector;
        uint16_t flags;
    };
    // Each NVIDIA connector name maps to its connection-class bits, and the unrecognized type 6
    // leaves none. WMI is given no technology, so NVIDIA's type is the one in play.
    const Case cases[] = {{"VGA", 0x02}, {"DVI", 0x04}, {"HDMI", 0x08}, {"DP", 0x20}, {"6", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connector);
        detect(nvidiaMachine + "nvidia solv connector=" + c.connector + "\nwmi solv technology=none\n");
        EXPECT_EQ(device(0).info.flags & DeviceFlagConnectionClass, c.flags);
    }

    DetectedDevice& slm = device(1);
    // A class set before the query stays, and the query then skips asking for connected display
    // ids.
    slm.info.flags = DeviceFlagVga;
    calls();
    DeviceQueryNvidiaMosaic(&slm);
    EXPECT_EQ(slm.info.flags, DeviceFlagVga) << "a class found before is kept";
    EXPECT_TRUE(calls("nvConnectedDisplayIds").empty());
}

TEST_F(NvidiaControl, AvailabilityAndQuadroStatus)
{
    detect(nvidiaMachine);
    // A driver line makes NVIDIA available, but Quadro status needs the quadro word on that line.
    EXPECT_TRUE(NvidiaDriverAvailable());
    EXPECT_FALSE(NvidiaHasQuadroGpu());
    detect(monitors + "driver gpu nvidia quadro\n");
    EXPECT_TRUE(NvidiaHasQuadroGpu());
}

} // namespace
