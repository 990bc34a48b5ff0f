// A device row's verdicts, badges, buttons and texts, with the machine's
// answers (mode test, Quadro card) and the row's place on the screen given
// by the test.

#include "device_evaluation.h"
#include "row_inspection.h"
#include "support/wx_test_application.h"

#include "edid_device_library/device_detection.h"
#include "edid_device_library/edid_builder.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstring>
#include <optional>

namespace {

struct ScriptedRow : InspectedRow {
    using InspectedRow::InspectedRow;
    ModeSetResult modeTest = ModeSetDone;
    bool quadro = false;
    // The far-off default keeps the dialog off the device's screen, which spans 1920,0 to
    // 3839,1079 by the placement cases below, so only a case that sets a centre can raise the
    // screen verdict for placement.
    wxPoint centre{-10000, -10000};
    // Every TestMode call appends here, so a test can see which mode index EvaluateState resolved
    // and how many times it asked the machine.
    std::vector<int32_t> tested;

protected:
    ModeSetResult TestMode(int32_t modeIndex) override
    {
        tested.push_back(modeIndex);
        return modeTest;
    }
    // Only the Quadro answer and the mode test's result are scripted; the tiling cases use both to
    // tell verdict 6 from verdict 1.
    bool HasQuadroGpu() override { return quadro; }
    wxPoint CentreOnScreen() const override { return centre; }
};

// A device as a detection pass leaves it: a 1920x1080 screen at 60 Hz at
// 1920,0, a TARVO-2.1 on HDMI at its only mode.
DetectedDevice Tarvo()
{
    DetectedDevice device;
    device.info.x = 1920;
    device.info.width = 1920;
    device.info.height = 1080;
    device.info.pixelsX = 1920;
    device.info.pixelsY = 1080;
    device.info.refreshRate = 60;
    device.info.model = DeviceModelTarvo21;
    device.info.currentMode = 0;
    device.info.flags = DeviceFlagHdmi;
    // The only mode carries the DVI, HDMI and DisplayPort bits but not VGA; the case "the mode
    // lacks the connection's bit" depends on that gap.
    DeviceAddMode(&device, 1920, 1080, 60, DeviceModeDvi | DeviceModeHdmi | DeviceModeDisplayPort, 0);
    DeviceSetDisplayName(&device, L"QUORVEL TARVO-2.1 SLM");
    device.gpuDescription = L"NVIDIA GeForce RTX 3060";
    return device;
}

class DeviceRow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame is shown so that IsShown on the row's children reflects the row's own choices
        // in the assertions.
        frame = new wxFrame(nullptr, wxID_ANY, "rows", wxPoint(10, 10), wxSize(1400, 300));
        row = new ScriptedRow(frame);
        frame->Show();
    }
    void TearDown() override
    {
        // Destroying the frame also takes the row with it as its child; the handle then releases
        // whatever device list the last test or case left in it.
        frame->Destroy();
        DeviceDetectionRelease(&handle, 1);
    }

    // The row always sits at index 0 and gets the handle, so it can find a mirror partner among
    // the handle's devices; countdown and adapter text pass straight through.
    void Fill(const DetectedDevice& device, bool countdown = false, const std::wstring& adapter = L"")
    {
        row->UpdateInfo(nullptr, 0, &handle, device, adapter, countdown);
    }

    // Reads the stored label, the text the row set, for the comparisons below.
    wxString Text(StaticTextAutoWrap* text) const { return text->m_label; }

    wxFrame* frame = nullptr;
    ScriptedRow* row = nullptr;
    DeviceDetectionHandle handle{};
};

// Holds EvaluateState's five outputs in its parameter order, so one EXPECT_EQ compares them all
// and the printer below shows every field when a case fails.
struct Verdicts {
    int32_t mode, connection, screen, overall, connectionClass;
    bool operator==(const Verdicts& other) const
    {
        return mode == other.mode && connection == other.connection && screen == other.screen &&
               overall == other.overall && connectionClass == other.connectionClass;
    }
};

std::ostream& operator<<(std::ostream& out, const Verdicts& v)
{
    return out << "mode " << v.mode << ", connection " << v.connection << ", screen " << v.screen << ", overall "
               << v.overall << ", class " << v.connectionClass;
}

// Table-driven: each case edits a fresh Tarvo, scripts the machine's answers, fills the row and
// checks the verdicts, the badge and button strings, the problem flag and the connection text.
TEST_F(DeviceRow, EvaluationBadgesAndButtons)
{
    struct Case {
        const char* what;
        void (*shape)(DetectedDevice&);
        ModeSetResult modeTest;
        bool quadro;
        // An empty centre means the off-screen default point from ScriptedRow.
        std::optional<wxPoint> centre;
        bool countdown;
        Verdicts verdicts;
        // In this table the buttons string is "CU" exactly where the problem flag stays false and
        // "cu" where it is set; both countdown cases show "CQ" whatever the verdicts.
        const char* badges;
        const char* buttons;
    };
    const Case cases[] = {
        {"a monitor of another maker",
         [](DetectedDevice& d) {
             // A model other than the Tarvo yields all-good verdicts despite the wrong colour
             // format, Mosaic and a failed mode test; only the class still follows the DVI flag,
             // giving 2.
             d.info.model = DeviceModelNone;
             d.info.flags = DeviceFlagColorFormatWrong | DeviceFlagDvi | DeviceFlagMosaic;
         },
         ModeSetFailed, false, wxPoint(1930, 10), false, {0, 0, 0, 0, 2}, "good good good good", "CU"},
        {"a Mosaic member", [](DetectedDevice& d) { d.info.flags = DeviceFlagDisplayPort | DeviceFlagMosaic; },
         ModeSetFailed, false, wxPoint(1930, 10), false, {0, 0, 6, 0, 5}, "good good error good", "cu"},
        {"half rate only on DisplayPort", [](DetectedDevice& d) { d.info.flags = DeviceFlagDisplayPort; },
         ModeSetHalfRateOnly, false, {}, false, {0, 2, 0, 2, 5}, "good error good good", "cu"},
        {"mirrored, size not offered", [](DetectedDevice& d) { d.info.mirror = &d.info; }, ModeSetSizeNotOffered,
         false, {}, false, {0, 0, 5, 0, 3}, "good good error good", "cu"},
        {"mirrored, custom timing missing", [](DetectedDevice& d) { d.info.mirror = &d.info; },
         ModeSetCustomTimingUnavailable, false, {}, false, {0, 0, 5, 0, 3}, "good good error good", "cu"},
        {"limited range at the current mode",
         [](DetectedDevice& d) { d.info.flags |= DeviceFlagColorFormatWrong; }, ModeSetDone, false, {}, false,
         {5, 0, 0, 0, 3}, "error good good good", "cu"},
        {"limited range behind a connection problem (dimmed)",
         [](DetectedDevice& d) { d.info.flags |= DeviceFlagColorFormatWrong; }, ModeSetNotOffered, false, {}, false,
         {5, 1, 0, 2, 3}, "low error good good", "cu"},
        {"a custom timing to test", [](DetectedDevice&) {}, ModeSetCustomTimingUnavailable, false, {}, false,
         {2, 0, 0, 0, 3}, "warn good good good", "CU"},
        {"no current mode, desktop at a mode's size",
         [](DetectedDevice& d) {
             // With no current mode, the 1920x1080 desktop matches the mode's size but its 50 Hz
             // does not match the mode's 60, so the screen verdict is 2 and only the last badge
             // shows an error.
             d.info.currentMode = -1;
             d.info.refreshRate = 50;
         },
         ModeSetDone, false, {}, false, {0, 0, 2, 0, 3}, "good good good error", "cu"},
        {"no current mode, desktop at no mode's size",
         [](DetectedDevice& d) {
             // A 1280x1024 desktop matches no mode's size at all, giving screen verdict 1 and
             // errors on the last two badges.
             d.info.currentMode = -1;
             d.info.width = d.info.pixelsX = 1280;
             d.info.height = d.info.pixelsY = 1024;
         },
         ModeSetDone, false, {}, false, {0, 0, 1, 0, 3}, "good good error error", "cu"},
        {"scaled in one direction only", [](DetectedDevice& d) { d.info.pixelsX = 3840; }, ModeSetDone, false, {},
         false, {0, 0, 0, 0, 3}, "good good good good", "CU"},
        {"scaled in both directions",
         [](DetectedDevice& d) {
             // Pixels of 3840x2160 over a 1920x1080 desktop scale both directions and give screen
             // verdict 4; scaling only pixelsX, in the case above, gives none.
             d.info.pixelsX = 3840;
             d.info.pixelsY = 2160;
         },
         ModeSetDone, false, {}, false, {0, 0, 4, 0, 3}, "good good error good", "cu"},
        {"the dialog on the device's screen", [](DetectedDevice&) {}, ModeSetDone, false, wxPoint(1920, 0), false,
         {0, 0, 3, 0, 3}, "good good error good", "cu"},
        {"the dialog just right of the device's screen", [](DetectedDevice&) {}, ModeSetDone, false,
         wxPoint(3840, 1079), false, {0, 0, 0, 0, 3}, "good good good good", "CU"},
        {"the dialog just below the device's screen", [](DetectedDevice&) {}, ModeSetDone, false,
         wxPoint(3839, 1080), false, {0, 0, 0, 0, 3}, "good good good good", "CU"},
        {"unsupported, a 2x2 tiling, a Quadro",
         [](DetectedDevice& d) {
             // A 3840x2160 desktop is 2x2 of the 1920x1080 mode; with a failed mode test and a
             // Quadro the mode verdict is 6, while without a Quadro, with a 2x1 tiling or with a
             // known rows/cols grid it is 1.
             d.info.width = d.info.pixelsX = 3840;
             d.info.height = d.info.pixelsY = 2160;
         },
         ModeSetFailed, true, {}, false, {6, 2, 0, 1, 3}, "error low good good", "cu"},
        {"unsupported, a 2x2 tiling, no Quadro",
         [](DetectedDevice& d) {
             d.info.width = d.info.pixelsX = 3840;
             d.info.height = d.info.pixelsY = 2160;
         },
         ModeSetFailed, false, {}, false, {1, 2, 0, 1, 3}, "error low good good", "cu"},
        {"unsupported, a 2x1 tiling, a Quadro",
         [](DetectedDevice& d) {
             d.info.width = d.info.pixelsX = 3840;
         },
         ModeSetFailed, true, {}, false, {1, 2, 0, 1, 3}, "error low good good", "cu"},
        {"unsupported, a Mosaic grid known, a Quadro",
         [](DetectedDevice& d) {
             d.info.width = d.info.pixelsX = 3840;
             d.info.height = d.info.pixelsY = 2160;
             // A known Mosaic grid turns the 2x2 Quadro case from verdict 6 to verdict 1.
             d.info.rows = 2;
             d.info.cols = 2;
         },
         ModeSetFailed, true, {}, false, {1, 2, 0, 1, 3}, "error low good good", "cu"},
        {"the mode lacks the connection's bit",
         [](DetectedDevice& d) { d.info.flags = DeviceFlagVga; }, ModeSetDone, false, {}, false, {0, 3, 0, 2, 1},
         "good error good good", "cu"},
        {"HDMI as Windows reports it counts as carrying any mode",
         [](DetectedDevice& d) {
             // A mode with no connection bits still counts as carried when the flag is HDMI from
             // Windows: connection 0, class 4.
             d.info.flags = DeviceFlagHdmiFromWindows;
             d.modeList[0].adapters = 0;
             // Points info.modes at this copy's own modeList, so the row reads the entry whose
             // adapters were just zeroed.
             d.info.modes = d.modeList.data();
         },
         ModeSetDone, false, {}, false, {0, 0, 0, 0, 4}, "good good good good", "CU"},
        {"a problem while the countdown runs", [](DetectedDevice& d) { d.info.flags = DeviceFlagVga; }, ModeSetDone,
         false, {}, true, {0, 3, 0, 2, 1}, "good error good good", "CQ"},
        {"no problem while the countdown runs", [](DetectedDevice&) {}, ModeSetDone, false, {}, true,
         {0, 0, 0, 0, 3}, "good good good good", "CQ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetectedDevice device = Tarvo();
        c.shape(device);
        row->modeTest = c.modeTest;
        row->quadro = c.quadro;
        // A case without a centre falls back to the same off-screen point as ScriptedRow's
        // default, so the previous case's centre never carries over.
        row->centre = c.centre.value_or(wxPoint(-10000, -10000));
        // A mirror partner the handle knows.
        DeviceDetectionRelease(&handle, 1);
        handle.devices = new DeviceList;
        // The shape's self-pointer only marks a mirrored case; the real partner is a second Tarvo
        // created in the handle, which the row can then find and copy.
        if (device.info.mirror) {
            DetectedDevice* partner = DeviceCreate(&handle);
            *partner = Tarvo();
            device.info.mirror = &partner->info;
        }
        Fill(device, c.countdown);
        Verdicts v{};
        // Evaluated at the row's own current mode, not for the configuration page, so placement
        // and desktop size still count toward the screen verdict.
        row->EvaluateState(row->m_device.info.currentMode, false, v.mode, v.connection, v.screen, v.overall,
                           v.connectionClass);
        EXPECT_EQ(v, c.verdicts);
        EXPECT_EQ(row->Badges(), c.badges);
        EXPECT_EQ(row->Buttons(), c.buttons);
        const int32_t mode = c.verdicts.mode;
        // The problem flag is set by mode verdicts 1, 5 or 6 or by any connection or screen
        // verdict; mode verdict 2, as in "a custom timing to test", leaves it clear.
        EXPECT_EQ(row->m_hasProblem, mode == 1 || mode == 5 || mode == 6 || c.verdicts.connection != 0 ||
                                         c.verdicts.screen != 0);
        EXPECT_EQ(Text(row->m_deviceConfig->m_textConnection), ConnectionClassName(c.verdicts.connectionClass));
        // The device switch stays hidden in every case.
        EXPECT_FALSE(row->m_deviceSwitch->IsShown());
    }
}

TEST_F(DeviceRow, TheModeTestedAndTheConfigurationPagesChoice)
{
    // Modes become 0: 1920x1080 at 60, 1: 1920x1200 at 58, preferred, and 2: 1920x1080 at 0,
    // preferred; a desktop at 59.94 Hz has no current mode.
    DetectedDevice device = Tarvo();
    device.info.currentMode = -1;
    device.info.refreshRate = 59.94f;
    DeviceAddMode(&device, 1920, 1200, 58, DeviceModeHdmi, DeviceModePreferred);
    DeviceAddMode(&device, 1920, 1080, 0, DeviceModeHdmi, DeviceModePreferred);
    Fill(device);
    EXPECT_EQ(row->FindDesktopMode(), 0);
    EXPECT_EQ(row->GetCurrentModeIndex(), 0);
    // With two preferred modes, 1 and 2, the lower index is returned.
    EXPECT_EQ(row->GetPreferredMode(), 1);

    const struct {
        int32_t index;
        bool forConfiguration;
        int32_t tested;
        int32_t screen;
    } choices[] = {
        {-1, false, 0, 2}, // the desktop's mode, whose rate is not the screen's
        {-1, true, 0, 0},  // the page leaves the screen out of the choice
        {0, true, 0, 0},   // 59.94 Hz rounds to the mode's 60
        {1, true, 1, 0},   // another size
        {2, true, 2, 2},   // the desktop's size at another rate
        {7, true, 7, 0},   // no such mode: the library says so
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.index);
        row->tested.clear();
        int32_t mode = 0, connection = 0, screen = 0, overall = 0, connectionClass = 0;
        // Only index 7, which lies past the three modes, is scripted to come back as NoSuchMode.
        row->modeTest = choice.index == 7 ? ModeSetNoSuchMode : ModeSetDone;
        row->EvaluateState(choice.index, choice.forConfiguration, mode, connection, screen, overall, connectionClass);
        // Each evaluation asks the machine exactly once; index -1 resolves to mode 0, the
        // desktop's mode.
        EXPECT_EQ(row->tested, std::vector<int32_t>{choice.tested});
        EXPECT_EQ(screen, choice.screen);
        if (choice.index == 7) {
            // The library's NoSuchMode answer becomes mode verdict 1 and connection verdict 3.
            EXPECT_EQ((std::vector<int32_t>{mode, connection}), (std::vector<int32_t>{1, 3}));
        }
    }

    // Without modes of its own the device has no desktop mode, and the
    // preferred mode falls back to the first.
    DetectedDevice bare = Tarvo();
    // All three mode fields are cleared together, so the row sees no modes at all.
    bare.modeList.clear();
    bare.info.modes = nullptr;
    bare.info.modeCount = 0;
    Fill(bare);
    EXPECT_EQ(row->FindDesktopMode(), -1);
    EXPECT_EQ(row->GetCurrentModeIndex(), 0);
    EXPECT_EQ(row->GetPreferredMode(), 0);
}

TEST_F(DeviceRow, TextsOfTheRow)
{
    DetectedDevice device = Tarvo();
    device.info.pixelsX = 3840;
    device.info.pixelsY = 2160;
    device.info.refreshRate = 59.94f;
    device.info.serial = 42;
    // Countdown on and an adapter text given: the GPU line takes that text, and the quit button
    // shows.
    Fill(device, true, L"NVIDIA GeForce RTX 3060 #2");
    // 3840/1920 and 2160/1080 are both 2, so the scale is 200%; 59.94 Hz is shown as 60Hz.
    EXPECT_EQ(Text(row->m_deviceConfig->m_textScreenSize), "3840x2160\nDPI 200%");
    EXPECT_EQ(Text(row->m_deviceConfig->m_textRefreshRate), "60Hz");
    EXPECT_EQ(Text(row->m_deviceConfig->m_textGpu), "NVIDIA GeForce RTX 3060 #2");
    EXPECT_EQ(row->m_nameLabel->GetLabelText(), "QUORVEL TARVO-2.1 SLM");
    // Serial 42 gives this label text; serial 0 below hides the label.
    EXPECT_EQ(row->m_serialLabel->GetLabelText(), "9352-1 8241-0042");
    EXPECT_TRUE(row->m_serialLabel->IsShown());
    // The tooltip takes the position and size from info.x/y and width/height, not from the pixel
    // counts.
    EXPECT_EQ(row->m_deviceImage->GetToolTipText(),
              "QUORVEL TARVO-2.1 SLM\nPosition: 1920/0\nResolution: 1920x1080\nRefresh Rate: 60Hz");
    EXPECT_TRUE(row->m_quitButton->IsShown());
    for (wxWindow* extra : {static_cast<wxWindow*>(row->m_deviceConfig->m_iconExtra),
                            static_cast<wxWindow*>(row->m_deviceConfig->m_textExtra),
                            static_cast<wxWindow*>(row->m_deviceConfig->m_badgeExtra)})
        EXPECT_FALSE(extra->IsShown());

    // The larger scale of the two directions; no adapter text: the device's.
    device.info.pixelsX = 2400;
    // 2400/1920 is 1.25 and 1620/1080 is 1.5, so the label shows 150%.
    device.info.pixelsY = 1620;
    device.info.serial = 0;
    Fill(device);
    EXPECT_EQ(Text(row->m_deviceConfig->m_textScreenSize), "2400x1620\nDPI 150%");
    EXPECT_EQ(Text(row->m_deviceConfig->m_textGpu), "NVIDIA GeForce RTX 3060");
    EXPECT_FALSE(row->m_serialLabel->IsShown());
    EXPECT_FALSE(row->m_quitButton->IsShown());

    // A size of 0 is never divided by: no scaling line then.
    device.info.width = 0;
    Fill(device);
    // Where no scale can be worked out, the text falls back to the desktop's width x height, with
    // no DPI line.
    EXPECT_EQ(Text(row->m_deviceConfig->m_textScreenSize), "0x1080");
    device.info.pixelsX = 0;
    device.info.pixelsY = 0;
    device.info.width = 1920;
    Fill(device);
    EXPECT_EQ(Text(row->m_deviceConfig->m_textScreenSize), "1920x1080");
}

TEST_F(DeviceRow, AGenericMonitorShowsItsEdidNameAsSerial)
{
    EdidBlockSpec spec;
    spec.manufacturerId = "ABC";
    spec.productCode = 7;
    // The name is raw EDID bytes; each case below checks the label against the UTF-8 text it
    // gives.
    spec.monitorName = std::string("\xC9" "cran 27\xB5");
    const auto block = EdidBuildBlock(spec);
    const struct {
        const wchar_t* displayName;
        uint32_t model;
        const char* serial; // null: hidden
    } cases[] = {
        {L"Generic PnP Monitor", DeviceModelNone, "\xC3\x89" "cran 27\xC2\xB5"},
        {L"PnP", DeviceModelNone, "\xC3\x89" "cran 27\xC2\xB5"},
        {L"Pn", DeviceModelNone, nullptr},
        {L"Generic Monitor", DeviceModelNone, nullptr},
        {L"Generic PnP Monitor", DeviceModelSolv2, nullptr}, // a device of the maker without its serial
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString(c.displayName));
        DetectedDevice device = Tarvo();
        device.info.model = c.model;
        // The built block is copied whole into the device's EDID buffer, which must be at least
        // that large.
        std::memcpy(device.edid, block.data(), block.size());
        DeviceSetDisplayName(&device, c.displayName);
        Fill(device);
        // The EDID name replaces the serial only for a model-less device whose display name is
        // "Generic PnP Monitor" or "PnP"; "Pn", "Generic Monitor" and a Solv2 all hide the label.
        EXPECT_EQ(row->m_serialLabel->IsShown(), c.serial != nullptr);
        if (c.serial) {
            EXPECT_EQ(row->m_serialLabel->GetLabelText(), wxString::FromUTF8(c.serial));
        }
    }
}

TEST_F(DeviceRow, TheRowKeepsItsOwnCopiesOfTheDeviceAndItsPartner)
{
    auto screenState = [&] {
        int32_t mode = 0, connection = 0, screen = 0, overall = 0, connectionClass = 0;
        row->EvaluateState(0, false, mode, connection, screen, overall, connectionClass);
        return std::make_pair(mode, screen);
    };
    handle.devices = new DeviceList;
    DetectedDevice* listed = DeviceCreate(&handle);
    *listed = Tarvo();
    DetectedDevice* partner = DeviceCreate(&handle);
    *partner = Tarvo();
    DeviceSetDisplayName(partner, L"DELL U2720Q");
    listed->info.mirror = &partner->info;
    row->modeTest = ModeSetSizeNotOffered;
    Fill(*listed);
    // The row's mirror points into its own m_mirrorDevice, not into the handle's record.
    ASSERT_EQ(row->m_device.info.mirror, &row->m_mirrorDevice.info);
    EXPECT_EQ(std::wstring(row->m_mirrorDevice.info.name), L"DELL U2720Q");
    // The name pointer is pointed at the row's own displayName, so it stays valid after the
    // handle's records go.
    EXPECT_EQ(row->m_device.info.name, row->m_device.displayName.c_str());

    // A later pass frees the records: the row reads only its copies.
    const DetectedDevice passed = *listed;
    // Frees both the listed device and its partner; every later read must come from the row's
    // copies.
    DeviceDetectionRelease(&handle, 0);
    EXPECT_TRUE(row->UpdateStatusIcons(false));
    // The same result as the mirrored cases above, mode 0 and screen 5, now taken from the copies
    // alone.
    EXPECT_EQ(screenState(), std::make_pair(0, 5));
    EXPECT_EQ(std::wstring(row->m_device.info.mirror->name), L"DELL U2720Q");

    // A partner the handle does not know: no mirror, and no older copy.
    Fill(passed);
    EXPECT_EQ(row->m_device.info.mirror, nullptr);
    EXPECT_EQ(row->m_mirrorDevice.displayName, L"");
    EXPECT_EQ(row->m_mirrorDevice.info.currentMode, -1);
    EXPECT_EQ(screenState(), std::make_pair(1, 0));
}

TEST_F(DeviceRow, AModeOfSizeZeroNeverDividesTheDesktop)
{
    DetectedDevice device = Tarvo();
    device.info.width = device.info.pixelsX = 3840;
    device.info.height = device.info.pixelsY = 2160;
    // The first mode now has width 0 and the added mode has height 0, so neither can stand as a
    // tile of the 3840x2160 desktop without dividing by zero.
    device.modeList[0].width = 0;
    DeviceAddMode(&device, 1920, 0, 60, DeviceModeHdmi, 0);
    Fill(device);
    row->quadro = true;
    row->modeTest = ModeSetFailed;
    int32_t mode = 0, connection = 0, screen = 0, overall = 0, connectionClass = 0;
    row->EvaluateState(0, true, mode, connection, screen, overall, connectionClass);
    EXPECT_EQ(mode, ModeStateUnsupported);
}

TEST(DeviceEvaluation, ConnectionClassesByFlag)
{
    // Where several bits are set, the table shows which wins: VGA over DisplayPort, DVI over HDMI,
    // HDMI over HDMI from Windows, and HDMI from Windows over DisplayPort; colour format and
    // Mosaic alone give 0.
    const std::tuple<uint16_t, int32_t, const wchar_t*> classes[] = {
        {0, 0, L"Unknown"},
        {DeviceFlagColorFormatWrong | DeviceFlagMosaic, 0, L"Unknown"},
        {DeviceFlagVga | DeviceFlagDisplayPort, 1, L"VGA"},
        {DeviceFlagDvi | DeviceFlagHdmi, 2, L"DVI"},
        {DeviceFlagHdmi | DeviceFlagHdmiFromWindows, 3, L"HDMI"},
        {DeviceFlagHdmiFromWindows | DeviceFlagDisplayPort, 4, L"HDMI (negotiated)"},
        {DeviceFlagDisplayPort, 5, L"DisplayPort"},
    };
    for (const auto& [flags, connectionClass, name] : classes) {
        EXPECT_EQ(ConnectionClassOf(flags), connectionClass) << flags;
        EXPECT_STREQ(ConnectionClassName(connectionClass), name);
    }
    // Any class outside 1 to 5, including 0, 6 and -1, is named "Unknown".
    EXPECT_STREQ(ConnectionClassName(6), L"Unknown");
    EXPECT_STREQ(ConnectionClassName(-1), L"Unknown");
}

} // namespace
