#pragma once
// The device selection dialog built in the test's process on a simulated
// machine, with its ini file under XDG_CONFIG_HOME and a clock the test
// moves.

#include "adapter_button.h"
#include "adjust_device_config.h"
#include "auto_start_setting.h"
#include "device_entry.h"
#include "device_selection_form.h"
#include "form_kit.h"
#include "no_device_entry.h"
#include "on_off_switch.h"
#include "selection_ui_setup.h"
#include "settings.h"
#include "simulated_press.h"
#include "support/file_text.h"
#include "support/wx_test_application.h"

#include "externals/edid_device_library/vendor_fixture.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// The dialog opened up: its members, and a clock that stands still until
// the test moves it.
struct InspectedDialog : DeviceSelectionForm {
    using DeviceSelectionForm::DeviceSelectionForm;
    int64_t Now() const override { return now; }
    int64_t now = 5'000'000'000;

    using DeviceSelectionForm::_result;
    using DeviceSelectionForm::m_adapterButtonPanel;
    using DeviceSelectionForm::m_adapterButtons;
    using DeviceSelectionForm::m_adapters;
    using DeviceSelectionForm::m_adjustDeviceConfig;
    using DeviceSelectionForm::m_adjustDeviceConfigWindow;
    using DeviceSelectionForm::m_autoStart;
    using DeviceSelectionForm::m_autoStartBegin;
    using DeviceSelectionForm::m_autoStartDelay;
    using DeviceSelectionForm::m_autoStartTimer;
    using DeviceSelectionForm::m_busy;
    using DeviceSelectionForm::m_bottomBar;
    using DeviceSelectionForm::m_chosenDevice;
    using DeviceSelectionForm::m_columnHeaderPanel;
    using DeviceSelectionForm::m_contentPanel;
    using DeviceSelectionForm::m_detection;
    using DeviceSelectionForm::m_detectionIndicatorTime;
    using DeviceSelectionForm::m_detectionPanel;
    using DeviceSelectionForm::m_deviceCache;
    using DeviceSelectionForm::m_deviceList;
    using DeviceSelectionForm::m_devices;
    using DeviceSelectionForm::m_gpuPanel;
    using DeviceSelectionForm::m_gpuSettingChanged;
    using DeviceSelectionForm::m_infoButton;
    using DeviceSelectionForm::m_noDeviceEntry;
    using DeviceSelectionForm::m_overrideGpu;
    using DeviceSelectionForm::m_quitButton;
    using DeviceSelectionForm::m_refreshTimer;
    using DeviceSelectionForm::m_requestedDevice;
    using DeviceSelectionForm::m_rows;
    using DeviceSelectionForm::m_selectedAdapter;
    using DeviceSelectionForm::m_selectedAdapterHighPart;
    using DeviceSelectionForm::m_selectedAdapterLowPart;
    using DeviceSelectionForm::m_settings;
    using DeviceSelectionForm::m_settingsButton;
    using DeviceSelectionForm::m_settingsWindow;
    using DeviceSelectionForm::m_subWindow;
    using DeviceSelectionForm::m_subtitleLabel;
    using DeviceSelectionForm::m_titleBar;
    using DeviceSelectionForm::m_titleLabel;
};

// A desk monitor and, for each name given, a TARVO-2.1 (serials 123, 124,
// ...) beside it on an NVIDIA card, with an Intel chip as second adapter.
// The desk is as wide as the test screen, so the dialog centred there lies
// on the desk and no row finds the dialog on its device.
inline std::string TarvoMachine(int slms, const std::string& extra = "")
{
    std::string text = R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc="NVIDIA GeForce RTX 3060"
adapter igpu pci=8086:9BC8 vram=512 shared desc="Intel(R) UHD Graphics 630"
driver  gpu0 nvidia
monitor desk adapter=gpu0 connector=DP id=DEL product=0x4123 name="DELL U2720Q" serial=7
screen  desk 3840x2160@60 at 0,0 primary
)";
    for (int i = 0; i < slms; ++i) {
        const std::string name = "slm" + std::to_string(i);
        text += "monitor " + name + " adapter=gpu0 connector=HDMI id=QVR product=0x8132 name=\"QV TARVO-2.1\" serial=" +
                std::to_string(123 + i) + "\n";
        text += "screen " + name + " 1920x1080@60 at " + std::to_string(3840 + 1920 * i) + ",0\n";
    }
    return text + extra;
}

// With the refresh timer stopped: shows the pass that ran, then lets the
// next pass run to its end on the machine installed now.
inline void ShowPassAndDetect(InspectedDialog* form)
{
    ASSERT_TRUE(processWxEventsUntil(
        [&] { return DeviceDetectionGetState(&form->m_detection) != DetectionStateRunning; }));
    form->m_busy = true;
    form->UpdateDeviceList();
    form->m_busy = false;
    ASSERT_TRUE(processWxEventsUntil(
        [&] { return DeviceDetectionGetState(&form->m_detection) == DetectionStateSucceeded; }));
}

class SelectionDialog : public VendorMachine {
protected:
    void SetUp() override
    {
        VendorMachine::SetUp();
        PrepareSelectionUi();
        const char* config = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(config, nullptr);
        folder = std::filesystem::path(config) / "Veltrano" / "EDID Device Detection";
        std::filesystem::create_directories(folder);
        iniPath = folder / "Pixolune.ini";
        std::filesystem::remove(iniPath);
    }
    void TearDown() override
    {
        CloseDialog();
        EndBitmapGroups();
        VendorMachine::TearDown();
    }

    // Ends the dialog, when it is still there, and lets its result and
    // ini file go, for the next Open.
    void CloseDialog()
    {
        if (dialog) {
            dialog->Close(true);
            EXPECT_TRUE(processWxEventsUntil([&] { return !dialog; }));
        }
        DeviceDetectionRelease(&result.detection, 1);
        result = DeviceSelectionResult{};
        delete config;
        config = nullptr;
    }

    // Writes the ini file and opens the dialog on the described machine.
    void Open(const std::string& ini, const std::string& machine)
    {
        {
            std::ofstream file(iniPath);
            file << ini;
        }
        install(machine);
        config = new wxFileConfig("", "", iniPath.string(), "", wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE,
                                  wxConvAuto());
        auto* form = new InspectedDialog(config, "Pixolune", "3.1", "5664", "3.1.0.5664");
        dialog = form;
        form->SetResult(&result);
        form->Show();
        processWxEventsUntil([&] { return form->IsShownOnScreen(); });
    }

    InspectedDialog* Dialog() { return static_cast<InspectedDialog*>(dialog.get()); }

    // Opens the dialog without auto-start, waits for its `rows` device rows
    // and stops its refresh timer, so that the test steps the detection
    // itself; none when the rows never came.
    InspectedDialog* OpenHeld(const std::string& machine, size_t rows)
    {
        Open("AutoStart=0\n", machine);
        InspectedDialog* form = Dialog();
        if (!Until([&] { return form->m_rows.size() == rows; }))
            return nullptr;
        form->m_refreshTimer.Stop();
        return form;
    }

    // Waits for the dialog's own ticks to reach the state.
    template <typename Condition>
    bool Until(Condition condition)
    {
        return processWxEventsUntil(condition);
    }

    std::string IniText() const { return file_text(iniPath); }

    std::filesystem::path folder;
    std::filesystem::path iniPath;
    wxFileConfig* config = nullptr;
    wxWeakRef<wxWindow> dialog;
    DeviceSelectionResult result{};
};
