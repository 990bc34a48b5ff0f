#pragma once
// The device configuration page: the device's modes in the side bar, four
// checks of the selected mode (graphics card, connection, SLM, screen set-up)
// with help panels in the sub-window's side frame, and the footer that
// applies the mode.

#include "adjust_device_config_base.h"
#include "sub_window.h"

#include <wx/timer.h>

#include <functional>
#include <vector>

class AdjustDeviceConfigItem;
class ConfigPageHost;
class DeviceEntry;
class SidebarItem;
class wxImageList;

class AdjustDeviceConfig : public AdjustDeviceConfigBase, public SubWindowPanel {
public:
    AdjustDeviceConfig(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~AdjustDeviceConfig() override;

    // The image list is not used by the page.
    void Setup(wxImageList* images, SubWindow* subWindow, ConfigPageHost* form);
    // Shows the row's device; null empties the page.
    void SetDevice(DeviceEntry* entry);
    // Selects mode `index` and refreshes the checks, the footer and the side
    // bar.
    void UpdateChecks(int index);
    // The dialog's refresh tick found the device list unchanged.
    void ReportApplyFailure();

    bool CanClose() override { return true; }

    SubWindow* m_subWindow = nullptr;
    ConfigPageHost* m_form = nullptr;
    DeviceEntry* m_entry = nullptr;
    std::vector<SidebarItem*> m_modeItems;
    wxTimer m_refreshTimer;
    int m_selectedMode = -1;
    AdjustDeviceConfigItem* m_gpuItem = nullptr;
    AdjustDeviceConfigItem* m_connectionItem = nullptr;
    AdjustDeviceConfigItem* m_slmItem = nullptr;
    AdjustDeviceConfigItem* m_screenItem = nullptr;
    int m_modeState = 0;
    int m_connectionState = 0;
    int m_screenState = 0;
    int m_connectionClass = 0;
    // Passed on as flag 0x01 of the mode change, which this platform does not
    // persist: changes last as long as the display server keeps them.
    bool m_permanentChanges = false;
    bool m_modeApplied = false;
    // The desktop sets the modes (a Wayland desktop): no change is tried, and
    // the footer says where modes are changed there.
    bool m_modesSetByDesktop = false;

    using AdjustDeviceConfigBase::m_busyIndicator;
    using AdjustDeviceConfigBase::m_cancelButton;
    using AdjustDeviceConfigBase::m_cancelLabel;
    using AdjustDeviceConfigBase::m_changeModeButton;
    using AdjustDeviceConfigBase::m_changeModeLabel;
    using AdjustDeviceConfigBase::m_checkList;
    using AdjustDeviceConfigBase::m_footerPanel;
    using AdjustDeviceConfigBase::m_sidebar;
    using AdjustDeviceConfigBase::m_statusLabel;

private:
    void OnChangeModeClick(wxMouseEvent& event);
    void OnRefreshTimer(wxTimerEvent& event);
    void OnCancelClick(wxMouseEvent& event);
    void OnHelpCloseClick(wxMouseEvent& event);
    void OnModeClick(wxMouseEvent& event);
    void OnConnectionClick(wxMouseEvent& event);
    void OnGpuClick(wxMouseEvent& event);
    void OnScreenClick(wxMouseEvent& event);
    void OnControlPanelClick(wxMouseEvent& event);

    // The section of the graphics-card help that the selected mode and card
    // call for, the first that applies of: a custom timing to set up in the
    // driver, the default driver on an NVIDIA card, a mode the card cannot
    // show, rendering on another adapter than the SLM's; none for a usable
    // mode on the SLM's own adapter.
    enum class GpuAdvice { none, driverConfiguration, defaultDriver, unsupportedMode, otherAdapter };
    GpuAdvice ChooseGpuAdvice() const;

    // Puts the help window that `build` makes (as a child of the side
    // frame's content panel) into the side frame, titled, and shows it.
    void ShowHelp(const wxString& title, const wxString& name, const std::function<wxWindow*(wxWindow*)>& build);
    AdjustDeviceConfigItem* AddCheck(const char* icon, const char* category,
                                     void (AdjustDeviceConfig::*handler)(wxMouseEvent&));
    void MarkSidebar();
    void UpdateFooter();
    bool ModeFailed(int index) const;
};
