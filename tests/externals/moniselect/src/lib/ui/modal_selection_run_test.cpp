// The dialog run modally inside a wx application that already runs: the
// auto-start hands back a complete result, the settings file is written
// unless it is too large to be ours, and the tray's close ends the dialog
// through its finish step.

#include "device_selection.h"
#include "device_selection_state.h"
#include "selection_dialog_fixture.h"
#include "shows_device_row.h"

#include "edid_device_library/detection_thread.h"
#include "externals/edid_device_library/test_log.h"
#include "support/device_block.h"
#include "support/wx_screen_pixels.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

class ModalSelectionRun : public SelectionDialog {
protected:
    // Runs the dialog on the machine with the ini text, calling `whileOpen`
    // on every tick of a 50 ms timer while it is open. A dialog still open
    // after 300 ticks has its loop ended, so that a lost end fails the test.
    int32_t Run(const std::string& ini, const std::string& machine,
                const std::function<void(wxDialog&)>& whileOpen = {})
    {
        std::ofstream(iniPath) << ini;
        install(machine);
        int ticks = 0;
        wxTimer tick;
        tick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxDialog* open = OpenDeviceSelectionDialog();
            if (!open)
                return;
            if (++ticks > 300 && open->IsModal())
                open->EndModal(99);
            else if (whileOpen)
                whileOpen(*open);
        });
        tick.Start(50);
        const int32_t answer = ShowDeviceSelection(L"Pixolune", L"3.1", L"5664", L"3.1.0.5664", result);
        tick.Stop();
        return answer;
    }

    // The text between the device block's lines in the process log.
    std::string DeviceBlock() const { return device_block(log.contents()).value_or("<none>"); }

    TestLog log{"modal_selection_run_test"};
};

TEST_F(ModalSelectionRun, TheAutoStartHandsBackACompleteResult)
{
    ASSERT_EQ(Run("AutoStart=1000\n", TarvoMachine(1)), 1);
    EXPECT_EQ(OpenDeviceSelectionDialog(), nullptr);
    // The dialog is gone: what the result names lives in the caller's list.
    ASSERT_NE(result.device, nullptr);
    EXPECT_EQ(result.device->model, uint32_t(DeviceModelTarvo21));
    EXPECT_EQ(result.device->serial, 123u);
    EXPECT_EQ(DeviceDetectionFindDevice(&result.detection, result.device)->info.serial, 123u);
    std::string info;
    DeviceGetInfoText(&result.detection, result.device, info);
    EXPECT_NE(info.find("Serial:     123"), std::string::npos) << info;
    EXPECT_EQ(DeviceBlock(), info);
    EXPECT_EQ(result.graphicsApi, 0);
    // The dialog's background detection was stopped and joined with it.
    EXPECT_EQ(DeviceDetectionThreadCount().alive, result.detection.thread ? 1 : 0);

    const std::string ini = IniText();
    EXPECT_NE(ini.find("AutoStart=1000"), std::string::npos) << ini;
    EXPECT_NE(ini.find("GraphicsAPI=Direct3D11"), std::string::npos) << ini;
}

// A settings file of up to 1 MiB is read and written back; one larger is
// neither: the dialog counts down from the default 3 s.
TEST_F(ModalSelectionRun, ASettingsFileOverOneMiBIsNeitherReadNorWritten)
{
    const std::string setting = "AutoStart=1000\n";
    const struct {
        size_t size;
        bool read;
    } cases[] = {{size_t(1) << 20, true}, {(size_t(1) << 20) + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Comment lines fill the file up to its size.
        std::string ini = setting;
        while (ini.size() < c.size) {
            const size_t line = std::min<size_t>(100, c.size - ini.size());
            ini += line == 1 ? std::string("\n") : ";" + std::string(line - 2, 'x') + "\n";
        }
        ASSERT_EQ(ini.size(), c.size);
        // The dialog's own member, reached through the inspecting class.
        int32_t DeviceSelectionForm::*const autoStartDelay = &InspectedDialog::m_autoStartDelay;
        int32_t delay = 0;
        ASSERT_EQ(Run(ini, TarvoMachine(1),
                      [&](wxDialog& open) { delay = dynamic_cast<DeviceSelectionForm&>(open).*autoStartDelay; }),
                  1);
        EXPECT_EQ(delay, c.read ? 1000 : 3000);
        const std::string afterwards = IniText();
        const std::string notRead = "bytes, more than 1048576: it is neither read nor written, the defaults are used.";
        if (c.read) {
            EXPECT_NE(afterwards.find("GraphicsAPI=Direct3D11"), std::string::npos);
            EXPECT_NE(afterwards.find(setting), std::string::npos);
            EXPECT_EQ(log.contents().find(notRead), std::string::npos);
        } else {
            EXPECT_EQ(afterwards, ini);
            EXPECT_NE(log.contents().find("Pixolune.ini\" has 1048577 " + notRead), std::string::npos)
                << log.contents();
        }
        DeviceDetectionRelease(&result.detection, 1);
        result = DeviceSelectionResult{};
    }
}

TEST_F(ModalSelectionRun, TheTraysCloseEndsItWithTheListHandedOver)
{
    bool closed = false;
    int32_t secondRun = -1;
    DeviceSelectionResult second;
    std::memset(&second, 0xA5, sizeof second);
    const int32_t answer = Run("AutoStart=0\n", TarvoMachine(1), [&](wxDialog& open) {
        if (closed || !ShowsADeviceRow(open))
            return;
        const wxImage shown = screenPixels(open);
        saveUiShot(shown, "selection-dialog-modal");
        if (shown.IsOk()) {
            EXPECT_EQ(wxColour(shown.GetRed(4, 4), shown.GetGreen(4, 4), shown.GetBlue(4, 4)), wxColour(8, 85, 164));
        }
        // One dialog at a time.
        secondRun = RunDeviceSelectionForm(L"Pixolune", L"3.1", L"5664", L"3.1.0.5664", true, second);
        closed = true;
        CloseDeviceSelection();
    });
    ASSERT_TRUE(closed);
    EXPECT_EQ(secondRun, 0);
    EXPECT_TRUE(std::all_of(reinterpret_cast<const unsigned char*>(&second),
                            reinterpret_cast<const unsigned char*>(&second) + sizeof second,
                            [](unsigned char byte) { return byte == 0; }));

    EXPECT_EQ(answer, 0);
    EXPECT_EQ(OpenDeviceSelectionDialog(), nullptr);
    EXPECT_EQ(result.device, nullptr);
    ASSERT_NE(result.detection.devices, nullptr);
    // The shown list: the desk monitor and the SLM.
    EXPECT_EQ(DeviceDetectionGetDeviceCount(&result.detection), 2);
    EXPECT_EQ(DeviceBlock(), "");
    EXPECT_NE(IniText().find("GraphicsAPI=Direct3D11"), std::string::npos) << IniText();
}

} // namespace
