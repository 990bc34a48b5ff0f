/*
 * Fills one device row from a detected device. UpdateInfo copies the device, then sets the name,
 * serial, adapter, resolution, refresh rate and tooltip. It ends by evaluating the state into
 * badges and buttons. The row keeps its own copies of the device and of its mirror partner, and
 * repoints the copy's mirror at the partner copy. UpdateStatusIcons turns EvaluateState's outputs
 * into badges and a problem flag, which drives UpdateButtons and is stored in m_hasProblem.
 */
#include "device_entry.h"

#include "device_evaluation.h"

#include "edid_device_library/device_detection.h"
#include "edid_device_library/device_models.h"
#include "edid_device_library/latin1.h"

#include <algorithm>
#include <cmath>

namespace {

// As the library makes a record before a pass fills it.
DetectedDevice EmptyDevice()
{
    DetectedDevice empty;
    empty.info.currentMode = -1;
    return empty;
}

long WholeHertz(float rate)
{
    // Rounds halves away from zero: 59.94 gives 60, and 59.5 gives 60.
    return std::lroundf(rate);
}

// "1920x1080", or the pixels the screen shows with the scaling above 100 %
// ("3840x2160\nDPI 200%"); no scaling line for a size of 0.
wxString ResolutionText(const DeviceInfo& info)
{
    // A pixel count of 0 counts as matching the mode, so only a non-zero count that differs marks
    // the screen as scaled.
    const bool scaled = (info.pixelsX != 0 && info.pixelsX != info.width) ||
                        (info.pixelsY != 0 && info.pixelsY != info.height);
    // A zero width or height takes the plain path, so the ratios below never divide by zero.
    if (!scaled || info.width == 0 || info.height == 0)
        return wxString::Format("%ix%i", int(info.width), int(info.height));
    const long scaleX = std::lroundf(float(info.pixelsX) / float(info.width) * 100.0f);
    const long scaleY = std::lroundf(float(info.pixelsY) / float(info.height) * 100.0f);
    // The larger of the two ratios is shown: 3200x1800 pixels on a 2560x1440 mode gives
    // "3200x1800\nDPI 125%".
    return wxString::Format("%ix%i\nDPI %li%%", int(info.pixelsX), int(info.pixelsY), std::max(scaleX, scaleY));
}

} // namespace

// Both copies start as EmptyDevice records until the first UpdateInfo.
DeviceEntry::DeviceEntry(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : DeviceEntryBase(parent, id, pos, size, style)
    , m_device(EmptyDevice())
    , m_mirrorDevice(EmptyDevice())
{
}

void DeviceEntry::UpdateInfo(DeviceSelectionForm* form, int32_t deviceIndex, DeviceDetectionHandle* handle,
                             const DetectedDevice& device, const std::wstring& adapterText, bool countdownActive)
{
    m_form = form;
    // Copy first: everything below reads m_device, not the caller's record.
    CopyDevice(handle, device);
    m_deviceIndex = deviceIndex;
    const DeviceInfo& info = m_device.info;

    m_nameLabel->SetLabelText(m_device.displayName);
    m_deviceSwitch->Hide();
    UpdateSerial();
    // An empty adapterText falls back to the device's own gpuDescription.
    m_deviceConfig->m_textGpu->SetLabel(adapterText.empty() ? m_device.gpuDescription : adapterText);
    m_deviceConfig->m_textScreenSize->SetLabel(ResolutionText(info));
    m_deviceConfig->m_textRefreshRate->SetLabel(wxString::Format("%liHz", WholeHertz(info.refreshRate)));
    // The fifth column's three widgets are hidden; their cells stay reserved, so the other columns
    // keep their places.
    for (wxWindow* extra : {static_cast<wxWindow*>(m_deviceConfig->m_iconExtra),
                            static_cast<wxWindow*>(m_deviceConfig->m_textExtra),
                            static_cast<wxWindow*>(m_deviceConfig->m_badgeExtra)})
        extra->Hide();
    // The quit button shows only while a countdown runs.
    m_quitButton->Show(countdownActive);
    m_deviceImage->SetToolTip(wxString(m_device.displayName) +
                              wxString::Format("\nPosition: %i/%i\nResolution: %ix%i\nRefresh Rate: %liHz", info.x,
                                               info.y, int(info.width), int(info.height),
                                               WholeHertz(info.refreshRate)));
    // UpdateStatusIcons also sets the buttons; its result is kept for the row.
    m_hasProblem = UpdateStatusIcons(countdownActive);
}

void DeviceEntry::CopyDevice(DeviceDetectionHandle* handle, const DetectedDevice& device)
{
    m_device = device;
    // The copy's mirror still points into the library's list, which a later
    // pass frees: it points at the row's own copy of the partner, or nowhere.
    const DetectedDevice* partner = device.info.mirror ? DeviceDetectionFindDevice(handle, device.info.mirror) : nullptr;
    if (partner) {
        m_mirrorDevice = *partner;
        // The target is a member whose address never changes, and later CopyDevice calls overwrite
        // it in place.
        m_device.info.mirror = &m_mirrorDevice.info;
    } else {
        // Reset so no partner data from an earlier update remains.
        m_mirrorDevice = EmptyDevice();
        m_device.info.mirror = nullptr;
    }
}

void DeviceEntry::UpdateSerial()
{
    char serial[32];
    // The serial is used only when the call returns 1, into a 32-byte buffer.
    if (DeviceGetSerialText(&m_device.info, serial, sizeof serial) == 1) {
        m_serialLabel->SetLabelText(serial);
        m_serialLabel->Show();
        return;
    }
    // A generic monitor says more by its EDID name than by its display name.
    if (m_device.info.model == DeviceModelNone && m_device.displayName.size() >= 3 &&
        m_device.displayName.find(L"PnP") != std::wstring::npos) {
        std::string name;
        EdidGetMonitorName(m_device.edid, name);
        m_serialLabel->SetLabelText(latin1_to_wide(name));
        m_serialLabel->Show();
        return;
    }
    m_serialLabel->Hide();
}

bool DeviceEntry::UpdateStatusIcons(bool countdownActive)
{
    // Zero-initialised, so any output EvaluateState leaves unset reads as 0.
    int32_t modeState = 0, connectionState = 0, screenState = 0, overall = 0, connectionClass = 0;
    EvaluateState(m_device.info.currentMode, false, modeState, connectionState, screenState, overall, connectionClass);
    bool problem = false;

    const char* gpuBadge = StatusGoodIcon;
    // A mode that needs a custom timing only warns and is not counted as a problem; any other
    // unusable state is.
    if (modeState == ModeStateNeedsCustomTiming) {
        gpuBadge = StatusWarnIcon;
    } else if (modeState != ModeStateUsable) {
        // ErrorIcon's flag depends on overall: 0 or 1 here, 0 or 2 for the connection, and only 0
        // for the screen badges.
        gpuBadge = ErrorIcon(overall == 0 || overall == 1);
        problem = true;
    }
    m_deviceConfig->m_badgeGpu->SetSVG(gpuBadge);

    const char* connectionBadge = StatusGoodIcon;
    if (connectionState != ConnectionStateCarries) {
        connectionBadge = ErrorIcon(overall == 0 || overall == 2);
        problem = true;
    }
    m_deviceConfig->m_badgeConnection->SetSVG(connectionBadge);

    const char* error = ErrorIcon(overall == 0);
    const char* resolutionBadge = StatusGoodIcon;
    const char* refreshBadge = StatusGoodIcon;
    // The no-device-mode state marks both screen badges. A differing rate marks only the refresh
    // badge, and any other non-good state only the resolution badge.
    if (screenState == ScreenStateNoDeviceMode) {
        resolutionBadge = refreshBadge = error;
    } else if (screenState == ScreenStateRateDiffers) {
        refreshBadge = error;
    } else if (screenState != ScreenStateGood) {
        resolutionBadge = error;
    }
    // Any screen state other than good is a problem, whichever badge shows it.
    problem = problem || screenState != ScreenStateGood;
    m_deviceConfig->m_badgeScreenSize->SetSVG(resolutionBadge);
    m_deviceConfig->m_badgeRefreshRate->SetSVG(refreshBadge);

    m_deviceConfig->m_textConnection->SetLabel(ConnectionClassName(connectionClass));
    // Badges and buttons come from the same evaluation.
    UpdateButtons(problem, countdownActive);
    return problem;
}

void DeviceEntry::UpdateButtons(bool problem, bool countdownActive)
{
    m_identifyButton->Hide();
    // During a countdown the plain configure button shows even with a problem, and neither use
    // button shows. Without a countdown, a problem shows the error configure and error use buttons
    // instead.
    const bool plain = countdownActive || !problem;
    m_configureButton->Show(plain);
    m_configureErrorButton->Show(!plain);
    m_useButton->Show(!countdownActive && !problem);
    m_useErrorButton->Show(!countdownActive && problem);
    // Relayout after the visibility changes so the shown buttons take the freed space.
    Layout();
}
