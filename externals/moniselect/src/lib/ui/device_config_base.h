#pragma once
// The generated configuration strip of a device row: five columns of icon,
// caption and status badge (graphics adapter, connection, screen size,
// refresh rate, and a fifth column that keeps its place while hidden).

#include "static_svg.h"
#include "static_text_auto_wrap.h"

#include <wx/panel.h>

class DeviceConfigBase : public wxPanel {
public:
    DeviceConfigBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~DeviceConfigBase() override = default;

protected:
    StaticSVG* m_iconGpu;
    StaticSVG* m_iconConnection;
    StaticSVG* m_iconScreenSize;
    StaticSVG* m_iconRefreshRate;
    StaticSVG* m_iconExtra;
    StaticTextAutoWrap* m_textGpu;
    StaticTextAutoWrap* m_textConnection;
    StaticTextAutoWrap* m_textScreenSize;
    StaticTextAutoWrap* m_textRefreshRate;
    StaticTextAutoWrap* m_textExtra;
    StaticSVG* m_badgeGpu;
    StaticSVG* m_badgeConnection;
    StaticSVG* m_badgeScreenSize;
    StaticSVG* m_badgeRefreshRate;
    StaticSVG* m_badgeExtra;
};

// The row fills the texts and badges in and hides the fifth column.
class DeviceConfig : public DeviceConfigBase {
public:
    using DeviceConfigBase::DeviceConfigBase;
    using DeviceConfigBase::m_badgeConnection;
    using DeviceConfigBase::m_badgeExtra;
    using DeviceConfigBase::m_badgeGpu;
    using DeviceConfigBase::m_badgeRefreshRate;
    using DeviceConfigBase::m_badgeScreenSize;
    using DeviceConfigBase::m_iconExtra;
    using DeviceConfigBase::m_textConnection;
    using DeviceConfigBase::m_textExtra;
    using DeviceConfigBase::m_textGpu;
    using DeviceConfigBase::m_textRefreshRate;
    using DeviceConfigBase::m_textScreenSize;
};
