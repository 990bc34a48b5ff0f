#pragma once
// The entry shown in the device list when no device is found; the dialog
// wires its link and buttons.

#include "no_device_entry_base.h"

class NoDeviceEntry : public NoDeviceEntryBase {
public:
    explicit NoDeviceEntry(wxWindow* parent);

    using NoDeviceEntryBase::m_quitButton;
    using NoDeviceEntryBase::m_separatorLine;
    using NoDeviceEntryBase::m_settingsButton;
    using NoDeviceEntryBase::m_whereIsMyDeviceLink;
};
