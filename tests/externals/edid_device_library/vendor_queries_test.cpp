/*
 * Tests the vendor queries for AMD's ADL, Intel, WMI connection data, and the dispatchers that try
 * the vendors in turn. Each case runs on a simulated machine whose driver, amd, intel, wmi and
 * fault statements decide which vendor libraries exist and what they answer. Most cases detect the
 * monitors first and then clear the call log, so the calls they compare are those of the query
 * under test alone.
 */
#include "amd_display.h"
#include "intel_display.h"
#include "vendor_fixture.h"
#include "vendor_queries.h"

#include <gtest/gtest.h>

using namespace edid::platform;

namespace {

using VendorQueries = VendorMachine;

// ---- AMD

const std::string amdMachine = R"(
adapter amd pci=1002:73BF desc="AMD Radeon"
monitor slm  adapter=amd connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1"
monitor desk adapter=amd connector=DP   id=DEL product=1 name="DESK"
screen  slm  1920x1080@60 at 0,0
screen  desk 1920x1080@60 at 1920,0
)";

// Loads ADL while holding the session's ADL mutex and returns AdlLoad's status, which is 0 or -1
// in the cases below.
int32_t adlLoad()
{
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->adlMutex);
    return AdlLoad(session->adl);
}

TEST_F(VendorQueries, AdlLoadsFromEitherLibraryOrIsNeverTriedAgain)
{
    const std::string xx = "adlLoadModule atiadlxx.dll";
    const std::string xy = "adlLoadModule atiadlxy.dll";
    struct Case {
        std::string statements;
        int32_t first;
        std::vector<std::string> firstCalls;
        int32_t second;
        std::vector<std::string> secondCalls;
    };
    // atiadlxx is always tried first. library=atiadlxy means only the second name loads. With no
    // driver statement neither name loads. A missing export frees the module. In every case the
    // second load makes no module calls, and after a one-time create fault only adlCreate is
    // retried, which now succeeds.
    const Case cases[] = {
        {"driver amd amd", 0, {xx, "adlCreate"}, 0, {}},
        {"driver amd amd library=atiadlxy", 0, {xx, xy, "adlCreate"}, 0, {}},
        {"", -1, {xx, xy}, -1, {}},
        {"driver amd amd missing=ADL2_Display_Size_Get", -1, {xx, "adlFreeModule"}, -1, {}},
        {"driver amd amd\nfault adl-create times=1", -1, {xx, "adlCreate"}, 0, {"adlCreate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        // Each case gets a fresh machine, and calls() drops what the install logged.
        install(amdMachine + c.statements + "\n");
        calls();
        EXPECT_EQ(adlLoad(), c.first);
        EXPECT_EQ(calls("adl"), c.firstCalls);
        EXPECT_EQ(adlLoad(), c.second);
        EXPECT_EQ(calls("adl"), c.secondCalls);
    }
}

TEST_F(VendorQueries, AdlFindsOnlyAConnectedMappedDisplayOfTheMonitorsName)
{
    struct Case {
        std::string statements;
        bool found;
    };
    // The amd statements mark slm's ADL display as unmapped or disconnected, and either one hides
    // it.
    const Case cases[] = {
        {"", true},
        {"amd slm unmapped", false},
        {"amd slm disconnected", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        detect(amdMachine + "driver amd amd\n" + c.statements + "\n");
        AdlDisplayInfo display;
        EXPECT_EQ(DeviceFindAdlDisplay(&device(0), display), c.found);
        if (c.found) {
            EXPECT_EQ(display.displayName, "QV TARVO-2.1");
            EXPECT_EQ(display.logicalAdapterIndex, 0);
            // slm sits on an HDMI connector, so its ADL connector type is HDMI type A.
            EXPECT_EQ(display.connectorType, adlConnectorHdmiTypeA);
        }
    }
    // The copy keeps the monitor's name but points at another output. DP-1 is desk's output, whose
    // display has a different name, and no ADL adapter backs DVI-7.
    DetectedDevice elsewhere = device(0);
    elsewhere.gpuName = L"DP-1";
    AdlDisplayInfo display;
    EXPECT_FALSE(DeviceFindAdlDisplay(&elsewhere, display)) << "the output's display has another name";
    elsewhere.gpuName = L"DVI-7";
    EXPECT_FALSE(DeviceFindAdlDisplay(&elsewhere, display)) << "no such ADL adapter";
}

TEST(AdlConnectors, MapToConnectionClasses)
{
    const std::pair<int32_t, uint16_t> cases[] = {{1, 0x02},  {2, 0x04},  {3, 0x04}, {10, 0x08},
                                                  {11, 0x08}, {15, 0x20}, {12, 0},   {0, 0}};
    for (const auto& [type, flag] : cases)
        EXPECT_EQ(AdlConnectionClass(type), flag) << type;
}

TEST_F(VendorQueries, AmdColorFormatAndConnector)
{
    // range=limited makes the detection pass mark the colour format wrong, and connector=11 yields
    // the HDMI flag.
    detect(amdMachine + "driver amd amd\namd slm range=limited connector=11\n");
    DetectedDevice& slm = device(0);
    EXPECT_EQ(slm.info.flags, DeviceFlagColorFormatWrong | DeviceFlagHdmi);
    EXPECT_EQ(DeviceColorFormat(&slm, true), 1);
    // Passing false sets the format, which the driver logs once, and the next query reads back 2.
    EXPECT_EQ(DeviceColorFormat(&slm, false), 2);
    EXPECT_EQ(calls("adlSetPixelFormat"), std::vector<std::string>{"adlSetPixelFormat 0 0 1"});
    EXPECT_EQ(DeviceColorFormat(&slm, true), 2);
}

// ---- Intel

// Two Intel displays listed in this order: LEFT (display id 0x2000) and the
// TARVO-2.1 (0x2001), whose colour setting is not the required one.
const std::string intelMachine = R"(
adapter igpu pci=8086:9BC8 desc="Intel"
driver  igpu intel
monitor left adapter=igpu connector=HDMI id=ABC product=1 name="LEFT"
monitor slm  adapter=igpu connector=DP   id=QVR product=0x8132 name="QV TARVO-2.1"
screen  left 1280x1024@60 at -1280,0
screen  slm  1920x1080@60 at 0,0
)";

TEST_F(VendorQueries, IntelWalksStayInsideTheListTheyAllocated)
{
    struct Case {
        std::string statements;
        int32_t slm;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> found = {"comInitialize",          "intelCreate",
                                            "intelGetData displayList", "intelGetData displayList",
                                            "intelGetData colorSetting", "intelRelease",
                                            "comUninitialize"};
    const std::vector<std::string> sizeOnly = {"comInitialize", "intelCreate", "intelGetData displayList",
                                               "intelRelease", "comUninitialize"};
    const std::vector<std::string> listOnly = {"comInitialize",          "intelCreate", "intelGetData displayList",
                                               "intelGetData displayList", "intelRelease", "comUninitialize"};
    // Both plain cases run the full walk: a size query, the list, the colour read, then release
    // and COM teardown. Counts of 0 and 100000000 end the walk after the size query. A count of 1,
    // given once, makes the full list report 2 where 1 fits, so colour is never read. Every fault
    // answers 0, and whenever COM came up it is torn down again.
    const Case cases[] = {
        {"intel slm color=1", 1, found},
        {"", 2, found},
        {"fault intel-count count=0", 0, sizeOnly},
        {"fault intel-count count=100000000", 0, sizeOnly},
        {"fault intel-count count=1 times=1", 0, listOnly}, // the full list reports 2 where 1 fits
        {"fault com", 0, {"comInitialize"}},
        {"fault intel-create", 0, {"comInitialize", "intelCreate", "comUninitialize"}},
    };
    // The TARVO-2.1 as a pass would find it; no pass runs, so that the faults are the query's.
    DetectedDevice slm;
    slm.devUid = L"slm";
    slm.info.width = 1920;
    slm.info.height = 1080;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        install(intelMachine + c.statements + "\n");
        calls();
        EXPECT_EQ(DeviceColorFormatIntel(&slm, true), c.slm);
        EXPECT_EQ(calls(), c.calls);
    }
}

// Right after install, with no query run yet, the session's Intel interface answers false to
// finding a display and to reading or setting colour.
TEST_F(VendorQueries, IntelWithoutInterfaceAnswersFalse)
{
    install(intelMachine);
    DetectedDevice device;
    IntelDisplayEntry entry{};
    int32_t value = 0;
    const std::shared_ptr<VendorSession> session = vendorSession();
    std::lock_guard<std::mutex> lock(session->intelMutex);
    EXPECT_FALSE(IntelFindDisplay(session->intel, device, entry));
    EXPECT_FALSE(IntelColorSetting(session->intel, 0x2001, value, false));
    EXPECT_FALSE(IntelColorSetting(session->intel, 0x2001, value, true));
}

// The delay= statement makes slm's colour query slow. The detection pass already cached its
// answer, while left's fast query goes to the driver each time.
TEST_F(VendorQueries, SlowIntelQueriesAreCachedUntilASet)
{
    detect(intelMachine + "intel slm color=1 delay=1500\n");
    DetectedDevice& left = device(0);
    DetectedDevice& slm = device(1);
    EXPECT_EQ(DeviceColorFormatIntel(&slm, true), 1);
    EXPECT_TRUE(calls("intel").empty()) << "the pass's slow query was cached";
    EXPECT_EQ(DeviceColorFormatIntel(&left, true), 2);
    EXPECT_EQ(DeviceColorFormatIntel(&left, true), 2);
    EXPECT_EQ(calls("intelGetData colorSetting").size(), 2u) << "fast queries are asked again";

    // Setting the format logs one intelSetData and empties slm's cache, so the next read asks the
    // driver.
    EXPECT_EQ(DeviceColorFormatIntel(&slm, false), 2);
    EXPECT_EQ(calls("intelSetData"), std::vector<std::string>{"intelSetData colorSetting"});
    EXPECT_EQ(DeviceColorFormatIntel(&slm, true), 2) << "the set emptied the cache";
    EXPECT_EQ(calls("intelGetData colorSetting").size(), 1u);

    // A copy with an empty uid has no cache key, so each of its queries goes to the driver.
    DetectedDevice anonymous = slm;
    anonymous.devUid.clear();
    EXPECT_EQ(DeviceColorFormatIntel(&anonymous, true), 2);
    EXPECT_EQ(DeviceColorFormatIntel(&anonymous, true), 2);
    EXPECT_EQ(calls("intelGetData colorSetting").size(), 2u) << "without uid nothing is cached";
    EXPECT_FALSE(DeviceSetCustomResolutionIntel(&slm, 1, 0));
}

// ---- WMI

const std::string plainMachine = R"(
adapter gpu pci=1234:5678 desc="G"
monitor slm adapter=gpu connector=DP id=QVR product=0x8132 name="QV TARVO-2.1"
screen  slm 1920x1080@60 at 0,0
)";

TEST_F(VendorQueries, ConnectionDataGivesHdmiOrDisplayPort)
{
    struct Case {
        std::string statements;
        uint16_t flags;
    };
    // Without a wmi statement the DP connector gives the DisplayPort flag. Technology 5 means HDMI
    // and 10 DisplayPort. Technology 4, none, and either fault leave the flags at 0.
    const Case cases[] = {
        {"", DeviceFlagDisplayPort},
        {"wmi slm technology=5", DeviceFlagHdmiFromWindows},
        {"wmi slm technology=10", DeviceFlagDisplayPort},
        {"wmi slm technology=4", 0},
        {"wmi slm technology=none", 0},
        {"fault wmi", 0},
        {"fault com", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        detect(plainMachine + c.statements + "\n");
        EXPECT_EQ(device(0).info.flags, c.flags);
    }

    detect(plainMachine);
    DetectedDevice& slm = device(0);
    // A class already in the flags stops the query before any WMI call.
    slm.info.flags = DeviceFlagVga;
    DeviceQueryWmiConnection(&slm);
    EXPECT_EQ(slm.info.flags, DeviceFlagVga);
    EXPECT_TRUE(calls("wmi").empty()) << "a class found before is kept";
    slm.info.flags = 0;
    // With the uid cleared, no WMI row matches, so the flags stay 0.
    slm.devUid.clear();
    DeviceQueryWmiConnection(&slm);
    EXPECT_EQ(slm.info.flags, 0) << "an empty uid matches nothing";
}

// ---- Dispatchers

// One monitor on each vendor's adapter and one on an adapter without driver.
const std::string everyVendor = R"(
adapter nv pci=10DE:1 desc=NV
adapter in pci=8086:1 desc=IN
adapter am pci=1002:1 desc=AM
adapter no pci=1234:1 desc=NO
driver nv nvidia
driver in intel
driver am amd
monitor mn adapter=nv connector=DP id=QVR product=0x8132 name="QV TARVO-2.1"
monitor mi adapter=in connector=DP id=QVR product=0x8132 name="QV TARVO-2.1"
monitor ma adapter=am connector=DP id=QVR product=0x8132 name="QV TARVO-2.1"
monitor mo adapter=no connector=DP id=QVR product=0x8132 name="QV TARVO-2.1"
screen mn 1920x1080@60 at 0,0
screen mi 1920x1080@60 at 1920,0
screen ma 1920x1080@60 at 3840,0
screen mo 1920x1080@60 at 5760,0
amd ma connector=12
)";

// Which vendors were asked, in order.
std::vector<std::string> vendorsAsked(const std::vector<std::string>& calls)
{
    std::vector<std::string> vendors;
    for (const std::string& call : calls) {
        std::string vendor;
        for (const char* prefix : {"nv", "intel", "adl", "wmi"}) {
            if (call.rfind(prefix, 0) == 0)
                vendor = prefix;
        }
        if (!vendor.empty() && (vendors.empty() || vendors.back() != vendor))
            vendors.push_back(vendor);
    }
    return vendors;
}

TEST_F(VendorQueries, DispatchersAskTheVendorsInOrder)
{
    detect(everyVendor);
    struct Case {
        size_t device;
        int32_t format;
        std::vector<std::string> formatVendors;
        std::vector<std::string> connectionVendors;
    };
    // The format dispatcher tries nv, then intel, then adl, and stops at the first answer. mo has
    // no driver, so all three are asked and it gets 0. The connection dispatcher skips intel and
    // asks nv, adl, then WMI. ma's connector type 12 gives no class, so WMI decides for it too.
    const Case cases[] = {
        {0, 2, {"nv"}, {"nv"}},
        {1, 2, {"nv", "intel"}, {"nv", "adl", "wmi"}},
        {2, 2, {"nv", "intel", "adl"}, {"nv", "adl", "wmi"}},
        {3, 0, {"nv", "intel", "adl"}, {"nv", "adl", "wmi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        DetectedDevice& d = device(c.device);
        EXPECT_EQ(DeviceColorFormat(&d, true), c.format);
        EXPECT_EQ(vendorsAsked(calls()), c.formatVendors);
        // The class found during detection is cleared, because a class already present would stop
        // the connection query.
        d.info.flags = 0;
        DeviceDetectConnection(&d);
        EXPECT_EQ(vendorsAsked(calls()), c.connectionVendors);
        EXPECT_EQ(d.info.flags, DeviceFlagDisplayPort);
    }
}

} // namespace
