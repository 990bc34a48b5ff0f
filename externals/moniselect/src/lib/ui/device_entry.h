#pragma once
// One row of the device list: the device's picture, name and serial line,
// its configuration strip with a status badge per line, and the actions.
// The row keeps copies of the device's record (and of its mirror partner's),
// so a detection pass that frees the library's records leaves it intact.

#include "device_entry_base.h"

#include "edid_device_library/display_mode_control.h"

#include <string>
#include <vector>

class DeviceSelectionForm;

class DeviceEntry : public DeviceEntryBase {
public:
    DeviceEntry(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Copies the device (and its mirror partner as `handle` knows it), fills
    // every text of the row and refreshes its badges and buttons.
    void UpdateInfo(DeviceSelectionForm* form, int32_t deviceIndex, DeviceDetectionHandle* handle,
                    const DetectedDevice& device, const std::wstring& adapterText, bool countdownActive);

    // Evaluates the current mode, sets the badges, the connection text and
    // the buttons; true when the device has a problem.
    bool UpdateStatusIcons(bool countdownActive);

    // The verdicts for the mode `modeIndex` (negative: the one the desktop
    // shows); the configuration page asks with forConfiguration set, which
    // leaves the screen's own state out of the mode choice.
    void EvaluateState(int32_t modeIndex, bool forConfiguration, int32_t& modeState, int32_t& connectionState,
                       int32_t& screenState, int32_t& overall, int32_t& connectionClass);

    // The first mode of the desktop's size; -1 when none.
    int32_t FindDesktopMode() const;
    // The current mode, else the desktop's.
    int32_t GetCurrentModeIndex() const;
    // The first preferred mode; 0 when none is.
    int32_t GetPreferredMode() const;

    DeviceSelectionForm* m_form = nullptr;
    DetectedDevice m_device;
    DetectedDevice m_mirrorDevice;
    int32_t m_deviceIndex = -1;
    bool m_hasProblem = true;
    // Modes that failed to apply; the configuration page appends.
    std::vector<int32_t> m_failedModes;

    // The dialog binds the actions and sets the picture and texts.
    using DeviceEntryBase::m_configureButton;
    using DeviceEntryBase::m_configureErrorButton;
    using DeviceEntryBase::m_configureLabel;
    using DeviceEntryBase::m_deviceImage;
    using DeviceEntryBase::m_quitButton;
    using DeviceEntryBase::m_useButton;

protected:
    // What the evaluation asks outside the row; tests answer for the machine.
    virtual ModeSetResult TestMode(int32_t modeIndex);
    virtual bool HasQuadroGpu();
    // The centre of the row's client area on the screen.
    virtual wxPoint CentreOnScreen() const;

private:
    void CopyDevice(DeviceDetectionHandle* handle, const DetectedDevice& device);
    void UpdateSerial();
    void UpdateButtons(bool problem, bool countdownActive);
};
