#pragma once
// The generated device row: picture button, on/off switch, name and serial,
// the configuration strip and six square action buttons (the "error"
// variants of configure and use beside the normal ones).

#include "device_config_base.h"
#include "on_off_switch.h"
#include "panel_button.h"
#include "scaled_bitmap.h"
#include "static_svg.h"
#include "static_text_fixed.h"

class DeviceEntryBase : public wxPanel {
public:
    DeviceEntryBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~DeviceEntryBase() override = default;

protected:
    PanelButton* m_imageButton;
    ScaledBitmap* m_deviceImage;
    wxPanel* m_infoPanel;
    DeviceOnOffSwitch* m_deviceSwitch;
    StaticTextFixed* m_nameLabel;
    wxStaticText* m_serialLabel;
    DeviceConfig* m_deviceConfig;
    PanelButton* m_configureButton;
    StaticSVG* m_configureIcon;
    wxStaticText* m_configureLabel;
    PanelButton* m_configureErrorButton;
    StaticSVG* m_configureErrorIcon;
    wxStaticText* m_configureErrorLabel;
    PanelButton* m_identifyButton;
    StaticSVG* m_identifyIcon;
    wxStaticText* m_identifyLabel;
    PanelButton* m_useButton;
    StaticSVG* m_useIcon;
    wxStaticText* m_useLabel;
    PanelButton* m_useErrorButton;
    StaticSVG* m_useErrorIcon;
    wxStaticText* m_useErrorLabel;
    PanelButton* m_quitButton;
    StaticSVG* m_quitIcon;
    wxStaticText* m_quitLabel;
};
