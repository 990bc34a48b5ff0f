#pragma once
// The device selection dialog: the device list kept current from a
// background detection, the auto-start countdown that takes the only device,
// the buttons of the title bar, the rows and the bottom bar, the two
// sub-windows (device configuration and settings) and the finish step that
// fills the caller's result and ends the dialog.

#include "config_page_host.h"
#include "device_selection_form_base.h"
#include "device_selection_result.h"
#include "devices_image_list.h"

#include "SLMRendererBGFX/graphics_adapter.h"

#include <wx/fileconf.h>
#include <wx/timer.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class AdapterButton;
class AdjustDeviceConfig;
class DeviceEntry;
class DeviceSpacer;
class NoDeviceEntry;
class Settings;
class SubWindow;

// What a row showed at the last rebuild of the device list.
struct DeviceCacheRecord {
    uint32_t model = 0;
    uint32_t serial = 0;
    uint16_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mirrorIndex = -1;
    int32_t refresh = 0;
    int8_t rows = 0;
    int8_t cols = 0;
    DeviceEntry* row = nullptr;
};

class DeviceSelectionForm : public DeviceSelectionFormBase, public ConfigPageHost {
public:
    DeviceSelectionForm(wxFileConfig* config, const wxString& productName, const wxString& version,
                        const wxString& build, const wxString& fullVersion);
    ~DeviceSelectionForm() override;

    // Hands the caller's record to the dialog, which fills it when it ends.
    void SetResult(DeviceSelectionResult* result);

    void CancelAutoStart();
    bool ShowSubWindow(SubWindow* window);
    void CloseSubWindow() override;
    uint32_t AdapterVendorOf(const DetectedDevice& device) const override;
    bool RendersOnOtherAdapter(const DetectedDevice& device) const override;
    void OnSettingsClosed();
    bool ConfirmPixelSize();

    void UpdateDeviceList();
    // The first device (of the maker, or an ordinary monitor) whose desktop
    // rectangle holds the dialog's centre; null when none.
    DeviceInfo* GetScreenUnderWindow(bool makersDevice);
    wxBitmap GetDeviceImage(uint32_t model);
    void LoadSettings();
    void SaveSettings();

protected:
    void OnRefreshTimer(wxTimerEvent& event);
    void OnAutoStartTimer(wxTimerEvent& event);
    void OnFinishTimer(wxTimerEvent& event);
    void OnHoverTimer(wxTimerEvent& event);
    void OnTitleMouseDown(wxMouseEvent& event);
    void OnUseClicked(wxMouseEvent& event);
    void OnConfigureClicked(wxMouseEvent& event);
    void OnSettingsClicked(wxMouseEvent& event);
    void OnInfoClicked(wxMouseEvent& event);
    void OnQuitClicked(wxMouseEvent& event);
    void OnAdapterClicked(wxMouseEvent& event);
    void OnClose(wxCloseEvent& event);

    // Nanoseconds of a steady clock, for the countdown; tests set the time.
    virtual int64_t Now() const;

    DevicesImageList m_imageList;
    wxString m_productName;
    wxString m_version;
    wxString m_build;
    wxString m_fullVersion;
    wxFileConfig* m_config;
    int32_t m_autoStartDelay = 3000;
    bool m_autoStart = false;
    bool m_overrideGpu = false;
    int32_t m_graphicsApi = 0;
    bool m_gpuSettingChanged = false;
    DeviceDetectionHandle m_devices{};
    DeviceDetectionHandle m_detection{};
    DeviceInfo* m_chosenDevice = nullptr;
    std::vector<DeviceCacheRecord> m_deviceCache;
    int32_t m_detectionIndicatorTime = 0;
    std::vector<std::pair<DeviceEntry*, DeviceSpacer*>> m_rows;
    NoDeviceEntry* m_noDeviceEntry = nullptr;
    int32_t m_requestedDevice = -1;
    // The row whose "Use" was pressed: an index alone could name another
    // device after a rebuild. Null once that row is gone.
    DeviceEntry* m_requestedRow = nullptr;
    GraphicsAdapterModule m_adapterModule;
    std::vector<GraphicsAdapter> m_adapters;
    std::vector<AdapterButton*> m_adapterButtons;
    std::wstring m_selectedAdapter;
    uint32_t m_selectedAdapterLowPart = 0;
    int32_t m_selectedAdapterHighPart = 0;
    wxTimer m_refreshTimer;
    wxTimer m_autoStartTimer;
    wxTimer m_finishTimer;
    wxTimer m_hoverTimer;
    // Set by the close: the timers' handlers then take nothing, also for
    // ticks that were already queued.
    bool m_closed = false;
    int64_t m_autoStartBegin = 0;
    int64_t m_autoStartNow = 0;
    SubWindow* m_subWindow = nullptr;
    AdjustDeviceConfig* m_adjustDeviceConfig = nullptr;
    SubWindow* m_adjustDeviceConfigWindow = nullptr;
    Settings* m_settings = nullptr;
    SubWindow* m_settingsWindow = nullptr;
    DeviceSelectionResult* _result = nullptr;

private:
    // The layout's minimum size, which the compact form lowers.
    wxSize m_fullMinSize;

    template <typename Page>
    Page* CreateSubWindow(const char* title, SubWindow*& window);
    // Hides the dialog on its way to the finish step; a modal one stays
    // until the finish step ends its loop.
    void HideForFinish();
    // The dialogs it shows modally (system information, pixel size) are its
    // children: their loops are ended, and the dialog waits for them to go.
    void EndChildDialogs();
    bool HasChildDialog() const;
    // Back to the list unless the open page refuses to close; ends the busy state.
    void HideSubWindow();
    // Each row's verdict on its device, as the row is laid out now.
    void EvaluateRows();
    void RemoveRow(size_t index);
    void RebuildAdapters();
    void AddRow(size_t index, const std::wstring& adapterText, int rowWidth);
    void ShowNoDeviceEntry(int rowWidth);
    // The listed adapter that drives `device`; null when none is.
    const GraphicsAdapter* AdapterOf(const DetectedDevice& device) const;
    std::wstring AdapterText(const DetectedDevice& device) const;
    int RowWidth() const;

    wxDECLARE_EVENT_TABLE();
};
