#pragma once
// The graphics-card help of the configuration page's side frame. The page
// that opens it picks the section to show; the install button answers a
// press with a hand cursor and nothing else.

#include "gpu_help_base.h"

class AdjustDeviceConfig;

class GpuHelp : public GpuHelpBase {
public:
    explicit GpuHelp(wxWindow* parent);

    // The page that opened the help; set by that page.
    AdjustDeviceConfig* m_owner = nullptr;

    using GpuHelpBase::m_defaultDriverPanel;
    using GpuHelpBase::m_driverConfigLink;
    using GpuHelpBase::m_driverConfigPanel;
    using GpuHelpBase::m_installDriverButton;
    using GpuHelpBase::m_otherAdapterPanel;
    using GpuHelpBase::m_unsupportedGpuPanel;

private:
    // No installer is offered on this platform; the press ends here.
    void OnInstallDriver(wxMouseEvent& event);
};
