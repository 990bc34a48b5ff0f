#pragma once
// The NVIDIA Mosaic notice of the configuration page's screen check; the
// page sets the link's address and binds the button.

#include "virtual_screen_base.h"

class VirtualScreen : public VirtualScreenBase {
public:
    explicit VirtualScreen(wxWindow* parent);

    using VirtualScreenBase::m_controlPanelButton;
    using VirtualScreenBase::m_supportLink;
};
