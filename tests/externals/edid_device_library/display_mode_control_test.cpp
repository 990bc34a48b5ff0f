/*
 * Drives mode changes, custom timings and source topology changes on simulated NVIDIA and Intel
 * machines, and checks the result codes and the logged driver calls. The DisplayModeControl
 * fixture finds a record by its output name, reads current modes and sources from the simulated
 * displays, and filters the call log by prefix. Each case runs detect on the machine text plus
 * extra statements such as faults, so every case starts from a fresh machine.
 */
#include "display_mode_control.h"
#include "vendor_fixture.h"

#include <gtest/gtest.h>

using namespace edid::platform;

namespace {

class DisplayModeControl : public VendorMachine {
protected:
    // Matches a record by GPU name. If none matches, it records a failure and returns the first
    // record so the test can go on.
    DetectedDevice& on(const std::wstring& output)
    {
        for (DetectedDevice* d : *handle.devices) {
            if (d->gpuName == output)
                return *d;
        }
        ADD_FAILURE() << "no device on the output";
        return *handle.devices->front();
    }

    std::string currentMode(const std::wstring& output)
    {
        // Reads "off" when the output shows no mode.
        const std::optional<DisplayMode> mode = displays->currentMode(output);
        return mode ? formatMode(*mode) : "off";
    }

    // The output's source, and the outputs that share it.
    std::wstring sourceOf(const std::wstring& output)
    {
        // An empty result means the output was not found among the displays' outputs.
        for (const Output& o : displays->outputs()) {
            if (o.name == output)
                return o.source;
        }
        return {};
    }
    size_t outputsOn(const std::wstring& source)
    {
        const std::vector<Output> outputs = displays->outputs();
        return size_t(std::count_if(outputs.begin(), outputs.end(), [&](const Output& o) { return o.source == source; }));
    }

    // The logged calls that start with one of the prefixes, in order.
    std::vector<std::string> callsOf(std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> seen;
        // The log order is kept, and a call is added once for each prefix it starts with.
        for (const std::string& call : calls()) {
            for (const char* prefix : prefixes) {
                if (call.rfind(prefix, 0) == 0)
                    seen.push_back(call);
            }
        }
        return seen;
    }
};

// Every monitor on a source of its own. A TARVO-2.1 (one mode, 1920x1080@60)
// on HDMI-1 offering it at 59.94 Hz and on HDMI-2 offering it not at all; a
// SOLV-2 (3840x2160@60, then two custom-timing modes) on DP-1 showing its
// first mode, and SOLV-2s on DP-2 to DP-5 whose raw lists differ.
const std::string modeMachine = R"(
adapter gpu pci=10DE:2504 desc="GPU"
driver  gpu nvidia
monitor tarvo    adapter=gpu connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1"
monitor tarvo720 adapter=gpu connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1"
monitor solv     adapter=gpu connector=DP   id=QVR product=0x9518 name="QV SOLV-2"
monitor half     adapter=gpu connector=DP   id=QVR product=0x9518 name="QV SOLV-2"
monitor rate50   adapter=gpu connector=DP   id=QVR product=0x9518 name="QV SOLV-2"
monitor small    adapter=gpu connector=DP   id=QVR product=0x9518 name="QV SOLV-2"
monitor rawonly  adapter=gpu connector=DP   id=QVR product=0x9518 name="QV SOLV-2"
screen   tarvo    1280x720@60  at 0,0
modes    tarvo    1280x720@60 1920x1080@59.94
screen   tarvo720 1280x720@60  at 0,720
rawmodes tarvo720 1280x720@60 1920x1080@30
screen   solv     3840x2160@60 at 1280,0
screen   half     1920x1080@60 at 5120,0
rawmodes half     1920x1080@60 3840x2160@30
screen   rate50   1920x1080@60 at 7040,0
rawmodes rate50   1920x1080@60 3840x2160@50
screen   small    1920x1080@60 at 8960,0
screen   rawonly  1920x1080@60 at 10880,0
rawmodes rawonly  1920x1080@60 3840x2160@60
)";

TEST_F(DisplayModeControl, EveryResultCode)
{
    struct Case {
        const char* what;
        const char* statements;
        const wchar_t* output;
        int32_t index;
        int32_t how;
        ModeSetResult result;
        size_t modeChanges;
        const char* modeAfter;
    };
    const Case cases[] = {
        {"index equal to the mode count", "", L"HDMI-1", 1, ModeSetHowSet, ModeSetNoSuchMode, 0, "1280x720@60"},
        {"negative index", "", L"HDMI-1", -1, ModeSetHowSet, ModeSetNoSuchMode, 0, "1280x720@60"},
        {"offered mode, nearest whole rate", "", L"HDMI-1", 0, ModeSetHowSet, ModeSetDone, 1, "1920x1080@59.94"},
        {"offered mode, change refused", "fault set-mode", L"HDMI-1", 0, ModeSetHowSet, ModeSetFailed, 1,
         "1280x720@60"},
        {"offered mode, test only", "", L"HDMI-1", 0, ModeSetHowTest, ModeSetDone, 0, "1280x720@60"},
        {"already shown", "", L"DP-1", 0, ModeSetHowSet, ModeSetDone, 0, "3840x2160@60"},
        {"custom timing created", "", L"DP-1", 1, ModeSetHowSet, ModeSetDone, 1, "3840x2160@60"},
        {"custom timing missing, test only", "", L"DP-1", 1, ModeSetHowTest, ModeSetCustomTimingUnavailable, 0,
         "3840x2160@60"},
        {"custom timing exists, test only", "custom solv 4000x2464@60", L"DP-1", 1, ModeSetHowTest, ModeSetDone, 0,
         "3840x2160@60"},
        {"custom timing refused by every vendor", "fault nvidia-try", L"DP-1", 2, ModeSetHowSet, ModeSetFailed, 1,
         "3840x2160@60"},
        {"custom path asked for, model has no timing", "", L"HDMI-2", 0, ModeSetHowSetOrCustom, ModeSetFailed, 0,
         "1280x720@60"},
        {"raw list at half rate, small mode", "", L"HDMI-2", 0, ModeSetHowSet, ModeSetNotOffered, 0, "1280x720@60"},
        {"raw list at half rate, large mode", "", L"DP-2", 0, ModeSetHowSet, ModeSetHalfRateOnly, 0, "1920x1080@60"},
        {"raw list at half rate, test only", "", L"DP-2", 0, ModeSetHowTest, ModeSetHalfRateOnly, 0, "1920x1080@60"},
        // The large mode seen counts against 5 even at a rate that is neither.
        {"raw list at 50 Hz for a 60 Hz large mode", "", L"DP-3", 0, ModeSetHowSet, ModeSetNotOffered, 0,
         "1920x1080@60"},
        {"raw list without the size", "", L"DP-4", 0, ModeSetHowSet, ModeSetSizeNotOffered, 0, "1920x1080@60"},
        {"raw list only", "", L"DP-5", 0, ModeSetHowSet, ModeSetNotOffered, 0, "1920x1080@60"},
        {"Mosaic member", "mosaic half 0,0,1920,1080", L"DP-2", 0, ModeSetHowSet, ModeSetDone, 0, "1920x1080@60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trailing newline ends the last extra statement so that it parses as a line of its
        // own.
        detect(modeMachine + c.statements + "\n");
        EXPECT_EQ(DeviceSetMode(&on(c.output), c.index, c.how, 0), c.result);
        EXPECT_EQ(calls("setMode").size(), c.modeChanges);
        EXPECT_EQ(currentMode(c.output), c.modeAfter);
        EXPECT_TRUE(calls("applyPaths").empty()) << "each monitor has a source of its own";
    }
    EXPECT_EQ(DeviceSetMode(nullptr, 0, ModeSetHowSet, 0), ModeSetNoSuchMode);
    EXPECT_EQ(DeviceChangeDisplayMode(nullptr, 0, ModeSetHowSet, 0), ModeSetNoSuchMode);
    EXPECT_FALSE(DeviceSetTopology(nullptr));
    EXPECT_FALSE(DeviceReapplyMode(nullptr));
}

TEST_F(DisplayModeControl, ModeChangeAloneIgnoresMosaicAndTopology)
{
    detect(modeMachine + "mosaic half 0,0,1920,1080\n");
    // Called directly, the mode change does no mosaic check, so the Mosaic member gets the
    // half-rate code where DeviceSetMode reported done. No path or colour call is made.
    EXPECT_EQ(DeviceChangeDisplayMode(&on(L"DP-2"), 0, ModeSetHowSet, 0), ModeSetHalfRateOnly);
    EXPECT_EQ(DeviceChangeDisplayMode(&on(L"HDMI-1"), 0, ModeSetHowSet, 0), ModeSetDone);
    EXPECT_EQ(callsOf({"paths", "setMode", "nvColorControl"}), std::vector<std::string>{"setMode HDMI-1 1920x1080@59.94"});
}

TEST_F(DisplayModeControl, CustomTimingsAreTriedOnNvidiaThenIntel)
{
    struct Case {
        const char* what;
        const char* driver;
        int32_t how;
        ModeSetResult result;
        std::vector<std::string> calls;
    };
    // Without an Intel driver only the interface's creation is tried.
    const std::vector<std::string> intelLookup = {"intelCreate", "intelGetData displayList", "intelGetData displayList",
                                                  "intelRelease"};
    // After an NVIDIA refusal an Intel attempt follows. Only a successful try is saved. A
    // test-only request with no timing present reports the timing as unavailable rather than
    // failing.
    const Case cases[] = {
        {"NVIDIA creates it", "driver gpu nvidia", ModeSetHowSet, ModeSetDone,
         {"nvTryCustomDisplay 4096", "nvSaveCustomDisplay 4096"}},
        {"NVIDIA refuses it", "driver gpu nvidia\nfault nvidia-try", ModeSetHowSet, ModeSetFailed,
         {"nvTryCustomDisplay 4096", "intelCreate"}},
        {"Intel only", "driver gpu intel", ModeSetHowSet, ModeSetFailed, intelLookup},
        {"Intel only, test", "driver gpu intel", ModeSetHowTest, ModeSetCustomTimingUnavailable, intelLookup},
    };
    const std::string machine = R"(
adapter gpu pci=10DE:2504 desc="GPU"
monitor solv adapter=gpu connector=DP id=QVR product=0x9518 name="QV SOLV-2"
screen  solv 3840x2160@60 at 0,0
)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        detect(machine + c.driver + "\n");
        // Index 1 is the SOLV-2's first custom-timing mode, 4000x2464@60.
        EXPECT_EQ(DeviceSetMode(&on(L"DP-1"), 1, c.how, 0), c.result);
        EXPECT_EQ(callsOf({"nvTry", "nvSave", "intelCreate", "intelGetData displayList", "intelRelease"}), c.calls);
    }
}

// A desktop monitor and an SLM cloned on CRTC-0, a spare monitor off the
// desktop, and a monitor on CRTC-1 of its own; CRTC-2 and CRTC-3 are free.
const std::string cloneMachine = R"(
adapter gpu pci=10DE:2504 desc="GPU"
driver  gpu nvidia
monitor desk  adapter=gpu connector=DP   id=DEL product=1 name="DESK"
monitor slm   adapter=gpu connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1"
monitor spare adapter=gpu connector=DVI  id=ABC product=2 name="SPARE"
monitor own   adapter=gpu connector=DP   id=ABC product=3 name="OWN"
screen  desk  1280x720@60 at 0,0 primary
screen  slm   1280x720@60 at 0,0
screen  own   1280x720@60 at 1280,0
modes   slm   1280x720@60 1920x1080@60
modes   spare 1024x768@60
nvidia  slm range=limited
)";

TEST_F(DisplayModeControl, TopologyGivesTheMonitorAFreeSourceOfItsOwn)
{
    struct Case {
        const char* what;
        const char* statements;
        const wchar_t* output;
        const wchar_t* monitor;
        bool result;
        std::vector<std::string> applied;
    };
    // The SLM leaves the desk's CRTC-0 for the first free one, CRTC-2, while the other outputs
    // keep theirs. A refusal moves on to CRTC-3. The call fails when both free sources are refused
    // or the paths cannot be read.
    const Case cases[] = {
        {"cloned SLM moved to a free source", "", L"HDMI-1", L"slm", true,
         {"applyPaths CRTC-0:DP-1 CRTC-2:HDMI-1 CRTC-1:DP-2"}},
        {"refused, then the next free source", "fault apply-paths times=1", L"HDMI-1", L"slm", true,
         {"applyPaths CRTC-0:DP-1 CRTC-2:HDMI-1 CRTC-1:DP-2", "applyPaths CRTC-0:DP-1 CRTC-3:HDMI-1 CRTC-1:DP-2"}},
        {"refused on every free source", "fault apply-paths", L"HDMI-1", L"slm", false,
         {"applyPaths CRTC-0:DP-1 CRTC-2:HDMI-1 CRTC-1:DP-2", "applyPaths CRTC-0:DP-1 CRTC-3:HDMI-1 CRTC-1:DP-2"}},
        {"paths unreadable", "fault paths", L"HDMI-1", L"slm", false, {}},
        {"already on a source of its own", "", L"DP-2", L"own", true, {}},
        {"monitor off the desktop lit", "", L"DVI-1", L"spare", true,
         {"applyPaths CRTC-0:DP-1 CRTC-0:HDMI-1 CRTC-2:DVI-1 CRTC-1:DP-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        detect(cloneMachine + c.statements + "\n");
        DetectedDevice& device = on(c.output);
        // Names of an earlier path: a successful change leaves the record
        // naming the path its monitor is on now.
        device.gpuName = L"gone";
        device.devName = L"gone";
        EXPECT_EQ(DeviceSetTopology(&device), c.result);
        EXPECT_EQ(calls("applyPaths"), c.applied);
        // On success the record's names are rewritten from the path now in use; on failure they
        // stay as set above.
        EXPECT_EQ(device.gpuName, c.result ? c.output : L"gone");
        EXPECT_EQ(device.devName, c.result ? std::wstring(c.output) + L"/" + c.monitor : L"gone");
        const std::wstring source = sourceOf(c.output);
        // Success means the output ends up alone on its source.
        EXPECT_EQ(!source.empty() && outputsOn(source) == 1, c.result);
    }
}

TEST_F(DisplayModeControl, SetModeOrdersPathsModeAndColourAndHonoursItsFlags)
{
    const char* const paths = "applyPaths CRTC-0:DP-1 CRTC-2:HDMI-1 CRTC-1:DP-2";
    const char* const mode = "setMode HDMI-1 1920x1080@60";
    const char* const colour = "nvColorControl 4097 set";
    struct Case {
        const char* what;
        const char* statements;
        int32_t how;
        int32_t flags;
        std::vector<std::string> calls;
        bool cloned;
        const char* deskMode;
    };
    // The default order is a path change to a source of its own, then the mode, then the colour
    // format for the SLM's limited range. ModeSetKeepClones skips the path step, so the desk on
    // the shared source changes mode too. When every path change is refused, including moving the
    // desk away, the mode is still set on the shared source.
    const Case cases[] = {
        {"set", "", ModeSetHowSet, 0, {paths, mode, colour}, false, "1280x720@60"},
        {"flag 0x01 has no effect", "", ModeSetHowSet, 0x01, {paths, mode, colour}, false, "1280x720@60"},
        {"clones kept: the shared source changes", "", ModeSetHowSet, ModeSetKeepClones, {mode, colour}, true,
         "1920x1080@60"},
        {"test only", "", ModeSetHowTest, 0, {}, true, "1280x720@60"},
        {"a failed colour format is not a failure", "fault nvidia-color", ModeSetHowSet, 0, {paths, mode, colour},
         false, "1280x720@60"},
        {"a failed path change is not a failure", "fault apply-paths", ModeSetHowSet, 0,
         {paths, "applyPaths CRTC-0:DP-1 CRTC-3:HDMI-1 CRTC-1:DP-2", "applyPaths CRTC-2:DP-1 CRTC-0:HDMI-1 CRTC-1:DP-2",
          "applyPaths CRTC-3:DP-1 CRTC-0:HDMI-1 CRTC-1:DP-2", mode, colour},
         true, "1920x1080@60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        detect(cloneMachine + c.statements + "\n");
        DetectedDevice& slm = on(L"HDMI-1");
        // Every case returns done, even with the colour or path faults.
        EXPECT_EQ(DeviceSetMode(&slm, 0, c.how, c.flags), ModeSetDone);
        EXPECT_EQ(callsOf({"applyPaths", "setMode", "nvColorControl"}), c.calls);
        EXPECT_EQ(sourceOf(L"DP-1") == sourceOf(L"HDMI-1"), c.cloned);
        EXPECT_EQ(currentMode(L"DP-1"), c.deskMode);
        EXPECT_EQ(currentMode(L"HDMI-1"), c.how == ModeSetHowTest ? "1280x720@60" : "1920x1080@60");
    }
}

// The SLM's own move is refused once and no source is left for it; its
// mirror partner, reached through the SLM's record alone, gets the free one.
TEST_F(DisplayModeControl, TheMirrorPartnerIsReachedFromTheRecord)
{
    // The record has no handle, so the partner can only be reached through info.mirror. The copied
    // record shows that this pointer alone is enough.
    const std::string twoOnOneSource = R"(
adapter gpu pci=10DE:2504 desc="GPU"
driver  gpu nvidia
monitor desk adapter=gpu connector=DP   id=DEL product=1 name="DESK"
monitor slm  adapter=gpu connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1"
screen  desk 1280x720@60 at 0,0
screen  slm  1280x720@60 at 0,0
modes   slm  1280x720@60 1920x1080@60
fault   apply-paths times=1
)";
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "a copy of the record" : "the listed record");
        detect(twoOnOneSource);
        DetectedDevice& listed = on(L"HDMI-1");
        DetectedDevice& desk = on(L"DP-1");
        ASSERT_EQ(listed.info.mirror, &desk.info);
        EXPECT_EQ(listed.handle, nullptr) << "no list to search";
        DetectedDevice kept = listed;
        // Cleared so that the partner's name, rewritten after its move, can be seen.
        desk.devName.clear();

        EXPECT_EQ(DeviceSetMode(copy ? &kept : &listed, 0, ModeSetHowSet, 0), ModeSetDone);
        // The SLM's own move to CRTC-1 is refused first. The desk then moves to CRTC-1 instead,
        // and the SLM, now alone on CRTC-0, gets its mode.
        EXPECT_EQ(callsOf({"applyPaths", "setMode"}),
                  (std::vector<std::string>{"applyPaths CRTC-0:DP-1 CRTC-1:HDMI-1",
                                            "applyPaths CRTC-1:DP-1 CRTC-0:HDMI-1", "setMode HDMI-1 1920x1080@60"}));
        EXPECT_EQ(desk.devName, L"DP-1/desk");
        EXPECT_NE(sourceOf(L"DP-1"), sourceOf(L"HDMI-1"));
        EXPECT_EQ(currentMode(L"DP-1"), "1280x720@60");
        EXPECT_EQ(currentMode(L"HDMI-1"), "1920x1080@60");
    }
}

} // namespace
