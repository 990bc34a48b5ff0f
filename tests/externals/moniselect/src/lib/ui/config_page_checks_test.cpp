// The configuration page's verdicts for the selected mode, from detections
// of simulated machines: the four check rows, the side bar and the footer;
// and the help panels that its connection and screen rows open. (The
// graphics-card help depends on the dialog's adapters and is tried there.)

#include "config_page_fixture.h"
#include "row_inspection.h"
#include "select_connector.h"
#include "virtual_screen.h"

#include <gtest/gtest.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>

#include <functional>
#include <utility>

namespace {

// A desk monitor (on DVI-1) and the SLM of each case.
const std::string desk = R"(
adapter gpu pci=10DE:2504 luid=0xC6A1 vram=12288 desc="NVIDIA GeForce RTX 3060"
driver  gpu nvidia
monitor desk adapter=gpu connector=DVI id=DEL product=0x4123 name="DELL U2720Q" serial=7
)";
// The desk monitor runs at the origin as the primary screen in every machine below.
const std::string deskScreen = "screen desk 1920x1080@60 at 0,0 primary\n";
const std::string tarvo = "monitor slm adapter=gpu connector=HDMI id=QVR product=0x8132 name=\"QV TARVO-2.1\" serial=123\n";
const std::string twoModes = "monitor slm adapter=gpu connector=HDMI id=QVR product=0x4817 name=\"QUORVEL1080\"\n";
const std::string solv = "monitor slm adapter=gpu connector=DP id=QVR product=0x9518 name=\"QV SOLV-2\" serial=937420001\n";

// No serial is given for this SOLV-2, unlike the one on DisplayPort.
const std::string solvDvi = "monitor slm adapter=gpu connector=DVI id=QVR product=0x9518 name=\"QV SOLV-2\"\n";

// The SLM extends the desktop to the right of the desk monitor at x=1920, at its own mode.
const std::string goodTarvo = desk + tarvo + deskScreen + "screen slm 1920x1080@60 at 1920,0\n";
// The output offers both of the device's modes, so the side bar can select 1920x1200@58.
const std::string twoModeDevice = desk + twoModes + deskScreen +
                                  "screen slm 1920x1080@60 at 1920,0\n"
                                  "modes slm 1920x1080@60 1920x1200@58\n";
// Cloned at a rate the device has not: the output offers its size at no
// other rate.
const std::string mirroredTwoModes = desk + twoModes +
                                     "screen desk 1920x1080@50 at 0,0 primary\n"
                                     "screen slm 1920x1080@50 at 0,0\n"
                                     "modes slm 1920x1080@50 1920x1200@58\n";
// A SOLV-2 cloned at a size it has not, over DVI, which none of its modes
// can use: a problem of the connection besides the mirror.
const std::string mirroredOnDvi = desk + solvDvi + deskScreen + "screen slm 1920x1080@60 at 0,0\n";
// The SOLV-2 runs its own 3840x2160 beside the desk monitor, not mirrored, so only the DVI
// connection fails.
const std::string solvOnDvi = desk + solvDvi + deskScreen + "screen slm 3840x2160@60 at 1920,0\n";
// Adds a mosaic over two 1920-wide rectangles, from x=1920 to 3840 and from 3840 to 5760.
const std::string mosaic = goodTarvo + "mosaic slm 1920,0,3840,1080 3840,0,5760,1080\n";
// The output offers the SOLV-2's size only at 30 Hz, which lets the refresh-rate and connection
// checks fail.
const std::string halfRateSolv = desk + solv + deskScreen +
                                 "screen slm 3840x2160@30 at 1920,0\n"
                                 "modes slm 3840x2160@30\n";

const char* const white = "white";
const char* const warning = "warning";
const char* const error = "error";

// The expected look of one check row: status colour name, badge, name label (null skips the
// check), message, and whether the info button shows.
struct Check {
    const char* colour;
    const char* icon;
    const char* name;
    const char* message;
    bool info;
};

struct Footer {
    bool change;
    const char* changeLabel;
    const char* cancel;
    const char* hint; // null: the status text is hidden
};

// One situation: the machine text and the output the page opens for; a mode to press (-1 keeps the
// opening one) and a change to the row; the four expected rows; the side-bar subtexts; the
// selected index; and the footer.
struct Case {
    const char* what;
    std::string machine;
    const wchar_t* output;
    int select; // -1: the mode the page opens with
    std::function<void(DeviceEntry&)> inject;
    Check gpu, connection, slm, screen;
    std::vector<const char*> sidebar; // the small texts, "" hidden
    int selected;
    Footer footer;
};

// Turns the status colour into a name, so a failed comparison prints readably; "other" matches no
// expected value.
const char* ColourName(const wxColour& colour)
{
    if (colour == wxColour(255, 255, 255))
        return white;
    if (colour == wxColour(203, 165, 69))
        return warning;
    if (colour == wxColour(242, 108, 78))
        return error;
    return "other";
}

void ExpectCheck(AdjustDeviceConfigItem* item, const Check& expected)
{
    EXPECT_STREQ(ColourName(item->m_statusLabel->GetForegroundColour()), expected.colour);
    EXPECT_EQ(BadgeShown(item->m_stateIcon), expected.icon);
    if (expected.name) {
        EXPECT_EQ(item->m_nameLabel->GetLabelText(), expected.name);
    }
    EXPECT_EQ(item->m_statusLabel->GetLabelText(), expected.message);
    EXPECT_EQ(item->m_infoButton->IsShown(), expected.info);
}

const char* const gpuName = "NVIDIA GeForce RTX 3060";
const Check gpuGood{white, "good", gpuName, "Selected mode supported.", false};
const Check hdmiGood{white, "good", "HDMI", "The current connection supports this mode.", false};
const Check screenGood{white, "good", "Positioning and Mirroring", "The screen is correctly set up.", false};
const Check slmGood{white, "good", nullptr, "The SLM is correctly configured.", false};

TEST_F(ConfigPage, ChecksSideBarAndFooterForEachSituation)
{
    // Puts mode index 1 among the row's failed modes, as a refused apply would.
    const auto failMode1 = [](DeviceEntry& entry) { entry.m_failedModes.push_back(1); };
    // A device size of 1280x720 on a 1920x1080 screen is what the page reports as DPI scaling.
    const auto dpiScaling = [](DeviceEntry& entry) {
        entry.m_device.info.width = 1280;
        entry.m_device.info.height = 720;
    };
    const Case cases[] = {
        {"all good at the current mode", goodTarvo, L"HDMI-1", -1, nullptr, gpuGood, hdmiGood, slmGood, screenGood,
         {"current mode"}, 0, {false, "Change Mode", "Close", nullptr}},
        {"another supported mode", twoModeDevice, L"HDMI-1", 1, nullptr, gpuGood, hdmiGood, slmGood, screenGood,
         {"current mode", ""}, 1, {true, "Change Mode", "Cancel", nullptr}},
        {"a mode that failed to apply", twoModeDevice, L"HDMI-1", 1, failMode1,
         {error, "error", gpuName, "Unsupported mode.", false}, hdmiGood, slmGood, screenGood,
         {"current mode", "not supported"}, 1, {false, "Change Mode", "Cancel", nullptr}},
        {"mirrored at the current mode", mirroredTwoModes, L"HDMI-1", -1, nullptr, gpuGood, hdmiGood, slmGood,
         {error, "error", "Positioning and Mirroring", "Mirrored screen limits resolution.", false},
         {"", ""}, 0, {true, "Repair Mode", "Cancel", nullptr}},
        {"mirrored, another mode", mirroredTwoModes, L"HDMI-1", 1, nullptr, gpuGood, hdmiGood, slmGood,
         {error, "error", "Positioning and Mirroring", "Mirroring the application screen.", false},
         {"", ""}, 1, {true, "Change Mode", "Cancel", nullptr}},
        {"mirrored with a connection problem", mirroredOnDvi, L"DVI-2", -1, nullptr, gpuGood,
         {error, "error", "DVI", "The connection does not support this mode.", true}, slmGood,
         {error, "low", "Positioning and Mirroring", "Mirrored screen limits resolution.", false},
         {"", "", ""}, 0, {true, nullptr, "Cancel", "Change the mode to remove the mirroring."}},
        {"DPI scaling", goodTarvo, L"HDMI-1", -1, dpiScaling, gpuGood, hdmiGood, slmGood,
         {error, "error", "Positioning and Mirroring", "DPI Scaling found.", true}, {"current mode"}, 0,
         {false, "Change Mode", "Cancel", "Please change the DPI scaling to 100%."}},
        {"NVIDIA Mosaic", mosaic, L"HDMI-1", -1, nullptr, gpuGood, hdmiGood, slmGood,
         {error, "error", "Positioning and Mirroring", "NVIDIA Mosaic detected.", true}, {""}, 0,
         {false, "Change Mode", "Cancel", ""}},
        {"DisplayPort at half the rate", halfRateSolv, L"DP-1", -1, nullptr, gpuGood,
         {error, "error", "DisplayPort (Passive)", "The required refresh rate is not supported.", true},
         slmGood, {error, "low", "Refresh Rate", "The refresh rate is incorrect.", false}, {"", "", ""},
         0, {false, "Change Mode", "Cancel", "Please resolve the issue with your connection."}},
    };
    // Every case opens its own page, so no selection or injection carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.machine, c.output);
        if (c.inject) {
            // The change is made after Open; SetDevice then rebuilds the page from the changed
            // row.
            c.inject(*row);
            page->SetDevice(row);
        }
        // The press is handled through events, so the loop waits until the selection has actually
        // moved.
        if (c.select >= 0)
            PressUntil(page->m_modeItems.at(size_t(c.select)), [&] { return page->m_selectedMode == c.select; });
        Relayout();
        {
            SCOPED_TRACE("graphics card");
            ExpectCheck(page->m_gpuItem, c.gpu);
        }
        {
            SCOPED_TRACE("connection");
            ExpectCheck(page->m_connectionItem, c.connection);
        }
        {
            SCOPED_TRACE("spatial light modulator");
            ExpectCheck(page->m_slmItem, c.slm);
            EXPECT_EQ(page->m_slmItem->m_nameLabel->GetLabelText(), row->m_device.displayName);
        }
        {
            SCOPED_TRACE("screen");
            ExpectCheck(page->m_screenItem, c.screen);
        }
        ASSERT_EQ(page->m_modeItems.size(), c.sidebar.size());
        for (size_t i = 0; i < c.sidebar.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "side bar item " << i);
            SidebarItem* item = page->m_modeItems[i];
            // An empty expected subtext means the subtext is hidden; only a non-empty one has its
            // text compared.
            EXPECT_EQ(item->m_subText->IsShown(), *c.sidebar[i] != 0);
            if (*c.sidebar[i]) {
                EXPECT_EQ(item->m_subText->GetLabelText(), c.sidebar[i]);
            }
            const bool selected = int(i) == c.selected;
            // The selected item inverts the colours: a white fill with a blue label, where the
            // others are blue with a white label.
            EXPECT_EQ(item->m_colour, selected ? wxColour(255, 255, 255) : wxColour(8, 85, 164));
            EXPECT_EQ(item->m_label->GetForegroundColour(), selected ? wxColour(8, 85, 164) : wxColour(255, 255, 255));
            // Each item targets itself and carries its own position as its mode index.
            EXPECT_EQ(item->m_target, item);
            EXPECT_EQ(item->m_modeIndex, int(i));
        }
        EXPECT_EQ(page->m_changeModeButton->IsShown(), c.footer.change);
        // The label is compared only when the button shows and a label is expected; the mirrored
        // case with a connection problem leaves it open.
        if (c.footer.change && c.footer.changeLabel) {
            EXPECT_EQ(page->m_changeModeLabel->GetLabelText(), c.footer.changeLabel);
        }
        EXPECT_EQ(page->m_cancelLabel->GetLabelText(), c.footer.cancel);
        // A null hint means the status text is hidden; the mosaic case expects it shown but empty.
        EXPECT_EQ(page->m_statusLabel->IsShown(), c.footer.hint != nullptr);
        if (c.footer.hint) {
            EXPECT_EQ(page->m_statusLabel->GetLabelText(), c.footer.hint);
        }
        EXPECT_EQ(page->m_selectedMode, c.selected);
    }
}

TEST_F(ConfigPage, TheSideBarShowsEveryModeAndIsRebuiltWithoutStaleButtons)
{
    Open(halfRateSolv, L"DP-1");
    // s_buttons lists the live panel buttons; the count taken after opening includes the three
    // side-bar items.
    const size_t listed = PanelButton::s_buttons.size();
    // All three of the SOLV-2's modes are listed, although the output offers only the 30 Hz one.
    ASSERT_EQ(page->m_modeItems.size(), 3u);
    EXPECT_EQ(page->m_modeItems[0]->m_label->GetLabelText(), "3840 x 2160 @ 60");
    EXPECT_EQ(page->m_modeItems[1]->m_label->GetLabelText(), "4000 x 2464 @ 60");
    EXPECT_EQ(page->m_modeItems[2]->m_label->GetLabelText(), "4160 x 2464 @ 58");
    EXPECT_EQ(page->m_modeItems[0]->GetSize().x, page->m_sidebar->GetSize().x);
    EXPECT_TRUE(page->m_sidebar->IsShown());

    page->SetDevice(row);
    // Rebuilding for the same row leaves the count unchanged: the old items leave the list as the
    // new ones join it.
    EXPECT_EQ(PanelButton::s_buttons.size(), listed);
    page->SetDevice(nullptr);
    // Without a device, exactly the three side-bar items leave the list, and no SidebarItem stays
    // behind.
    EXPECT_EQ(PanelButton::s_buttons.size(), listed - 3);
    EXPECT_TRUE(page->m_modeItems.empty());
    EXPECT_FALSE(page->m_sidebar->IsShown());
    EXPECT_EQ(page->m_entry, nullptr);
    EXPECT_EQ(page->m_selectedMode, -1);
    for (PanelButton* button : PanelButton::s_buttons)
        EXPECT_EQ(dynamic_cast<SidebarItem*>(button), nullptr);
}

TEST_F(ConfigPage, TheConnectionAdviceOpensOnlyForAConnectionProblemAndFollowsTheMode)
{
    Open(goodTarvo, L"HDMI-1");
    // The HDMI connection has no problem, so a press on its row opens nothing.
    PressRow(page->m_connectionItem);
    EXPECT_FALSE(window->m_sideFrame->IsShown()) << "nothing to advise";

    // No mode of a SOLV-2 goes over DVI.
    Open(solvOnDvi, L"DVI-2");
    PressUntil(page->m_connectionItem->m_infoButton, [&] { return window->m_sideFrame->IsShown(); });
    EXPECT_EQ(window->m_sideTitleLabel->GetLabelText(), "Connection");
    EXPECT_EQ(window->m_sideSubtitleLabel->GetLabelText(), "DVI");
    auto* advice = dynamic_cast<SelectConnector*>(window->m_helpPage);
    ASSERT_NE(advice, nullptr);
    ASSERT_TRUE(advice->m_mode.has_value());
    EXPECT_EQ(advice->m_mode->width, 3840);
    EXPECT_EQ(advice->m_connectionClass, 2);
    EXPECT_EQ(advice->m_connectionState, 3);
    // Selecting the 4000-wide mode rebuilds the advice for that mode, and the content panel holds
    // only the new page.
    PressUntil(page->m_modeItems[1], [&] { return page->m_selectedMode == 1; });
    EXPECT_TRUE(window->m_sideFrame->IsShown()) << "opened again for the new mode";
    advice = dynamic_cast<SelectConnector*>(window->m_helpPage);
    ASSERT_NE(advice, nullptr);
    EXPECT_EQ(advice->m_mode->width, 4000);
    EXPECT_EQ(window->m_sideContentPanel->GetChildren().size(), 1u);
    // The side frame's close button hides it; closed, it stays closed.
    PressUntil(window->m_buttonClose, [&] { return !window->m_sideFrame->IsShown(); });
    // After the close button hides the frame, a new selection does not open it again.
    PressUntil(page->m_modeItems[0], [&] { return page->m_selectedMode == 0; });
    EXPECT_FALSE(window->m_sideFrame->IsShown());

    Open(halfRateSolv, L"DP-1");
    // A press on the row's margin opens the same advice, here for the DisplayPort link.
    PressRowUntil(page->m_connectionItem, [&] { return window->m_sideFrame->IsShown(); });
    EXPECT_EQ(window->m_sideSubtitleLabel->GetLabelText(), "DisplayPort");
    Relayout();
    EXPECT_TRUE(saveSettledUiShot(*frame, "config-page-solv2-half-rate"));
}

// The row's texts lie in a panel of their own: a press on any of them, as
// on its icons and its margin, does what a press on its icon does.
TEST_F(ConfigPage, APressAnywhereOnACheckRowOpensItsHelp)
{
    // No mode of a SOLV-2 goes over DVI; the graphics-card help tells of
    // rendering on another adapter.
    Open(solvOnDvi, L"DVI-2");
    // With rendering on another adapter, the graphics-card row also has help to open, so both rows
    // can be pressed.
    dialog.otherAdapter = true;
    for (AdjustDeviceConfigItem* item : {page->m_gpuItem, page->m_connectionItem}) {
        SCOPED_TRACE(item->m_categoryLabel->GetLabelText());
        const std::pair<const char*, std::function<void()>> presses[] = {
            {"category icon", [&] { Press(item->m_statusIcon); }},
            {"category", [&] { Press(item->m_categoryLabel); }},
            {"name", [&] { Press(item->m_nameLabel); }},
            {"verdict", [&] { Press(item->m_statusLabel); }},
            {"state icon", [&] { Press(item->m_stateIcon); }},
            {"margin", [&] { PressRow(item); }},
        };
        for (const auto& [where, press] : presses) {
            SCOPED_TRACE(where);
            // The help is hidden before each press, so every press has to open it again on its
            // own.
            window->HideHelp();
            press();
            EXPECT_TRUE(processWxEventsUntil([&] { return window->m_sideFrame->IsShown(); }));
        }
    }
}

TEST_F(ConfigPage, TheScreenRowOpensTheDisplaySettingsOrTheMosaicNotice)
{
    Open(goodTarvo, L"HDMI-1");
    // Shrinking the device size puts the screen row in its DPI-scaling state, 4, where a press
    // launches the display settings instead of a help panel.
    row->m_device.info.width = 1280;
    row->m_device.info.height = 720;
    page->SetDevice(row);
    ASSERT_EQ(page->m_screenState, 4);
    PressRow(page->m_screenItem);
    // The launch is asynchronous, so the test waits for the recorded command line.
    ASSERT_TRUE(processWxEventsUntil([&] { return !launched.empty(); }));
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"gnome-control-center", "display"}}));
    EXPECT_FALSE(window->m_sideFrame->IsShown());

    launched.clear();
    Open(mosaic, L"HDMI-1");
    // With the mosaic, the screen state is 6 and a press opens the VirtualScreen notice rather
    // than launching anything.
    ASSERT_EQ(page->m_screenState, 6);
    PressRowUntil(page->m_screenItem, [&] { return window->m_sideFrame->IsShown(); });
    auto* notice = dynamic_cast<VirtualScreen*>(window->m_helpPage);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(window->m_sideTitleLabel->GetLabelText(), "Screen");
    EXPECT_EQ(notice->m_supportLink->GetURL(), "https://www.veltrano.example/support/contact");
    EXPECT_TRUE(launched.empty());
    Relayout();
    saveUiShot(screenPixels(*frame), "config_page_mosaic");
    // Only the notice's control-panel button launches a program, and it launches a different one
    // from the DPI case.
    PressUntil(notice->m_controlPanelButton, [&] { return !launched.empty(); });
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"nvidia-settings"}}));

    // Other states open nothing.
    launched.clear();
    // In the good state a press neither launches a program nor opens help.
    Open(goodTarvo, L"HDMI-1");
    PressRow(page->m_screenItem);
    EXPECT_TRUE(launched.empty());
    EXPECT_FALSE(window->m_sideFrame->IsShown());
}

} // namespace
