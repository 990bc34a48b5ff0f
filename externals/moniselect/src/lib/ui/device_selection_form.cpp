/*
 * The device selection dialog: the constructor builds the layout, loads the settings and starts
 * the list refresh and hover timers. When the auto-start delay is positive, it also shrinks to a
 * compact form. Each refresh tick rebuilds the device list and then does one of two things: it
 * acts on a pending "Use" press, or, in auto-start mode, it runs the countdown while exactly one
 * row without a problem is listed. Closes go through OnClose, which marks the dialog closed, stops
 * the timers, ends child dialogs and arms the finish timer; the auto-start path arms the finish
 * timer directly. OnFinishTimer waits until no child dialog is left, fills the caller's result
 * once, ends a modal loop and destroys the dialog. m_busy keeps a tick or a press from acting
 * while another step is under way.
 */
#include "device_selection_form.h"

#include "adjust_device_config.h"
#include "auto_start_setting.h"
#include "bind_with_children.h"
#include "device_entry.h"
#include "form_kit.h"
#include "help_files.h"
#include "no_device_entry.h"
#include "on_off_switch.h"
#include "panel_button.h"
#include "pixel_size_form.h"
#include "settings.h"
#include "sub_window.h"
#include "system_info_form.h"
#include "title_bar_press.h"

#include "edid_device_library/device_detection.h"

#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

// Timer periods in milliseconds: list refresh, countdown tick, delay before the finish step, and
// mouse polling for hover. compactHeight is in DIPs, since DipToPx converts it.
constexpr int refreshPeriod = 500;
constexpr int autoStartPeriod = 100;
constexpr int finishDelay = 100;
constexpr int hoverPeriod = 20;
constexpr int compactHeight = 280;

// "Starting in 2.4 seconds...", with a point whatever the user's locale.
wxString CountdownText(float seconds)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Starting in " << std::fixed << std::setprecision(1) << seconds << " seconds...";
    return text.str();
}

} // namespace

// Every close (Close(true), Close(false), the window manager) reaches OnClose, which never vetoes.
wxBEGIN_EVENT_TABLE(DeviceSelectionForm, DeviceSelectionFormBase)
    EVT_CLOSE(DeviceSelectionForm::OnClose)
wxEND_EVENT_TABLE()

DeviceSelectionForm::DeviceSelectionForm(wxFileConfig* config, const wxString& productName, const wxString& version,
                                         const wxString& build, const wxString& fullVersion)
    : DeviceSelectionFormBase(nullptr, wxID_ANY, FormText("Quorvel EDID Device Detection"), wxDefaultPosition,
                              wxSize(1280, 720), wxBORDER_NONE)
    , m_productName(productName)
    , m_version(version)
    , m_build(build)
    , m_fullVersion(fullVersion)
    , m_config(config)
    , m_refreshTimer(this)
    , m_autoStartTimer(this)
    , m_finishTimer(this)
    , m_hoverTimer(this)
{
    m_gpuPanel->Hide();
    GetHelpFileUrl(m_helpUrl);
    // Kept before the compact form lowers the minimum size, so CancelAutoStart can restore it.
    m_fullMinSize = GetMinSize();
    SetSize(DipToPx(m_fullMinSize));

    // The dialog has no border (wxBORDER_NONE), so a press on the title texts hands off to the
    // title bar handling.
    for (wxWindow* title : {static_cast<wxWindow*>(m_titleLabel), static_cast<wxWindow*>(m_titleTextPanel),
                            static_cast<wxWindow*>(m_subtitleLabel)})
        title->Bind(wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnTitleMouseDown, this);
    BindWithChildren(m_quitButton, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnQuitClicked, this);
    BindWithChildren(m_settingsButton, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnSettingsClicked, this);
    BindWithChildren(m_infoButton, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnInfoClicked, this);
    m_nvidiaButton->Hide();
    m_detectionPanel->Hide();

    // Each sub-window becomes a hidden, growable row of the dialog's grid; the pages exist before
    // LoadSettings runs.
    m_adjustDeviceConfig = CreateSubWindow<AdjustDeviceConfig>("Select Device Mode", m_adjustDeviceConfigWindow);
    m_settings = CreateSubWindow<Settings>("Settings", m_settingsWindow);
    m_adjustDeviceConfig->Setup(&m_imageList, m_adjustDeviceConfigWindow, this);
    m_settingsWindow->m_subtitleLabel->SetLabel(m_productName + " v" + m_version);
    m_settings->Setup(this);

    // Must come before the check below, which reads the loaded m_autoStartDelay.
    LoadSettings();

    m_subtitleLabel->Show(m_autoStartDelay > 0);
    // A delay of 0 or less opens the full list with no countdown.
    if (m_autoStartDelay > 0) {
        m_autoStart = true;
        m_columnHeaderPanel->Hide();
        m_bottomBar->Hide();
        // GTK keeps a window at least at its minimum size.
        SetMinSize(wxSize(m_fullMinSize.x, -1));
        SetMinClientSize(wxSize(m_fullMinSize.x, -1));
        // The client size, not the window size: wxGTK fits a window whose
        // sizer fitted it before it was shown again when it is shown, back
        // to the full height, unless a client size was set since (the
        // dialog has no border, so both sizes are the same).
        SetClientSize(wxSize(DipToPx(m_fullMinSize.x), DipToPx(compactHeight)));
    }
    Layout();
    Centre(wxBOTH);

    // The dialog owns the timers: their events come to it by timer id.
    Bind(wxEVT_TIMER, &DeviceSelectionForm::OnRefreshTimer, this, m_refreshTimer.GetId());
    // Only the refresh handler starts the countdown timer, once it sees a single usable row.
    m_refreshTimer.Start(refreshPeriod);
    Bind(wxEVT_TIMER, &DeviceSelectionForm::OnAutoStartTimer, this, m_autoStartTimer.GetId());
    Bind(wxEVT_TIMER, &DeviceSelectionForm::OnFinishTimer, this, m_finishTimer.GetId());
    Bind(wxEVT_TIMER, &DeviceSelectionForm::OnHoverTimer, this, m_hoverTimer.GetId());
    m_hoverTimer.Start(hoverPeriod);
}

template <typename Page>
Page* DeviceSelectionForm::CreateSubWindow(const char* title, SubWindow*& window)
{
    window = new SubWindow(this);
    window->Hide();
    auto* grid = static_cast<wxFlexGridSizer*>(GetSizer());
    grid->Add(window, 0, wxEXPAND);
    // The row just added is the last item, so count - 1 makes that row growable.
    grid->AddGrowableRow(grid->GetItemCount() - 1, 0);
    window->m_titleLabel->SetLabel(FormText(title));
    auto* page = new Page(window->m_contentPanel);
    window->m_contentPanel->GetSizer()->Add(page, 0, wxEXPAND);
    // ShowSubWindow and HideSubWindow ask this page whether it can close.
    window->m_page = page;
    return page;
}

DeviceSelectionForm::~DeviceSelectionForm()
{
    SaveSettings();
    delete m_noDeviceEntry;
    DeviceDetectionRelease(&m_detection, 1);
    m_adapters.clear();
    m_adapterModule.reset();
}

void DeviceSelectionForm::SetResult(DeviceSelectionResult* result)
{
    // One result per dialog, given before it runs.
    wxASSERT_MSG(_result == nullptr && result != nullptr, "_result == nullptr && result != nullptr");
    _result = result;
}

int64_t DeviceSelectionForm::Now() const
{
    // A steady clock, so changes to the wall clock do not move the countdown.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void DeviceSelectionForm::OnTitleMouseDown(wxMouseEvent& event)
{
    HandPressToTitleBar(event, m_titleBar);
}

void DeviceSelectionForm::OnHoverTimer(wxTimerEvent&)
{
    UpdatePanelButtonHover(wxGetMousePosition());
}

void DeviceSelectionForm::OnRefreshTimer(wxTimerEvent&)
{
    // A nested event loop (the pixel size question) can deliver ticks while a tick is still
    // running; m_busy drops them.
    if (m_busy || m_closed)
        return;
    m_busy = true;
    UpdateDeviceList();
    m_busy = false;

    if (!m_autoStart) {
        // Manual mode acts only when a "Use" press is pending.
        if (m_requestedDevice < 0)
            return;
        // The pressed row's device, wherever the rebuild put it.
        m_requestedDevice = m_requestedRow ? m_requestedRow->m_deviceIndex : -1;
        m_requestedRow = nullptr;
        // An index past the current list drops the request instead of reading a stale entry.
        if (m_requestedDevice < 0 || m_requestedDevice >= DeviceDetectionGetDeviceCount(&m_devices)) {
            m_requestedDevice = -1;
            return;
        }
        m_busy = true;
        // Refreshing stays stopped while the modal pixel size question runs, so the chosen entry
        // is not rebuilt under it.
        m_refreshTimer.Stop();
        m_chosenDevice = DeviceDetectionGetDeviceInfo(&m_devices, m_requestedDevice);
        if (ConfirmPixelSize()) {
            // Goes through OnClose to the finish step, which hands m_chosenDevice to the result.
            Close(true);
            return;
        }
        m_chosenDevice = nullptr;
        m_requestedDevice = -1;
        m_busy = false;
        // A close ended the question: the list stays as it is.
        if (!m_closed)
            m_refreshTimer.Start();
        return;
    }

    // No rows stops the countdown but keeps auto-start. One row without a problem starts it,
    // keeping the first start time. Anything else leaves auto-start for good.
    if (m_rows.empty()) {
        if (m_autoStartTimer.IsRunning()) {
            m_autoStartTimer.Stop();
            m_subtitleLabel->SetLabel("");
        }
    } else if (m_rows.size() == 1 && !m_rows.front().first->m_hasProblem) {
        if (!m_autoStartTimer.IsRunning()) {
            m_autoStartBegin = Now();
            m_autoStartTimer.Start(autoStartPeriod);
        }
    } else {
        CancelAutoStart();
    }
}

void DeviceSelectionForm::OnAutoStartTimer(wxTimerEvent&)
{
    // A tick already queued when the dialog was closed.
    if (m_closed)
        return;
    m_autoStartNow = Now();
    // Nanoseconds to milliseconds. With a delay of 3000 and 600 ms elapsed, the label reads
    // "Starting in 2.4 seconds..."; once elapsed exceeds 3000, the front row's device is taken.
    const int64_t elapsed = (m_autoStartNow - m_autoStartBegin) / 1000000;
    if (elapsed > m_autoStartDelay && !m_rows.empty()) {
        m_refreshTimer.Stop();
        m_chosenDevice = DeviceDetectionGetDeviceInfo(&m_devices, m_rows.front().first->m_deviceIndex);
        m_autoStartTimer.Stop();
        m_subtitleLabel->SetLabel("");
        // This path does not go through OnClose: the finish timer alone ends the dialog, with the
        // refresh timer already stopped.
        HideForFinish();
        m_finishTimer.StartOnce(finishDelay);
        return;
    }
    m_subtitleLabel->SetLabel(CountdownText(float(m_autoStartDelay - elapsed) / 1000.0f));
}

void DeviceSelectionForm::CancelAutoStart()
{
    // Does nothing outside auto-start, so the settings and info handlers may call it
    // unconditionally.
    if (!m_autoStart)
        return;
    m_autoStartTimer.Stop();
    m_subtitleLabel->SetLabel("");
    SetMinSize(m_fullMinSize);
    SetSize(DipToPx(m_fullMinSize));
    // Row controls are changed only when no other step holds m_busy.
    if (!m_busy) {
        m_busy = true;
        for (auto& [row, spacer] : m_rows) {
            row->m_quitButton->Hide();
            row->m_configureLabel->SetLabel(FormText("Configure\nDevice"));
        }
        if (m_noDeviceEntry) {
            m_noDeviceEntry->m_settingsButton->Hide();
            m_noDeviceEntry->m_quitButton->Hide();
        }
        m_busy = false;
    }
    m_columnHeaderPanel->Show();
    m_bottomBar->Show();
    m_subtitleLabel->Hide();
    Layout();
    Centre(wxBOTH);
    // Cleared last; from here on, refresh ticks never restart the countdown.
    m_autoStart = false;
}

bool DeviceSelectionForm::ConfirmPixelSize()
{
    // Only a device of unknown model asks for its pixel size. A cancel, or a dialog ended from
    // outside with wxID_CANCEL, returns false and chooses nothing.
    if (m_chosenDevice->model != DeviceModelNone)
        return true;
    PixelSizeForm form(this);
    if (form.ShowModal() != wxID_OK)
        return false;
    m_chosenDevice->pixelSize = float(form.m_pixelSize);
    return true;
}

void DeviceSelectionForm::OnUseClicked(wxMouseEvent& event)
{
    if (m_busy)
        return;
    // The press only records the row; the next refresh tick acts on it after the rebuild.
    if (auto* row = dynamic_cast<DeviceEntry*>(PressedButtonTarget(event))) {
        m_requestedRow = row;
        m_requestedDevice = row->m_deviceIndex;
    }
}

void DeviceSelectionForm::OnConfigureClicked(wxMouseEvent& event)
{
    // While counting down, the configure button only cancels the countdown.
    if (m_autoStart) {
        CancelAutoStart();
        return;
    }
    if (m_busy)
        return;
    auto* row = dynamic_cast<DeviceEntry*>(PressedButtonTarget(event));
    if (!row)
        return;
    m_adjustDeviceConfigWindow->m_subtitleLabel->SetLabel(row->m_device.displayName);
    m_adjustDeviceConfig->SetDevice(row);
    ShowSubWindow(m_adjustDeviceConfigWindow);
}

void DeviceSelectionForm::OnSettingsClicked(wxMouseEvent&)
{
    if (m_subWindow == m_settingsWindow)
        return;
    CancelAutoStart();
    ShowSubWindow(m_settingsWindow);
}

void DeviceSelectionForm::OnInfoClicked(wxMouseEvent&)
{
    CancelAutoStart();
    // Shown as a child dialog, so a close from outside ends it through EndChildDialogs.
    RunSystemInfoForm(this, m_devices);
}

void DeviceSelectionForm::OnQuitClicked(wxMouseEvent&)
{
    // Goes through OnClose like any other close; with nothing chosen, the result's device stays
    // null.
    Close(false);
}

bool DeviceSelectionForm::ShowSubWindow(SubWindow* window)
{
    if (m_subWindow) {
        // A page that refuses to close leaves the current view unchanged.
        if (!m_subWindow->m_page->CanClose())
            return false;
        m_subWindow->Hide();
    }
    m_subWindow = window;
    if (window) {
        m_contentPanel->Hide();
        window->Show();
    } else {
        m_contentPanel->Show();
    }
    Layout();
    return true;
}

void DeviceSelectionForm::CloseSubWindow()
{
    m_adjustDeviceConfig->SetDevice(nullptr);
    HideSubWindow();
}

void DeviceSelectionForm::HideSubWindow()
{
    if (!m_subWindow || m_subWindow->m_page->CanClose()) {
        if (m_subWindow)
            m_subWindow->Hide();
        m_contentPanel->Show();
        m_subWindow = nullptr;
        Layout();
    }
    // The busy state ends even when the page refused to close.
    m_busy = false;
}

void DeviceSelectionForm::OnSettingsClosed()
{
    if (m_settings->m_overrideSwitch->m_value != m_overrideGpu)
        m_gpuSettingChanged = true;
    m_autoStartDelay = m_settings->m_autoStartSetting->m_delay;
    m_overrideGpu = m_settings->m_overrideSwitch->m_value;
    SaveSettings();
    if (m_subWindow && m_subWindow->m_page->CanClose())
        m_subWindow->Hide();
    m_contentPanel->Show();
    m_subWindow = nullptr;
    Layout();
}

void DeviceSelectionForm::HideForFinish()
{
    if (!IsModal())
        Hide();
}

void DeviceSelectionForm::EndChildDialogs()
{
    // Only modal children are ended, with wxID_CANCEL, so their ShowModal calls return a cancel to
    // the handler that waits on them.
    for (wxWindow* child : GetChildren()) {
        auto* dialog = dynamic_cast<wxDialog*>(child);
        if (dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    }
}

bool DeviceSelectionForm::HasChildDialog() const
{
    const wxWindowList& children = GetChildren();
    // Any child dialog counts, modal or not, so the finish waits until each one is gone.
    return std::any_of(children.begin(), children.end(),
                       [](const wxWindow* child) { return dynamic_cast<const wxDialog*>(child) != nullptr; });
}

void DeviceSelectionForm::OnClose(wxCloseEvent&)
{
    // The countdown and the list's ticks end before anything else: a device
    // is taken before the close or never.
    m_closed = true;
    m_autoStartTimer.Stop();
    m_refreshTimer.Stop();
    // Closed from outside (the tray, SIGTERM) while the system information
    // or the pixel size question is open.
    EndChildDialogs();
    HideForFinish();
    // Delayed, so that handlers of the ended child dialogs can return first.
    m_finishTimer.StartOnce(finishDelay);
}

void DeviceSelectionForm::OnFinishTimer(wxTimerEvent&)
{
    // A child dialog lives on the stack of the handler that shows it, until
    // its loop has returned there; destroying the dialog would free it.
    if (HasChildDialog()) {
        // Checked again every finishDelay milliseconds until no child dialog is left.
        m_finishTimer.StartOnce(finishDelay);
        return;
    }
    // Filled at most once, even when both the auto-start path and a close arm the finish timer.
    if (_result) {
        // The device list is handed over even when no device was chosen.
        _result->detection = m_devices;
        _result->device = m_chosenDevice;
        _result->graphicsApi = m_graphicsApi;
        SetSelectedAdapter(*_result, m_selectedAdapter, m_selectedAdapterLowPart, m_selectedAdapterHighPart);
        _result = nullptr;
    }
    // A modal run reads the result as soon as its loop ends.
    if (IsModal())
        EndModal(wxID_OK);
    // Destroy deletes the dialog later, at idle time, and the destructor then saves the settings.
    Destroy();
}
