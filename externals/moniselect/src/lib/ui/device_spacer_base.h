#pragma once
// The generated grey line between two device rows.

#include <wx/panel.h>

class DeviceSpacerBase : public wxPanel {
public:
    DeviceSpacerBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~DeviceSpacerBase() override = default;

protected:
    wxPanel* m_separatorLine;
};

class DeviceSpacer : public DeviceSpacerBase {
public:
    explicit DeviceSpacer(wxWindow* parent);
};
