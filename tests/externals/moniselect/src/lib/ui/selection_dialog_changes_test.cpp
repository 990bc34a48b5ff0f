// The device list follows the machine: what rebuilds the rows and what
// leaves them, the adapters' scores and the selection among them, and the
// row shown when no device of the maker is there, and where the dialog
// places itself.

#include "selection_dialog_fixture.h"

#include "externals/edid_device_library/gated_displays.h"
#include "support/captured_log.h"
#include "support/wx_screen_pixels.h"

#include <wx/hyperlink.h>

namespace {

// `machine` with the first SLM's screen line replaced by `screen`.
std::string WithSlmScreen(std::string machine, const std::string& screen)
{
    const size_t at = machine.find("screen slm0");
    return machine.replace(at, machine.find('\n', at) - at, screen);
}

// A desk and a TARVO-2.1 of the same size, the TARVO beside the desk or
// cloning it.
std::string SideBySide(bool cloned)
{
    return std::string(R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc="NVIDIA GeForce RTX 3060"
driver  gpu0 nvidia
monitor desk adapter=gpu0 connector=DP   id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm0 adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk 1920x1080@60 at 0,0 primary
)") + (cloned ? "screen slm0 1920x1080@60 at 0,0\n" : "screen slm0 1920x1080@60 at 1920,0\n");
}

std::string Tooltip(AdapterButton* button)
{
    return button->m_button->GetToolTipText().ToStdString();
}

TEST_F(SelectionDialog, TheChangeTestRebuildsOnlyWhatChanged)
{
    std::string serialChanged = TarvoMachine(1);
    serialChanged.replace(serialChanged.find("serial=123"), 10, "serial=150");
    struct Case {
        const char* what;
        std::string before;
        std::string after;
        bool overrideSwitched;
        bool rebuilt;
        bool sameWindow;
        size_t rows;
    };
    const Case cases[] = {
        {"59.9 to 60.1 Hz", WithSlmScreen(TarvoMachine(1), "screen slm0 1920x1080@59.9 at 3840,0"),
         WithSlmScreen(TarvoMachine(1), "screen slm0 1920x1080@60.1 at 3840,0"), false, false, true, 1},
        {"60 to 50 Hz", TarvoMachine(1), WithSlmScreen(TarvoMachine(1), "screen slm0 1920x1080@50 at 3840,0"), false,
         true, true, 1},
        {"another serial", TarvoMachine(1), serialChanged, false, true, false, 1},
        {"a second device", TarvoMachine(1), TarvoMachine(2), false, true, true, 2},
        {"a mirror", SideBySide(false), SideBySide(true), false, true, true, 1},
        {"the override switched", TarvoMachine(1), TarvoMachine(1), true, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InspectedDialog* form = OpenHeld(c.before, 1);
        ASSERT_TRUE(form);
        ShowPassAndDetect(form);
        // A weak reference: a new row may take the old one's address.
        wxWeakRef<DeviceEntry> first = form->m_rows.front().first;
        install(c.after);
        ShowPassAndDetect(form);
        if (c.overrideSwitched) {
            form->m_overrideGpu = true;
            form->m_gpuSettingChanged = true;
        }
        // A rebuild starts the detection indicator afresh.
        form->m_detectionIndicatorTime = 0;
        ShowPassAndDetect(form);
        EXPECT_EQ(form->m_detectionIndicatorTime > 0, c.rebuilt);
        ASSERT_EQ(form->m_rows.size(), c.rows);
        EXPECT_EQ(first && form->m_rows.front().first == first.get(), c.sameWindow);
        EXPECT_EQ(form->m_rows.front().second, nullptr);
        if (c.rows == 2) {
            EXPECT_NE(form->m_rows[1].second, nullptr);
        }
        if (c.overrideSwitched) {
            EXPECT_EQ(form->m_adapterButtons.size(), 2u);
        }
        CloseDialog();
    }
}

// A tick looks at the background pass first: one that still runs is left
// alone and nothing else happens on that tick; one that ended well swaps the
// two records; otherwise the shown list stays. Each of the other ticks starts
// the next pass on the background record. The records keep a thread each,
// two at most, and the dialog leaves none behind.
TEST_F(SelectionDialog, EachTickExchangesTheRecordsByTheStateOfThePass)
{
    struct Case {
        const char* what;
        DetectionState state;
        bool exchanged;
    };
    const Case cases[] = {
        {"no pass yet", DetectionStateIdle, false},
        {"a pass running", DetectionStateRunning, false},
        {"a pass succeeded", DetectionStateSucceeded, true},
        {"a pass failed", DetectionStateFailed, false},
    };
    const DetectionThreadCount before = DeviceDetectionThreadCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InspectedDialog* form = OpenHeld(TarvoMachine(1), 1);
        ASSERT_TRUE(form);
        // Two exchanges: both records have their thread.
        ShowPassAndDetect(form);
        ShowPassAndDetect(form);
        EXPECT_EQ(DeviceDetectionThreadCount().alive - before.alive, 2);

        // From here on a pass waits at the gate, so that it is seen running.
        auto gate = std::make_shared<GatedDisplays>(displays);
        edid::platform::setActiveDisplaySystem(gate);
        edid::platform::setActiveGpuVendorDriver(drivers);
        switch (c.state) {
        case DetectionStateIdle:
            // As after the first exchange: a record without thread and list.
            DeviceDetectionRelease(&form->m_detection, 1);
            break;
        case DetectionStateRunning:
            DeviceDetectionRelease(&form->m_detection, 0);
            ASSERT_EQ(DeviceDetectionStart(&form->m_detection, 1, 1), 1);
            ASSERT_TRUE(gate->passEntered());
            break;
        case DetectionStateFailed:
            form->m_detection.thread->state = DetectionStateFailed;
            break;
        default:
            break;
        }
        const DeviceDetectionHandle shown = form->m_devices;
        const DeviceDetectionHandle background = form->m_detection;
        form->m_detectionIndicatorTime = 2000;
        form->m_busy = true;
        form->UpdateDeviceList();
        form->m_busy = false;

        const DeviceDetectionHandle& nowShown = c.exchanged ? background : shown;
        EXPECT_EQ(form->m_devices.devices, nowShown.devices);
        EXPECT_EQ(form->m_devices.thread, nowShown.thread);
        if (c.exchanged) {
            EXPECT_EQ(form->m_detection.devices, shown.devices);
            EXPECT_EQ(form->m_detection.thread, shown.thread);
        }
        EXPECT_TRUE(gate->passEntered());
        EXPECT_EQ(DeviceDetectionGetState(&form->m_detection), DetectionStateRunning);
        // The other ticks went on to compare the (same) devices.
        EXPECT_EQ(form->m_detectionIndicatorTime, c.state == DetectionStateRunning ? 2000 : 1500);
        EXPECT_EQ(form->m_rows.size(), 1u);
        const DetectionThreadCount during = DeviceDetectionThreadCount();
        EXPECT_EQ(during.alive - before.alive, 2);
        EXPECT_EQ(during.idle - before.idle, 1) << "the shown record's thread waits";

        gate->open();
        ASSERT_TRUE(
            Until([&] { return DeviceDetectionGetState(&form->m_detection) == DetectionStateSucceeded; }));
        edid::platform::setActiveDisplaySystem(displays);
        CloseDialog();
        EXPECT_EQ(DeviceDetectionThreadCount().alive, before.alive);
    }
}

// Two adapters, ranked by maker, own memory and driving a device: the
// recommended ones carry the top score, the first of them is the default.
TEST_F(SelectionDialog, AdaptersAreRankedAndSelected)
{
    const std::string ranked = R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=8192 desc="NVIDIA GeForce RTX 3060"
adapter igpu pci=8086:9BC8 luid=0x51:0 vram=512 shared desc="Intel(R) UHD Graphics 630"
driver  gpu0 nvidia
monitor desk adapter=igpu connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm0 adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk 3840x2160@60 at 0,0 primary
screen  slm0 1920x1080@60 at 3840,0
)";
    const std::string equal = R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=8192 desc="NVIDIA GeForce RTX 3060"
adapter gpu1 pci=10DE:2504 luid=0xC6A2:2 vram=8192 desc="NVIDIA GeForce RTX 3060 Ti"
driver  gpu0 nvidia
driver  gpu1 nvidia
monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm0 adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
monitor slm1 adapter=gpu1 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=124
screen  desk 3840x2160@60 at 0,0 primary
screen  slm0 1920x1080@60 at 3840,0
screen  slm1 1920x1080@60 at 5760,0
)";
    struct Case {
        const char* what;
        std::string ini;
        std::string machine;
        std::vector<bool> recommended;
        int lit; // -1: no buttons
        std::wstring selected; // the lit default is not stored until pressed
    };
    const Case cases[] = {
        {"NVIDIA against a shared Intel", "AutoStart=0\nOverrideGPU=1\n", ranked, {true, false}, 0, L""},
        {"the stored name", "AutoStart=0\nOverrideGPU=1\nSelectedAdapter=Intel(R) UHD Graphics 630\n", ranked,
         {true, false}, 1, L"Intel(R) UHD Graphics 630"},
        {"equal tops", "AutoStart=0\nOverrideGPU=1\n", equal, {true, true}, 0, L""},
        {"the override off", "AutoStart=0\nOverrideGPU=0\nSelectedAdapter=Intel(R) UHD Graphics 630\n", ranked, {},
         -1, L"NVIDIA GeForce RTX 3060"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.ini, c.machine);
        InspectedDialog* form = Dialog();
        ASSERT_TRUE(Until([&] { return !form->m_rows.empty(); }));
        ASSERT_EQ(form->m_adapterButtons.size(), c.recommended.size());
        EXPECT_EQ(form->m_gpuPanel->IsShown(), c.lit >= 0);
        for (size_t i = 0; i < c.recommended.size(); ++i) {
            AdapterButton* button = form->m_adapterButtons[i];
            EXPECT_NE(Tooltip(button).find(c.recommended[i] ? "Recommended: yes" : "Recommended: no"),
                      std::string::npos)
                << i;
            EXPECT_EQ(button->m_selected, int(i) == c.lit) << i;
        }
        EXPECT_EQ(form->m_selectedAdapter, c.selected);
        CloseDialog();
    }
}

TEST_F(SelectionDialog, TheFullDialogWithTwoRowsAndTheAdapterStrip)
{
    captured_log log("selection_adapters");
    Open("AutoStart=0\nOverrideGPU=1\n", TarvoMachine(2));
    InspectedDialog* form = Dialog();
    ASSERT_TRUE(Until([&] { return form->m_rows.size() == 2 && form->m_adapterButtons.size() == 2; }));
    EXPECT_TRUE(form->m_adapterButtons[0]->m_selected);
    EXPECT_EQ(log.count("Found Direct3D adapters: 2"), 1u);
    EXPECT_EQ(log.count("  NVIDIA GeForce RTX 3060 (NVIDIA) Video Mem: 12288MB (Dedicated)"), 1u);
    // As the user sees it once the dialog has hidden its "Detecting devices...".
    ASSERT_TRUE(Until([&] { return form->IsShownOnScreen() && !form->m_detectionPanel->IsShown(); }));
    EXPECT_TRUE(saveSettledUiShot(*form, "selection-two-devices"));
}

TEST_F(SelectionDialog, TheNoDeviceRowLinksToHelpAndOffersButtonsWhileCounting)
{
    for (bool autoStart : {true, false}) {
        SCOPED_TRACE(autoStart ? "counting" : "no countdown");
        Open(autoStart ? "" : "AutoStart=0\n", TarvoMachine(0));
        InspectedDialog* form = Dialog();
        ASSERT_TRUE(Until([&] { return form->m_noDeviceEntry != nullptr; }));
        NoDeviceEntry* entry = form->m_noDeviceEntry;
        EXPECT_EQ(entry->m_whereIsMyDeviceLink->GetURL(), form->m_helpUrl + "MissingDevice.htm");
        EXPECT_EQ(entry->m_settingsButton->IsShown(), autoStart);
        EXPECT_EQ(entry->m_quitButton->IsShown(), autoStart);
        EXPECT_TRUE(form->m_rows.empty());
        // Without a device of the maker every tick counts as a change, so the
        // dialog keeps its "Detecting devices..." running: the rest settles.
        if (!autoStart) {
            EXPECT_TRUE(saveSettledUiShot(*form, "selection-no-device", form->m_detectionPanel));
        }
        CloseDialog();
    }
}

// A dialog on an SLM moves to the centre of the ordinary monitor that
// clones it, until the user has dragged it.
TEST_F(SelectionDialog, ADialogOnAClonedSlmMovesToItsMonitorUnlessDragged)
{
    for (bool dragged : {false, true}) {
        SCOPED_TRACE(dragged ? "dragged" : "not dragged");
        InspectedDialog* form = OpenHeld(WithSlmScreen(SideBySide(true), "screen slm0 1920x1080@60 at 0,0"), 1);
        ASSERT_TRUE(form);
        form->m_titleBar->m_moved = dragged;
        form->Move(0, 0);
        ASSERT_TRUE(Until([&] { return form->GetPosition() == wxPoint(0, 0); }));
        ShowPassAndDetect(form);
        const wxSize size = form->GetSize();
        ASSERT_LT(size.x, 1920);
        EXPECT_EQ(form->GetPosition(), dragged ? wxPoint(0, 0) : wxPoint((1920 - size.x) / 2, (1080 - size.y) / 2));
        CloseDialog();
    }
}

} // namespace
