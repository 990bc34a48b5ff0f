/*
 * Shows the system information report in a modal window. The constructor writes the report into
 * the read-only text once. Presses on the title are handed to the title bar, and presses on Copy
 * and OK copy the report or close the window.
 */
#include "system_info_form.h"

#include "bind_with_children.h"
#include "form_kit.h"
#include "title_bar_press.h"

#include "edid_device_library/device_detection.h"
#include "process/support/text_encoding.h"
#include "ui/system_info/system_info_report.h"

#include <sstream>

wxBEGIN_EVENT_TABLE(SystemInfoForm, SystemInfoFormBase)
    EVT_SHOW(SystemInfoForm::OnShow)
wxEND_EVENT_TABLE()

SystemInfoForm::SystemInfoForm(wxWindow* parent, DeviceDetectionHandle& detection,
                               const std::vector<const DeviceInfo*>& devices)
    : SystemInfoFormBase(parent, wxID_ANY, FormText("System Information"), wxDefaultPosition, wxSize(800, 800),
                         wxBORDER_NONE)
{
    SetSize(DipToPx(GetMinSize()));
    std::ostringstream report;
    writeSystemInfoReport(detection, devices, nullptr, report);
    // Names the report could not make UTF-8 still show, as Latin-1.
    m_reportText->SetValue(wxString(utf8_to_wide_latin1_fallback(report.str())));
    m_titleLabel->Bind(wxEVT_LEFT_DOWN, &SystemInfoForm::OnTitleLeftDown, this);
    BindWithChildren(m_buttonCopy, wxEVT_LEFT_DOWN, &SystemInfoForm::OnCopy, this);
    BindWithChildren(m_buttonOk, wxEVT_LEFT_DOWN, &SystemInfoForm::OnOk, this);
}

void SystemInfoForm::OnTitleLeftDown(wxMouseEvent& event)
{
    HandPressToTitleBar(event, m_titleBar);
}

void SystemInfoForm::OnCopy(wxMouseEvent&)
{
    // Selecting all is what lets Copy take the whole report; the selection is dropped afterwards
    // so the text shows unselected.
    m_reportText->SelectAll();
    m_reportText->Copy();
    m_reportText->SelectNone();
}

void SystemInfoForm::OnOk(wxMouseEvent&)
{
    EndModal(wxID_OK);
}

void SystemInfoForm::OnShow(wxShowEvent&)
{
    // Focus on the report lets the keyboard scroll it as soon as the window appears.
    m_reportText->SetFocus();
}

int RunSystemInfoForm(wxWindow* opener, DeviceDetectionHandle& detection)
{
    // Device pointers are gathered in index order from 0 to count-1; a count of 0 gives a report
    // with an empty device list.
    std::vector<const DeviceInfo*> devices;
    const int count = DeviceDetectionGetDeviceCount(&detection);
    for (int index = 0; index < count; ++index)
        devices.push_back(DeviceDetectionGetDeviceInfo(&detection, index));
    SystemInfoForm form(opener, detection, devices);
    form.CentreOnParent(wxBOTH);
    return form.ShowModal();
}
