#pragma once
// The generated device selection dialog: a blue title bar with title and the
// settings and info buttons; below it the column header strip, the scrolled
// device list and the bottom bar with the GPU group, the detection group and
// the "NVIDIA" and "Quit" buttons.

#include "busy_indicator.h"
#include "dialog_ex.h"
#include "drag_window_panel.h"
#include "panel_button.h"
#include "static_svg.h"
#include "static_text_fixed.h"

#include <wx/scrolwin.h>

class DeviceSelectionFormBase : public DialogEx {
public:
    DeviceSelectionFormBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                            const wxSize& size, long style);
    ~DeviceSelectionFormBase() override = default;

protected:
    DragWindowPanel* m_titleBar;
    wxPanel* m_titleTextPanel;
    wxStaticText* m_titleLabel;
    wxStaticText* m_subtitleLabel;
    wxPanel* m_titleSeparatorLeft;
    PanelButton* m_settingsButton;
    StaticSVG* m_settingsIcon;
    wxPanel* m_titleSeparatorRight;
    PanelButton* m_infoButton;
    StaticSVG* m_infoIcon;
    wxPanel* m_contentPanel;
    wxPanel* m_columnHeaderPanel;
    StaticTextFixed* m_deviceColumnLabel;
    StaticTextFixed* m_configurationColumnLabel;
    StaticTextFixed* m_actionsColumnLabel;
    wxScrolledWindow* m_deviceList;
    wxPanel* m_bottomBar;
    wxPanel* m_bottomBarLine;
    wxPanel* m_gpuPanel;
    wxPanel* m_gpuLabelPanel;
    StaticTextFixed* m_selectedGpuLabel;
    wxPanel* m_adapterButtonPanel;
    wxPanel* m_detectionPanel;
    BusyIndicator* m_busyIndicator;
    StaticTextFixed* m_detectingLabel;
    PanelButton* m_nvidiaButton;
    StaticTextFixed* m_nvidiaLabel;
    PanelButton* m_quitButton;
    StaticTextFixed* m_quitLabel;
};
