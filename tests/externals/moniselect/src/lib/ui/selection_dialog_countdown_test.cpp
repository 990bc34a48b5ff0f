// The auto-start countdown: the compact dialog counts down on its own
// clock and takes the only device; anything else cancels it or makes it
// wait.

#include "comma_locale.h"
#include "selection_dialog_fixture.h"

#include "support/wx_screen_pixels.h"

#include "device_evaluation.h"

namespace {

constexpr int64_t tenthOfASecond = 100'000'000;

// "Starting in 2.9 seconds..." for 29 tenths.
wxString CountdownText(int tenths)
{
    return wxString::Format("Starting in %i.%i seconds...", tenths / 10, tenths % 10);
}

class Countdown : public SelectionDialog,
                  public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SelectionDialog::SetUp();
        if (!GetParam())
            return;
        locale.Enter();
    }
    void TearDown() override
    {
        SelectionDialog::TearDown();
        if (!GetParam())
            return;
        locale.Leave();
    }
    CommaDecimalLocale locale;
};

TEST_P(Countdown, TakesTheOnlyDeviceAfterTheDelay)
{
    Open("", TarvoMachine(1));
    InspectedDialog* form = Dialog();
    // The compact form: the blue title bar, no column headers, no bottom bar.
    EXPECT_TRUE(form->m_autoStart);
    EXPECT_FALSE(form->m_columnHeaderPanel->IsShown());
    EXPECT_FALSE(form->m_bottomBar->IsShown());
    ASSERT_TRUE(Until([&] { return form->m_autoStartTimer.IsRunning(); }));
    ASSERT_EQ(form->m_rows.size(), 1u);
    const wxSize compact(DipToPx(1280), DipToPx(280));
    EXPECT_TRUE(Until([&] { return screenWindowSize(*form) == compact; }))
        << "the X server's " << screenWindowSize(*form).y << " pixels high";
    // The picture shows the first step of the countdown.
    const int64_t begin = form->m_autoStartBegin;
    form->now = begin + tenthOfASecond;
    ASSERT_TRUE(Until([&] { return form->m_subtitleLabel->GetLabel() == CountdownText(29); }));
    const wxImage shown = screenPixels(*form);
    saveUiShot(shown, "selection-countdown");
    if (shown.IsOk()) {
        const wxPoint bar = form->m_titleBar->GetPosition() + wxPoint(4, 4);
        EXPECT_EQ(wxColour(shown.GetRed(bar.x, bar.y), shown.GetGreen(bar.x, bar.y), shown.GetBlue(bar.x, bar.y)),
                  wxColour(8, 85, 164));
    }

    for (int tenth = 1; tenth <= 30; ++tenth) {
        form->now = begin + tenth * tenthOfASecond;
        ASSERT_TRUE(Until([&] { return form->m_subtitleLabel->GetLabel() == CountdownText(30 - tenth); }))
            << form->m_subtitleLabel->GetLabel();
    }
    // At the delay itself nothing is taken yet.
    EXPECT_EQ(form->m_chosenDevice, nullptr);
    EXPECT_TRUE(form->IsShown());
    ASSERT_EQ(form->m_rows.front().first->m_device.info.model, uint32_t(DeviceModelTarvo21));

    form->now += 1'000'000;
    ASSERT_TRUE(Until([&] { return !form->IsShown(); }));
    EXPECT_EQ(form->m_subtitleLabel->GetLabel(), "");
    // The finish step fills the result and ends the dialog; no pixel size
    // is asked on the way.
    ASSERT_TRUE(Until([&] { return !dialog; }));
    // A tick may have shown a newer pass meanwhile: the same device, from
    // the list handed over.
    ASSERT_NE(result.device, nullptr);
    EXPECT_EQ(result.device->model, uint32_t(DeviceModelTarvo21));
    EXPECT_EQ(result.device->serial, 123u);
    EXPECT_NE(DeviceDetectionFindDevice(&result.detection, result.device), nullptr);
    EXPECT_EQ(result.graphicsApi, 0);
    EXPECT_EQ(std::wstring(result.adapterDescription), L"NVIDIA GeForce RTX 3060");
    EXPECT_EQ(result.adapterLuidLowPart, 0xC6A1u);
    EXPECT_EQ(result.adapterLuidHighPart, 2);
}

INSTANTIATE_TEST_SUITE_P(Locales, Countdown, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CommaDecimal" : "C"; });

TEST_F(SelectionDialog, WithoutARowTheCountdownWaits)
{
    Open("", TarvoMachine(0));
    InspectedDialog* form = Dialog();
    ASSERT_TRUE(Until([&] { return form->m_noDeviceEntry != nullptr; }));
    EXPECT_FALSE(form->m_autoStartTimer.IsRunning());
    EXPECT_EQ(form->m_subtitleLabel->GetLabel(), "");
    EXPECT_TRUE(form->m_autoStart);
    // A device plugged in later starts it.
    install(TarvoMachine(1));
    ASSERT_TRUE(Until([&] { return form->m_autoStartTimer.IsRunning(); }));
    EXPECT_EQ(form->m_rows.size(), 1u);
    EXPECT_EQ(form->m_noDeviceEntry, nullptr);
    // Unplugged again: the countdown stops and waits, still armed.
    install(TarvoMachine(0));
    ASSERT_TRUE(Until([&] { return !form->m_autoStartTimer.IsRunning(); }));
    EXPECT_EQ(form->m_subtitleLabel->GetLabel(), "");
    EXPECT_TRUE(form->m_autoStart);
}

TEST_F(SelectionDialog, TwoRowsOrAProblemCancelTheCountdownForGood)
{
    struct Case {
        const char* what;
        std::string machine;
    };
    const Case cases[] = {
        {"two devices", TarvoMachine(2)},
        // The desk's source offers only its own mode: the clone is the problem.
        {"a cloned device", R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc="NVIDIA GeForce RTX 3060"
driver  gpu0 nvidia
monitor desk adapter=gpu0 connector=DP   id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk 1280x1024@60 at 0,0 primary
screen  slm 1280x1024@60 at 0,0
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open("", c.machine);
        InspectedDialog* form = Dialog();
        ASSERT_TRUE(Until([&] { return !form->m_autoStart; }));
        EXPECT_FALSE(form->m_autoStartTimer.IsRunning());
        EXPECT_TRUE(form->m_columnHeaderPanel->IsShown());
        EXPECT_TRUE(form->m_bottomBar->IsShown());
        EXPECT_FALSE(form->m_subtitleLabel->IsShown());
        const wxSize full(DipToPx(1280), DipToPx(720));
        EXPECT_EQ(form->GetSize(), full);
        EXPECT_TRUE(Until([&] { return screenWindowSize(*form) == full; }))
            << "the X server's " << screenWindowSize(*form).y << " pixels high";
        for (auto& [row, spacer] : form->m_rows) {
            EXPECT_FALSE(row->m_quitButton->IsShown());
            EXPECT_EQ(row->m_configureLabel->GetLabel(), "Configure\nDevice");
        }
        // For good: one good device later does not arm it again.
        install(TarvoMachine(1));
        ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1 && !form->m_rows.front().first->m_hasProblem; }));
        EXPECT_FALSE(form->m_autoStart);
        EXPECT_FALSE(form->m_autoStartTimer.IsRunning());
        CloseDialog();
    }
}

// The dialog opens centred on the 3840-pixel screen, its centre at x 1920,
// and its row a little left of that. An SLM whose screen starts there lies
// beside the row: whether the dialog is on the device's screen is judged
// on the row as laid out, not as first made.
TEST_F(SelectionDialog, TheCountdownRunsBesideTheSlmAndStopsOnIt)
{
    struct Case {
        int slmX;
        bool counting;
    };
    for (const Case c : {Case{1920, true}, Case{1980, true}, Case{1800, false}}) {
        SCOPED_TRACE(testing::Message() << "SLM at " << c.slmX << ",0");
        Open("", R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc="NVIDIA GeForce RTX 3060"
driver  gpu0 nvidia
monitor desk adapter=gpu0 connector=DP   id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk 1920x1080@60 at 0,0 primary
screen  slm  1920x1080@60 at )" + std::to_string(c.slmX) + ",0\n");
        InspectedDialog* form = Dialog();
        const wxRect placed = form->GetScreenRect();
        ASSERT_EQ(placed.x + placed.width / 2, 1920);
        // The tick that makes the row decides on the countdown.
        ASSERT_TRUE(Until([&] { return form->m_rows.size() == 1; }));
        DeviceEntry* row = form->m_rows.front().first;
        EXPECT_EQ(row->m_hasProblem, !c.counting);
        EXPECT_EQ(form->m_autoStart, c.counting);
        EXPECT_EQ(form->m_autoStartTimer.IsRunning(), c.counting);
        if (!c.counting) {
            int32_t modeState = 0, connectionState = 0, screenState = 0, overall = 0, connectionClass = 0;
            row->EvaluateState(-1, true, modeState, connectionState, screenState, overall, connectionClass);
            EXPECT_EQ(screenState, ScreenStateDialogOnDevice);
        }
        CloseDialog();
    }
}

} // namespace
