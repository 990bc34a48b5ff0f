#pragma once
// A device row opened up for tests: its controls, and the name of the icon
// each badge shows, told from its pixels.

#include "device_entry.h"

#include <wx/string.h>

struct InspectedRow : DeviceEntry {
    using DeviceEntry::DeviceEntry;
    using DeviceEntry::m_configureButton;
    using DeviceEntry::m_configureErrorButton;
    using DeviceEntry::m_deviceConfig;
    using DeviceEntry::m_deviceImage;
    using DeviceEntry::m_deviceSwitch;
    using DeviceEntry::m_identifyButton;
    using DeviceEntry::m_nameLabel;
    using DeviceEntry::m_quitButton;
    using DeviceEntry::m_serialLabel;
    using DeviceEntry::m_useButton;
    using DeviceEntry::m_useErrorButton;

    // The badges of the graphics card, connection, resolution and refresh
    // rate, each as "good", "warn", "error" or "low" ("?" for another picture).
    std::string Badges() const;
    // The shown action buttons of configure, configure (error), use, use
    // (error) and quit, as "C", "c", "U", "u" and "Q".
    std::string Buttons() const;
};

// Which of the four status icons the control shows ("?" for none of them).
std::string BadgeShown(const StaticSVG* badge);
