/*
 * Runs the device configuration page. SetDevice builds one side-bar item per mode and selects the
 * current or preferred mode. UpdateChecks asks DeviceEntry::EvaluateState for the mode, connection
 * and screen states, then redraws the check rows, the side-bar marks and the footer. The footer's
 * button calls DeviceSetMode, and modes that fail go into the entry's m_failedModes, which the
 * side bar and the footer then show. Presses on check rows open help panels in the sub-window's
 * side frame through ShowHelp. Setup must run before SetDevice, since the check rows and the
 * sub-window come from it.
 */
#include "adjust_device_config.h"

#include "adjust_device_config_item.h"
#include "bind_with_children.h"
#include "config_page_host.h"
#include "device_entry.h"
#include "device_evaluation.h"
#include "form_kit.h"
#include "gpu_help.h"
#include "select_connector.h"
#include "sidebar_item.h"
#include "system_openers.h"
#include "virtual_screen.h"

#include "edid_device_library/display_mode_control.h"
#include "edid_device_library/nvidia_control.h"
#include "ui/about/product_facts.h"

#include <wx/generic/hyperlink.h>

#include <algorithm>
#include <cmath>

namespace {

// NVIDIA's PCI vendor ID, compared with the vendor of the device's adapter.
constexpr uint32_t nvidiaVendorId = 0x10DE;

void SetLabelOf(StaticTextFixed* label, const char* text)
{
    label->SetLabelText(FormText(text));
}

} // namespace

AdjustDeviceConfig::AdjustDeviceConfig(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style)
    : AdjustDeviceConfigBase(parent, id, pos, size, style)
{
    // Stays hidden until a mode change starts.
    m_busyIndicator->Hide();
    BindWithChildren(m_changeModeButton, wxEVT_LEFT_DOWN, &AdjustDeviceConfig::OnChangeModeClick, this);
    BindWithChildren(m_cancelButton, wxEVT_LEFT_DOWN, &AdjustDeviceConfig::OnCancelClick, this);
    // Used as a one-shot timer after a mode change to repaint the selected side-bar item.
    m_refreshTimer.Bind(wxEVT_TIMER, &AdjustDeviceConfig::OnRefreshTimer, this);
}

AdjustDeviceConfig::~AdjustDeviceConfig()
{
    // Stopped so that no tick reaches a page being destroyed.
    m_refreshTimer.Stop();
}

void AdjustDeviceConfig::Setup(wxImageList*, SubWindow* subWindow, ConfigPageHost* form)
{
    m_subWindow = subWindow;
    m_form = form;
    BindWithChildren(m_subWindow->m_buttonClose, wxEVT_LEFT_DOWN, &AdjustDeviceConfig::OnHelpCloseClick, this);
    // The order of these calls is the order of the rows. The SLM row gets no handler, so presses
    // on it do nothing.
    m_gpuItem = AddCheck("status_gpu", "Graphics Card", &AdjustDeviceConfig::OnGpuClick);
    m_connectionItem = AddCheck("status_conn", "Connection", &AdjustDeviceConfig::OnConnectionClick);
    m_slmItem = AddCheck("status_slm", "Spatial Light Modulator", nullptr);
    m_screenItem = AddCheck("status_screen", "Screen Configuration", &AdjustDeviceConfig::OnScreenClick);
}

AdjustDeviceConfigItem* AdjustDeviceConfig::AddCheck(const char* icon, const char* category,
                                                     void (AdjustDeviceConfig::*handler)(wxMouseEvent&))
{
    auto* item = new AdjustDeviceConfigItem(m_checkList);
    item->SetTitle(icon, FormText(category));
    m_checkList->GetSizer()->Add(item, 0, wxEXPAND, 0);
    // The texts lie in a panel of the row (and the info button's icon in the
    // button): a press anywhere on the row counts.
    if (handler)
        BindWithDescendants(item, wxEVT_LEFT_DOWN, handler, this);
    return item;
}

void AdjustDeviceConfig::SetDevice(DeviceEntry* entry)
{
    m_entry = entry;
    // Reset before the null check, so a null entry leaves no selection, all states at 0 and the
    // side bar hidden.
    m_selectedMode = -1;
    m_modeApplied = false;
    m_modeState = m_connectionState = m_screenState = m_connectionClass = 0;
    m_modesSetByDesktop = entry && DeviceModesSetByDesktop();
    m_sidebar->Hide();
    // Child windows go at once, and with them their place in the list of
    // panel buttons that the dialog's hover timer walks.
    for (SidebarItem* item : m_modeItems)
        item->Destroy();
    m_modeItems.clear();
    if (!entry)
        return;
    const DetectedDevice& device = entry->m_device;
    // Each item's m_modeIndex is its position in modeList. The refresh rate is rounded, so 59.94
    // Hz shows as "1920 x 1080 @ 60".
    for (int i = 0; i < int(device.modeList.size()); ++i) {
        const DeviceMode& mode = device.modeList[size_t(i)];
        auto* item = new SidebarItem(m_sidebar, wxID_ANY, wxDefaultPosition, wxSize(m_sidebar->GetSize().x, -1),
                                     wxTAB_TRAVERSAL);
        item->m_modeIndex = i;
        // OnModeClick casts the pressed target back to a SidebarItem to read m_modeIndex.
        item->m_target = item;
        item->m_label->SetLabelText(
            wxString::Format("%i x %i @ %i", int(mode.width), int(mode.height), int(std::lround(mode.refreshRate))));
        BindWithChildren(item, wxEVT_LEFT_DOWN, &AdjustDeviceConfig::OnModeClick, this);
        m_sidebar->GetSizer()->Add(item, 0, 0, 0);
        m_modeItems.push_back(item);
    }
    m_sidebar->Show();
    int index = entry->GetCurrentModeIndex();
    if (index < 0)
        index = entry->GetPreferredMode();
    UpdateChecks(index);
}

bool AdjustDeviceConfig::ModeFailed(int index) const
{
    // A linear search over the indices of modes that failed to apply; OnChangeModeClick adds each
    // index only once.
    return std::find(m_entry->m_failedModes.begin(), m_entry->m_failedModes.end(), index) !=
           m_entry->m_failedModes.end();
}

void AdjustDeviceConfig::MarkSidebar()
{
    const wxColour white = FormColour("rgb(255,255,255)");
    const wxColour blue = FormColour("rgb(8,85,164)");
    for (int i = 0; i < int(m_modeItems.size()); ++i) {
        SidebarItem* item = m_modeItems[size_t(i)];
        // A failure takes precedence, so a current mode that failed shows "not supported".
        if (ModeFailed(i)) {
            item->m_subText->SetLabelText(FormText("not supported"));
            item->m_subText->Show();
        } else if (i == m_entry->m_device.info.currentMode) {
            item->m_subText->SetLabelText(FormText("current mode"));
            item->m_subText->Show();
        } else {
            item->m_subText->Hide();
        }
        // The selected item is drawn inverted: blue text on white instead of white on blue.
        const bool selected = i == m_selectedMode;
        item->m_label->SetForegroundColour(selected ? blue : white);
        item->SetButtonColour(selected ? white : blue, true);
        item->Layout();
        item->Refresh();
    }
}

void AdjustDeviceConfig::UpdateChecks(int index)
{
    m_selectedMode = index;
    // Read before HideHelp, so that help which was open can be reopened for the new mode at the
    // end.
    const bool helpWasShown = m_subWindow->m_sideFrame->IsShown();
    m_subWindow->HideHelp();
    MarkSidebar();

    int overall = 0;
    // EvaluateState fills the four state members and `overall` by reference. `overall` decides
    // which rows get the emphasised error icon: the graphics card at 0 or 1, the connection at 0
    // or 2, the screen at 0.
    m_entry->EvaluateState(index, true, m_modeState, m_connectionState, m_screenState, overall, m_connectionClass);
    const DetectedDevice& device = m_entry->m_device;

    // Graphics card.
    m_gpuItem->m_infoButton->Hide();
    const char* const gpuError = ErrorIcon(overall == 0 || overall == 1);
    const wxString gpu = device.gpuDescription;
    // A failed mode reads as unsupported whatever its state. A mode state not listed here leaves
    // the row as it was.
    if (ModeFailed(index))
        m_gpuItem->SetState(2, gpu, gpuError, FormText("Unsupported mode."));
    else if (m_modeState == ModeStateUsable)
        m_gpuItem->SetState(0, gpu, StatusGoodIcon, FormText("Selected mode supported."));
    else if (m_modeState == ModeStateUnsupported)
        m_gpuItem->SetState(2, gpu, gpuError, FormText("Unsupported mode."));
    else if (m_modeState == ModeStateNeedsCustomTiming)
        m_gpuItem->SetState(1, gpu, StatusWarnIcon, FormText("Apply mode to test."));
    else if (m_modeState == ModeStateLimitedRange)
        m_gpuItem->SetState(2, gpu, gpuError, FormText("The color range is limited."));
    else if (m_modeState == ModeStateQuadroMosaic)
        m_gpuItem->SetState(2, gpu, gpuError, FormText("Invalid Mosaic Configuration."));

    // Connection.
    const wxString connection = m_connectionClass == 5 && m_connectionState == ConnectionStateLowerRateOnly
                                    ? FormText("DisplayPort (Passive)")
                                    : wxString(ConnectionClassName(m_connectionClass));
    // The info button shows only when the connection fails, which is also the only case in which
    // OnConnectionClick acts.
    if (m_connectionState == ConnectionStateCarries) {
        m_connectionItem->m_infoButton->Hide();
        m_connectionItem->SetState(0, connection, StatusGoodIcon,
                                   FormText("The current connection supports this mode."));
    } else {
        m_connectionItem->m_infoButton->Show();
        m_connectionItem->SetState(2, connection, ErrorIcon(overall == 0 || overall == 2),
                                   m_connectionState == ConnectionStateLowerRateOnly
                                       ? FormText("The required refresh rate is not supported.")
                                       : FormText("The connection does not support this mode."));
    }

    // Spatial light modulator.
    m_slmItem->m_infoButton->Hide();
    // The SLM row always reports good.
    m_slmItem->SetState(0, device.displayName, StatusGoodIcon, FormText("The SLM is correctly configured."));

    // Screen set-up.
    struct ScreenCheck {
        bool info;
        const char* name;
        const char* message;
    };
    // Indexed by m_screenState. Entries with `info` set show the row's info button, and only
    // ScreenStateGood gets the good icon.
    static const ScreenCheck screenChecks[] = {
        {false, "Positioning and Mirroring", "The screen is correctly set up."},
        {false, "Refresh Rate", "The refresh rate is incorrect."},
        {false, "Refresh Rate", "The refresh rate is incorrect."},
        {false, "Positioning and Mirroring", "Mirroring the application screen."},
        {true, "Positioning and Mirroring", "DPI Scaling found."},
        {false, "Positioning and Mirroring", "Mirrored screen limits resolution."},
        {true, "Positioning and Mirroring", "NVIDIA Mosaic detected."},
    };
    // A state outside 0 to 6 leaves the screen row unchanged.
    if (m_screenState >= 0 && m_screenState <= 6) {
        const ScreenCheck& check = screenChecks[m_screenState];
        m_screenItem->m_infoButton->Show(check.info);
        const bool good = m_screenState == ScreenStateGood;
        m_screenItem->SetState(good ? 0 : 2, FormText(check.name), good ? StatusGoodIcon : ErrorIcon(overall == 0),
                               FormText(check.message));
    }

    UpdateFooter();
    // Whichever help was open, it is replaced by the connection help, and only while the
    // connection still fails.
    if (helpWasShown && m_connectionItem->m_infoButton->IsShown()) {
        wxMouseEvent reopen(wxEVT_LEFT_DOWN);
        OnConnectionClick(reopen);
    }
    Layout();
}

void AdjustDeviceConfig::UpdateFooter()
{
    const bool connectionCarries = m_connectionState == ConnectionStateCarries;
    // Any check short of good means the current mode needs repair.
    const bool needsRepair = m_modeState != ModeStateUsable || !connectionCarries || m_screenState != ScreenStateGood;
    const bool modeChangeable = m_modeState == ModeStateUsable || m_modeState == ModeStateNeedsCustomTiming ||
                                m_modeState == ModeStateLimitedRange;
    const bool screenAllowsMode = m_screenState != ScreenStateScaled && m_screenState != ScreenStateMosaic;
    // The desktop sets modes, and this mode has already failed here.
    const bool refusedByDesktop = m_modesSetByDesktop && ModeFailed(m_selectedMode);
    const char* const desktopHint = "On a Wayland desktop, change the mode in the desktop's display settings.";
    // The mode can be applied only when the mode is changeable, the connection carries it, and the
    // screen is neither scaled nor in Mosaic. Otherwise a hint explains what blocks it.
    if (modeChangeable && connectionCarries && screenAllowsMode) {
        if (refusedByDesktop)
            m_statusLabel->SetLabelText(FormText(desktopHint));
        m_statusLabel->Show(refusedByDesktop);
        // For the current mode, the button appears only to repair it. With all checks good it is
        // hidden and Cancel reads Close.
        if (m_selectedMode == m_entry->GetCurrentModeIndex()) {
            m_changeModeButton->Show(needsRepair);
            SetLabelOf(m_changeModeLabel, "Repair Mode");
            SetLabelOf(m_cancelLabel, needsRepair ? "Cancel" : "Close");
        } else {
            // Another mode gets the button unless it has already failed.
            m_changeModeButton->Show(!ModeFailed(m_selectedMode));
            SetLabelOf(m_changeModeLabel, "Change Mode");
            SetLabelOf(m_cancelLabel, "Cancel");
        }
        m_footerPanel->Layout();
        return;
    }
    // Of the blocked cases, only a mirrored screen keeps the button, since changing the mode
    // removes the mirroring.
    m_changeModeButton->Show(m_screenState == ScreenStateMirrored);
    SetLabelOf(m_cancelLabel, "Cancel");
    const char* hint = "";
    // The first matching cause, in this order, gives the hint.
    if (refusedByDesktop)
        hint = desktopHint;
    else if (m_screenState == ScreenStateMirrored)
        hint = "Change the mode to remove the mirroring.";
    else if (m_modeState == ModeStateUnsupported || m_modeState == ModeStateQuadroMosaic)
        // There the mode the monitor runs at is the desktop's.
        hint = m_modesSetByDesktop ? desktopHint : "Please resolve the issue with your graphics card.";
    else if (m_connectionState != ConnectionStateCarries)
        hint = "Please resolve the issue with your connection.";
    else if (m_screenState == ScreenStateScaled)
        hint = "Please change the DPI scaling to 100%.";
    m_statusLabel->SetLabelText(FormText(hint));
    m_statusLabel->Show();
    m_footerPanel->Layout();
}

void AdjustDeviceConfig::OnChangeModeClick(wxMouseEvent&)
{
    // Does nothing without a selection or a device.
    if (m_selectedMode < 0 || !m_entry)
        return;
    m_subWindow->HideHelp();
    // DeviceSetMode runs synchronously inside this busy span.
    m_form->m_busy = true;
    m_busyIndicator->Show();
    // Xwayland only pretends mode changes: on a Wayland desktop the desktop's
    // own display settings change modes, and nothing is tried here.
    m_modesSetByDesktop = DeviceModesSetByDesktop();
    const ModeSetResult result =
        m_modesSetByDesktop ? ModeSetFailed
                            : DeviceSetMode(&m_entry->m_device, m_selectedMode, ModeSetHowSet, m_permanentChanges ? 0x01 : 0);
    // Success re-runs the checks and sets m_modeApplied, so that ReportApplyFailure can later say
    // the mode did not take. The busy indicator stays shown until then.
    if (result == ModeSetDone) {
        UpdateChecks(m_selectedMode);
        m_modeApplied = true;
    } else if (m_modesSetByDesktop || (m_screenState != ScreenStateMirrored && result != ModeSetSizeNotOffered)) {
        if (!ModeFailed(m_selectedMode))
            m_entry->m_failedModes.push_back(m_selectedMode);
        m_busyIndicator->Hide();
        UpdateChecks(m_selectedMode);
    }
    m_form->m_busy = false;
    // Repaints the selected item 100 ms later.
    m_refreshTimer.StartOnce(100);
}

void AdjustDeviceConfig::OnRefreshTimer(wxTimerEvent&)
{
    // The bounds check covers the case in which no mode is selected or the items were rebuilt.
    if (m_selectedMode >= 0 && m_selectedMode < int(m_modeItems.size()))
        m_modeItems[size_t(m_selectedMode)]->Refresh();
}

void AdjustDeviceConfig::ReportApplyFailure()
{
    // The failure text goes only where a mode was applied and no other status is showing. The
    // indicator is hidden in every case.
    if (m_modeApplied && !m_statusLabel->IsShown()) {
        m_statusLabel->SetLabelText(FormText("Failed to apply mode. Maybe one of your components does not support this mode."));
        m_statusLabel->Show();
    }
    m_busyIndicator->Hide();
}

void AdjustDeviceConfig::OnCancelClick(wxMouseEvent&)
{
    m_subWindow->HideHelp();
    m_form->CloseSubWindow();
}

void AdjustDeviceConfig::OnHelpCloseClick(wxMouseEvent&)
{
    m_subWindow->HideHelp();
}

void AdjustDeviceConfig::OnModeClick(wxMouseEvent& event)
{
    // Presses whose target is not a side-bar item are ignored.
    if (auto* item = dynamic_cast<SidebarItem*>(PressedButtonTarget(event)))
        UpdateChecks(item->m_modeIndex);
}

void AdjustDeviceConfig::ShowHelp(const wxString& title, const wxString& name,
                                  const std::function<wxWindow*(wxWindow*)>& build)
{
    SubWindow& frame = *m_subWindow;
    frame.HideHelp();
    // Clear(true) deletes the previous help window before `build` makes the new one in the same
    // panel.
    frame.m_sideContentPanel->GetSizer()->Clear(true);
    frame.ShowHelp(title, name, build(frame.m_sideContentPanel));
}

void AdjustDeviceConfig::OnConnectionClick(wxMouseEvent&)
{
    if (m_connectionState == ConnectionStateCarries || !m_entry)
        return;
    const DeviceMode& mode = m_entry->m_device.modeList.at(size_t(m_selectedMode));
    // `build` runs inside ShowHelp before this returns, so the captured references are still valid
    // when it uses them.
    ShowHelp(FormText("Connection"), ConnectionClassName(m_connectionClass), [&](wxWindow* parent) {
        auto* advice = new SelectConnector(parent);
        advice->UpdateAdvice(m_connectionClass, mode, m_connectionState, m_form->m_helpUrl);
        return advice;
    });
}

AdjustDeviceConfig::GpuAdvice AdjustDeviceConfig::ChooseGpuAdvice() const
{
    const DetectedDevice& device = m_entry->m_device;
    const bool failed = ModeFailed(m_selectedMode);
    // The first advice that applies wins. Custom-timing advice comes first, but only for a mode
    // that has not failed.
    if (!failed && m_modeState == ModeStateNeedsCustomTiming)
        return GpuAdvice::driverConfiguration;
    // An NVIDIA card whose driver is not available gets the default-driver advice.
    if (m_form->AdapterVendorOf(device) == nvidiaVendorId && !NvidiaDriverAvailable())
        return GpuAdvice::defaultDriver;
    if (failed || m_modeState == ModeStateUnsupported || m_modeState == ModeStateQuadroMosaic)
        return GpuAdvice::unsupportedMode;
    if (m_form->RendersOnOtherAdapter(device))
        return GpuAdvice::otherAdapter;
    return GpuAdvice::none;
}

void AdjustDeviceConfig::OnGpuClick(wxMouseEvent&)
{
    if (!m_entry)
        return;
    const GpuAdvice advice = ChooseGpuAdvice();
    // With nothing to advise, no help opens.
    if (advice == GpuAdvice::none)
        return;
    ShowHelp(FormText("Graphics Card"), m_entry->m_device.gpuDescription, [&](wxWindow* parent) {
        auto* help = new GpuHelp(parent);
        help->m_owner = this;
        help->m_driverConfigPanel->Show(advice == GpuAdvice::driverConfiguration);
        help->m_defaultDriverPanel->Show(advice == GpuAdvice::defaultDriver);
        help->m_unsupportedGpuPanel->Show(advice == GpuAdvice::unsupportedMode);
        help->m_otherAdapterPanel->Show(advice == GpuAdvice::otherAdapter);
        // The link is the page's help base URL with the driver page's name appended.
        help->m_driverConfigLink->SetURL(m_form->m_helpUrl + "LinuxGraphicsDriver.htm");
        return help;
    });
}

void AdjustDeviceConfig::OnScreenClick(wxMouseEvent&)
{
    // Scaling opens the system's display settings and Mosaic opens a notice. Any other screen
    // state does nothing.
    if (m_screenState == ScreenStateScaled) {
        OpenDisplaySettings();
    } else if (m_screenState == ScreenStateMosaic && m_entry) {
        ShowHelp(FormText("Screen"), m_entry->m_device.gpuDescription, [&](wxWindow* parent) {
            auto* notice = new VirtualScreen(parent);
            notice->m_supportLink->SetURL(product_facts::makerContactPage);
            // The notice's control-panel button opens NVIDIA's control panel through this page.
            BindWithChildren(notice->m_controlPanelButton, wxEVT_LEFT_DOWN, &AdjustDeviceConfig::OnControlPanelClick,
                             this);
            return notice;
        });
    }
}

void AdjustDeviceConfig::OnControlPanelClick(wxMouseEvent&)
{
    OpenNvidiaControlPanel();
}
