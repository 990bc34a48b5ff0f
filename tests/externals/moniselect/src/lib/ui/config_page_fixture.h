#pragma once
// The device configuration page as the dialog shows it: a sub-window titled
// "Select Device Mode" holding the page, a stand-in for the dialog, and a
// device row made from a detection of a simulated machine.

#include "adjust_device_config.h"
#include "adjust_device_config_item.h"
#include "config_page_host.h"
#include "device_entry.h"
#include "form_inspection.h"
#include "platform/program_launcher.h"
#include "selection_ui_setup.h"
#include "sidebar_item.h"
#include "simulated_press.h"
#include "support/wx_test_application.h"

#include "externals/edid_device_library/vendor_fixture.h"

#include <wx/frame.h>
#include <wx/sizer.h>

// The dialog as the page sees it; its adapters are of no known vendor, and
// the test says whether it renders on another adapter than the device's.
struct DialogDouble : ConfigPageHost {
    void CloseSubWindow() override
    {
        ++closed;
        page->SetDevice(nullptr);
        m_busy = false;
    }
    uint32_t AdapterVendorOf(const DetectedDevice&) const override { return 0; }
    bool RendersOnOtherAdapter(const DetectedDevice&) const override { return otherAdapter; }
    bool otherAdapter = false;
    AdjustDeviceConfig* page = nullptr;
    int closed = 0;
};

class ConfigPage : public VendorMachine {
protected:
    void SetUp() override
    {
        VendorMachine::SetUp();
        PrepareSelectionUi();
        frame = new wxFrame(nullptr, wxID_ANY, "Device Selection", wxPoint(0, 0), wxSize(1500, 860));
        frame->SetBackgroundColour(wxColour(33, 33, 33));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        frame->SetSizer(sizer);
        window = new SubWindow(frame);
        window->m_titleLabel->SetLabel("Select Device Mode");
        sizer->Add(window, 1, wxEXPAND);
        page = new AdjustDeviceConfig(window->m_contentPanel);
        window->m_contentPanel->GetSizer()->Add(page, 0, wxEXPAND);
        dialog.page = page;
        dialog.m_helpUrl = "file:///run/user/1000/quorvel_helpfiles/";
        page->Setup(nullptr, window, &dialog);
        SetProgramLauncher([this](const std::vector<std::string>& arguments) {
            launched.push_back(arguments);
            return true;
        });
        frame->Show();
        processWxEventsUntil([&] { return frame->IsShownOnScreen(); });
    }
    void TearDown() override
    {
        SetProgramLauncher(nullptr);
        // GTK may still hold a frame-clock paint for the shown window: let it
        // run on a hidden window before the window goes.
        frame->Hide();
        wxTheApp->Yield(true);
        frame->Destroy();
        wxTheApp->Yield(true);
        VendorMachine::TearDown();
    }

    // Detects the machine and opens the page for the device on `output`.
    void Open(const std::string& description, const std::wstring& output)
    {
        detect(description);
        OpenRow(output);
        calls();
    }
    // Opens the page for the device on `output` of the handle's list.
    void OpenRow(const std::wstring& output)
    {
        // A new row, as for a newly detected device. It stays hidden: only
        // its place counts (whether the dialog lies on the device's screen).
        if (row)
            row->Destroy();
        row = new DeviceEntry(frame, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL);
        row->Hide();
        for (int i = 0; i < int(handle.devices->size()); ++i) {
            DetectedDevice* device = handle.devices->at(size_t(i));
            if (device->gpuName == output)
                row->UpdateInfo(nullptr, i, &handle, *device, L"", false);
        }
        ASSERT_EQ(row->m_device.gpuName, output);
        window->m_subtitleLabel->SetLabel(row->m_device.displayName);
        page->SetDevice(row);
        Relayout();
    }
    void Relayout()
    {
        LayoutAll(frame);
        wxTheApp->Yield(true);
    }

    // A real press at a point of a shown window (its middle by default).
    static void Press(wxWindow* window, wxPoint at = wxDefaultPosition) { SimulatedPress(window, at); }
    // A press on a check row itself, in the margin above its texts.
    static void PressRow(AdjustDeviceConfigItem* item) { Press(item, wxPoint(item->GetSize().x / 2, 2)); }
    template <typename Condition>
    static void PressUntil(wxWindow* window, Condition condition)
    {
        Press(window);
        EXPECT_TRUE(processWxEventsUntil(condition));
    }
    template <typename Condition>
    static void PressRowUntil(AdjustDeviceConfigItem* item, Condition condition)
    {
        PressRow(item);
        EXPECT_TRUE(processWxEventsUntil(condition));
    }

    wxFrame* frame = nullptr;
    SubWindow* window = nullptr;
    AdjustDeviceConfig* page = nullptr;
    DeviceEntry* row = nullptr;
    DialogDouble dialog;
    std::vector<std::vector<std::string>> launched;
};
