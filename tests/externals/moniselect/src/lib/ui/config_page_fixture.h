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
#include "sidebar_item.h"
#include "support/wx_test_application.h"

#include "edid_device_library/device_detection.h"
#include "externals/edid_device_library/sim_machine.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

// The dialog as the page sees it.
struct DialogDouble : ConfigPageHost {
    void CloseSubWindow() override
    {
        ++closed;
        page->SetDevice(nullptr);
        m_busy = false;
    }
    AdjustDeviceConfig* page = nullptr;
    int closed = 0;
};

class ConfigPage : public SimMachine {
protected:
    void SetUp() override
    {
        SimMachine::SetUp();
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
        // The row stays off screen: only its place counts (for the check
        // whether the dialog lies on the device's screen).
        row = new DeviceEntry(frame, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxTAB_TRAVERSAL);
        row->Hide();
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
        frame->Destroy();
        wxTheApp->Yield(true);
        DeviceDetectionRelease(&handle, 1);
        SimMachine::TearDown();
    }

    // Detects the machine and opens the page for the device on `output`.
    void Open(const std::string& description, const std::wstring& output)
    {
        DeviceDetectionRelease(&handle, 0);
        install(description);
        ASSERT_EQ(DeviceDetectionStart(&handle, 0, 1), 1);
        for (int i = 0; i < int(handle.devices->size()); ++i) {
            DetectedDevice* device = handle.devices->at(size_t(i));
            if (device->gpuName == output)
                row->UpdateInfo(nullptr, i, &handle, *device, L"", false);
        }
        ASSERT_EQ(row->m_device.gpuName, output);
        calls();
        window->m_subtitleLabel->SetLabel(row->m_device.displayName);
        page->SetDevice(row);
        Relayout();
    }
    void Relayout()
    {
        LayoutAll(frame);
        wxTheApp->Yield(true);
    }

    // A real press at the middle of a shown window.
    static void Press(wxWindow* window)
    {
        wxUIActionSimulator mouse;
        const wxPoint centre = window->GetScreenRect().GetPosition() + window->GetSize() / 2;
        mouse.MouseMove(centre);
        processWxEventsUntil([&] { return wxGetMousePosition() == centre; });
        mouse.MouseClick();
        wxTheApp->Yield(true);
    }
    template <typename Condition>
    static void PressUntil(wxWindow* window, Condition condition)
    {
        Press(window);
        EXPECT_TRUE(processWxEventsUntil(condition));
    }

    wxFrame* frame = nullptr;
    SubWindow* window = nullptr;
    AdjustDeviceConfig* page = nullptr;
    DeviceEntry* row = nullptr;
    DialogDouble dialog;
    DeviceDetectionHandle handle{};
    std::vector<std::vector<std::string>> launched;
};
