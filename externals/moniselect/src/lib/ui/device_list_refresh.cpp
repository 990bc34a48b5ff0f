// The dialog's device list kept in step with the background detection, the
// adapter buttons and the dialog's small lookups.

#include "adapter_button.h"
#include "adjust_device_config.h"
#include "bind_with_children.h"
#include "device_entry.h"
#include "device_selection_form.h"
#include "device_spacer_base.h"
#include "form_kit.h"
#include "no_device_entry.h"
#include "panel_button.h"
#include "sub_window.h"

#include "edid_device_library/device_detection.h"
#include "process/support/log.h"

#include <wx/settings.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Reduces a device to the fields whose change rebuilds the list. The mirror is stored as its index
// in this list, found by comparing record addresses, and stays at the default when the partner is
// absent; the rate is rounded, so 59.94 and 60.02 both give 60 and are no change.
DeviceCacheRecord CacheRecordOf(const DeviceList& list, const DetectedDevice& device)
{
    const DeviceInfo& info = device.info;
    DeviceCacheRecord record;
    record.model = info.model;
    record.serial = info.serial;
    record.flags = info.flags;
    record.width = info.width;
    record.height = info.height;
    for (size_t i = 0; info.mirror && i < list.size(); ++i) {
        if (&list[i]->info == info.mirror) {
            record.mirrorIndex = int32_t(i);
            break;
        }
    }
    record.refresh = int32_t(std::lroundf(info.refreshRate));
    record.rows = info.rows;
    record.cols = info.cols;
    return record;
}

// The row field is not compared, so a record matches whichever row shows it.
bool SameAsShown(const DeviceCacheRecord& a, const DeviceCacheRecord& b)
{
    return a.model == b.model && a.serial == b.serial && a.flags == b.flags && a.width == b.width &&
           a.height == b.height && a.mirrorIndex == b.mirrorIndex && a.refresh == b.refresh && a.rows == b.rows &&
           a.cols == b.cols;
}

// " (NVIDIA)" and the like; vendor id 1 is a software adapter.
std::string VendorText(uint32_t vendorId)
{
    // The name starts as Software for id 1 and Unknown otherwise; gpuVendorName then gets the
    // chance to replace it.
    std::string name = vendorId == 1 ? "Software" : "Unknown";
    gpuVendorName(vendorId, name);
    return " (" + name + ")";
}

void LogAdapters(const std::vector<GraphicsAdapter>& adapters)
{
    // Nothing is formatted or logged unless debug logging is on.
    if (!debug_logging)
        return;
    char count[64];
    std::snprintf(count, sizeof count, "Found Direct3D adapters: %" PRIu64, uint64_t(adapters.size()));
    log_debug(log_level::information, count);
    for (const GraphicsAdapter& adapter : adapters) {
        char memory[64];
        // Shifting by 20 turns bytes into whole megabytes: 4294967296 >> 20 is 4096.
        std::snprintf(memory, sizeof memory, " Video Mem: %" PRIu64 "MB", adapter.dedicatedVideoMemory >> 20);
        log_debug(log_level::information, L"  ", adapter.description, VendorText(adapter.vendorId), memory,
                  adapter.sharedMemory ? " (Shared)" : " (Dedicated)");
    }
}

int AdapterScore(const GraphicsAdapter& adapter, const DeviceList& devices)
{
    // The vendor gives 10, 5, 1 or 0, dedicated memory adds 2, and driving any device of the maker
    // adds 1. A vendor-10 adapter with dedicated memory and a device scores 13; a vendor-1 shared
    // adapter with none scores 1.
    int score = adapter.vendorId == 0x10DE ? 10 : adapter.vendorId == 0x1002 ? 5 : adapter.vendorId == 0x8086 ? 1 : 0;
    if (!adapter.sharedMemory)
        score += 2;
    for (const DetectedDevice* device : devices) {
        if (device->info.model != DeviceModelNone && device->luidLowPart == adapter.luidLowPart &&
            device->luidHighPart == adapter.luidHighPart) {
            ++score;
            // The break caps the device bonus at 1 however many devices share the adapter.
            break;
        }
    }
    return score;
}

} // namespace

void DeviceSelectionForm::UpdateDeviceList()
{
    // 1. The background pass: its list becomes the shown one once it ended
    // well; the next pass starts at once on the other record.
    const int32_t state = DeviceDetectionGetState(&m_detection);
    // While a pass runs this call changes nothing: list, rows and indicator stay as they are.
    if (state == DetectionStateRunning)
        return;
    // After a good pass the fresh list becomes m_devices and the old shown records move to
    // m_detection; after a failed one the shown list is kept. Either way m_detection is released
    // before the next pass starts on it.
    if (state == DetectionStateSucceeded)
        std::swap(m_devices, m_detection);
    DeviceDetectionRelease(&m_detection, 0);
    DeviceDetectionStart(&m_detection, 1, 1);

    // 2. Placement: off an SLM, onto the ordinary monitor that shares its
    // place, until the user moves the dialog.
    if (!m_titleBar->m_moved && GetScreenUnderWindow(true)) {
        if (const DeviceInfo* monitor = GetScreenUnderWindow(false)) {
            const wxSize size = GetSize();
            Move(monitor->x + (int(monitor->width) - size.x) / 2, monitor->y + (int(monitor->height) - size.y) / 2);
        }
    }

    // 3. The change test.
    const DeviceList empty;
    // A detection record without a list counts as an empty list.
    const DeviceList& list = m_devices.devices ? *m_devices.devices : empty;
    // A changed GPU setting forces a rebuild even when the devices match; otherwise the sizes and
    // each record, in order, must match.
    bool unchanged = list.size() == m_deviceCache.size() && !m_gpuSettingChanged;
    for (size_t i = 0; unchanged && i < list.size(); ++i)
        unchanged = SameAsShown(CacheRecordOf(list, *list[i]), m_deviceCache[i]);
    if (unchanged) {
        // The indicator runs down from the 2000 ms set at the last change by one timer interval
        // per unchanged call and hides once below 1; with a 500 ms interval it hides on the fourth
        // unchanged call.
        if (m_detectionIndicatorTime > 0) {
            m_detectionIndicatorTime -= m_refreshTimer.GetInterval();
            if (m_detectionIndicatorTime < 1) {
                m_detectionPanel->Hide();
                m_adjustDeviceConfig->m_busyIndicator->Hide();
            }
        }
        // Rows are evaluated again even without a change, since verdicts such as the dialog lying
        // on the device's screen can change without a new detection.
        EvaluateRows();
        // Apply failures are reported only while the configuration page is the open sub-window.
        if (m_subWindow == m_adjustDeviceConfigWindow && m_subWindow)
            m_adjustDeviceConfig->ReportApplyFailure();
        m_busy = false;
        return;
    }

    // 4. A changed list.
    m_gpuSettingChanged = false;
    m_detectionIndicatorTime = 2000;
    if (m_subWindow && m_subWindow == m_adjustDeviceConfigWindow)
        m_adjustDeviceConfig->m_busyIndicator->Show();
    else
        m_detectionPanel->Show();
    // Rows exist only for the maker's devices (a known model); with none of them the no-device
    // entry replaces the list.
    const bool anyMakersDevice = std::any_of(list.begin(), list.end(), [](const DetectedDevice* device) {
        return device->info.model != DeviceModelNone;
    });
    // Adapter buttons and the cache are thrown away on every change; RebuildAdapters makes the
    // buttons again, and the loop below refills the cache.
    for (AdapterButton* button : m_adapterButtons)
        button->Destroy();
    m_adapterButtons.clear();
    m_deviceCache.clear();

    if (!anyMakersDevice) {
        ShowNoDeviceEntry(RowWidth());
        m_bottomBar->Layout();
        Layout();
        return;
    }

    // 6. One record per device, rows to be matched.
    for (const DetectedDevice* device : list)
        m_deviceCache.push_back(CacheRecordOf(list, *device));
    // The list stays hidden while rows are removed and added, and is shown again after FitInside.
    m_deviceList->Hide();
    if (m_noDeviceEntry) {
        m_noDeviceEntry->Destroy();
        m_noDeviceEntry = nullptr;
    }

    // 8. Rows keep their device by model and serial; the others go.
    for (size_t i = 0; i < m_rows.size();) {
        DeviceEntry* row = m_rows[i].first;
        DeviceCacheRecord* match = nullptr;
        if (row->m_device.info.model != DeviceModelNone) {
            for (DeviceCacheRecord& record : m_deviceCache) {
                if (!record.row && record.model == row->m_device.info.model &&
                    record.serial == row->m_device.info.serial) {
                    match = &record;
                    break;
                }
            }
        }
        if (match) {
            match->row = row;
            ++i;
            continue;
        }
        // The configuration page lets go of a row that is about to be destroyed; any removal also
        // hides the open sub-window.
        if (m_adjustDeviceConfig->m_entry == row)
            m_adjustDeviceConfig->SetDevice(nullptr);
        HideSubWindow();
        RemoveRow(i);
    }

    // Adapters are rebuilt before the rows are filled because each row's adapter text is looked up
    // in m_adapters.
    RebuildAdapters();

    // 13. Rows: updated in place, or new ones below the others.
    const int rowWidth = RowWidth();
    // Cache records share the list's indices, so m_deviceCache[i].row is the row matched to device
    // i; a device without one gets a new row at the end.
    for (size_t i = 0; i < list.size(); ++i) {
        const DetectedDevice& device = *list[i];
        if (device.info.model == DeviceModelNone)
            continue;
        const std::wstring adapterText = AdapterText(device);
        if (DeviceEntry* row = m_deviceCache[i].row) {
            // A configuration page showing this row is handed the row again after its update.
            row->UpdateInfo(this, int32_t(i), &m_devices, device, adapterText, m_autoStart);
            if (m_adjustDeviceConfig->m_entry == row)
                m_adjustDeviceConfig->SetDevice(row);
        } else {
            AddRow(i, adapterText, rowWidth);
        }
    }
    m_deviceList->FitInside();
    m_deviceList->Show();
    Layout();
    // A row is evaluated when it is filled, before the list has given it
    // its size: whether the dialog lies on the device's screen is known only
    // now, and the countdown decides on what the rows report.
    EvaluateRows();
}

void DeviceSelectionForm::EvaluateRows()
{
    // Each row's badges are refreshed and its problem flag kept for the countdown.
    for (auto& [row, spacer] : m_rows)
        row->m_hasProblem = row->UpdateStatusIcons(m_autoStart);
}

void DeviceSelectionForm::RemoveRow(size_t index)
{
    // Pointers are copied out before the entry is erased. A row no longer requested cannot be
    // named by m_requestedRow, and the first row has no spacer, hence the check.
    auto [row, spacer] = m_rows[index];
    if (m_requestedRow == row)
        m_requestedRow = nullptr;
    row->Destroy();
    if (spacer)
        spacer->Destroy();
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(index));
}

void DeviceSelectionForm::RebuildAdapters()
{
    // 9. The adapters, logged.
    m_adapters.clear();
    enumerateGraphicsAdapters(m_adapterModule, m_adapters);
    LogAdapters(m_adapters);
    // The panel stays hidden while its buttons are rebuilt and is shown again at the end.
    m_adapterButtonPanel->Hide();

    // 10. The recommended ones: the top score; the first is the default.
    const DeviceList& list = *m_devices.devices;
    std::vector<int> scores;
    for (const GraphicsAdapter& adapter : m_adapters)
        scores.push_back(AdapterScore(adapter, list));
    // Ties go to the first adapter, since find returns the first top score: scores {3,13,13} give
    // default index 1. With no adapters, top is 0 and the default index 0.
    const int top = scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
    const auto defaultAdapter = std::find(scores.begin(), scores.end(), top);
    const size_t defaultIndex = defaultAdapter == scores.end() ? 0 : size_t(defaultAdapter - scores.begin());

    // 11. One button per adapter while the user picks the adapter.
    if (m_overrideGpu) {
        for (size_t i = 0; i < m_adapters.size(); ++i) {
            const GraphicsAdapter& adapter = m_adapters[i];
            auto* button = new AdapterButton(m_adapterButtonPanel);
            // The last argument is true for each adapter reaching the top score, so a tie marks
            // several buttons.
            button->SetAdapter(adapter.description, adapter.index, adapter.luidLowPart, adapter.luidHighPart, true,
                               adapter.sharedMemory, scores[i] == top);
            m_adapterButtons.push_back(button);
        }
        for (AdapterButton* button : m_adapterButtons) {
            // Each button keeps its own width but takes the panel's height; m_target lets the
            // click handler reach the AdapterButton from its inner button.
            button->SetMinSize(wxSize(button->GetSize().x, m_adapterButtonPanel->GetSize().y));
            m_adapterButtonPanel->GetSizer()->Add(button, 0, 0, 0);
            button->m_button->m_target = button;
            BindWithChildren(button->m_button, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnAdapterClicked, this);
        }
        m_gpuPanel->Show();
    } else {
        m_gpuPanel->Hide();
    }

    // 12. The selection: the stored name's button or the default one is lit;
    // without the override the default adapter is the selection. No
    // adapter at all keeps the selection as it is.
    if (m_overrideGpu) {
        // A stored name matching no button falls back to the default one; with no buttons nothing
        // is lit.
        AdapterButton* selected = m_adapterButtons.empty() ? nullptr : m_adapterButtons[defaultIndex];
        if (!m_selectedAdapter.empty()) {
            for (AdapterButton* button : m_adapterButtons) {
                if (button->m_description == m_selectedAdapter) {
                    selected = button;
                    break;
                }
            }
        }
        for (AdapterButton* button : m_adapterButtons)
            button->SetSelected(button == selected);
    } else if (!m_adapters.empty()) {
        // Without the override the default adapter's name and LUID parts become the selection.
        const GraphicsAdapter& adapter = m_adapters[defaultIndex];
        m_selectedAdapter = adapter.description;
        m_selectedAdapterLowPart = adapter.luidLowPart;
        m_selectedAdapterHighPart = adapter.luidHighPart;
    }
    m_adapterButtonPanel->Layout();
    m_adapterButtonPanel->Show();
    m_bottomBar->Layout();
}

const GraphicsAdapter* DeviceSelectionForm::AdapterOf(const DetectedDevice& device) const
{
    // An adapter matches by PCI id and both LUID parts; the first such adapter is returned.
    for (const GraphicsAdapter& adapter : m_adapters) {
        if (adapter.pciId == device.gpuUid && adapter.luidLowPart == device.luidLowPart &&
            adapter.luidHighPart == device.luidHighPart)
            return &adapter;
    }
    return nullptr;
}

std::wstring DeviceSelectionForm::AdapterText(const DetectedDevice& device) const
{
    const GraphicsAdapter* adapter = AdapterOf(device);
    if (!adapter)
        return std::wstring();
    // An index of 0 or below gives the plain description; otherwise " #n" is added, such as " #2".
    if (adapter->index <= 0)
        return adapter->description;
    return (wxString(adapter->description) + wxString::Format(" #%i", int(adapter->index))).ToStdWstring();
}

uint32_t DeviceSelectionForm::AdapterVendorOf(const DetectedDevice& device) const
{
    const GraphicsAdapter* adapter = AdapterOf(device);
    return adapter ? adapter->vendorId : 0;
}

bool DeviceSelectionForm::RendersOnOtherAdapter(const DetectedDevice& device) const
{
    // With no adapter selected no device is reported as rendered on another adapter.
    if (m_selectedAdapter.empty())
        return false;
    return m_selectedAdapterLowPart != device.luidLowPart || m_selectedAdapterHighPart != device.luidHighPart;
}

int DeviceSelectionForm::RowWidth() const
{
    // Rows are as wide as the list less a vertical scroll bar, so they fit whether or not the bar
    // appears.
    const int width = m_deviceList->GetSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_deviceList);
    // Before the first layout the list may be narrower than a scroll bar.
    return width < 0 ? -1 : width;
}

void DeviceSelectionForm::AddRow(size_t index, const std::wstring& adapterText, int rowWidth)
{
    // at() throws for an index outside the list instead of reading past it.
    const DetectedDevice& device = *m_devices.devices->at(index);
    auto* row = new DeviceEntry(m_deviceList, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    row->UpdateInfo(this, int32_t(index), &m_devices, device, adapterText, m_autoStart);
    m_deviceCache[index].row = row;
    // The width is fixed to rowWidth; the height stays the row's own.
    row->SetMinSize(wxSize(rowWidth, row->GetSize().y));
    row->m_deviceImage->m_bitmap = GetDeviceImage(device.info.model);
    row->m_deviceImage->Refresh();
    // In auto-start mode the configure action reads Additional Settings.
    if (m_autoStart)
        row->m_configureLabel->SetLabel(FormText("Additional\nSettings"));
    DeviceSpacer* spacer = nullptr;
    // Every row but the first is preceded by a spacer, so rows and spacers alternate with none
    // before the first row.
    if (!m_rows.empty()) {
        spacer = new DeviceSpacer(m_deviceList);
        spacer->SetMinSize(wxSize(rowWidth, spacer->GetSize().y));
        m_deviceList->GetSizer()->Add(spacer);
    }
    m_rows.emplace_back(row, spacer);
    // m_target ties each bound button to its row, so the shared handlers know which row was
    // pressed.
    for (PanelButton* button : {row->m_configureButton, row->m_configureErrorButton, row->m_useButton,
                                row->m_quitButton})
        button->m_target = row;
    BindWithChildren(row->m_configureButton, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnConfigureClicked, this);
    BindWithChildren(row->m_configureErrorButton, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnConfigureClicked, this);
    BindWithChildren(row->m_useButton, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnUseClicked, this);
    BindWithChildren(row->m_quitButton, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnQuitClicked, this);
    m_deviceList->GetSizer()->Add(row, 0, 0, 0);
}

void DeviceSelectionForm::ShowNoDeviceEntry(int rowWidth)
{
    // 14. Kept as it is while no device of the maker is shown.
    if (m_noDeviceEntry)
        return;
    // An open configuration page belongs to a row that is about to go, so the page is closed
    // first.
    if (m_adjustDeviceConfig->m_entry)
        CloseSubWindow();
    m_deviceList->Hide();
    // Rows are removed from the end, so the index passed stays valid.
    while (!m_rows.empty())
        RemoveRow(m_rows.size() - 1);
    m_noDeviceEntry = new NoDeviceEntry(m_deviceList);
    m_noDeviceEntry->m_whereIsMyDeviceLink->SetURL(m_helpUrl + "MissingDevice.htm");
    if (m_autoStart)
        m_noDeviceEntry->m_separatorLine->Hide();
    // The entry takes the list's full height.
    m_noDeviceEntry->SetMinSize(wxSize(rowWidth, m_deviceList->GetSize().y));
    m_deviceList->GetSizer()->Add(m_noDeviceEntry);
    // Settings and quit work only in auto-start mode; otherwise both are hidden.
    if (m_autoStart) {
        m_noDeviceEntry->m_settingsButton->m_target = m_noDeviceEntry;
        m_noDeviceEntry->m_quitButton->m_target = m_noDeviceEntry;
        BindWithChildren(m_noDeviceEntry->m_settingsButton, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnConfigureClicked,
                         this);
        BindWithChildren(m_noDeviceEntry->m_quitButton, wxEVT_LEFT_DOWN, &DeviceSelectionForm::OnQuitClicked, this);
    } else {
        m_noDeviceEntry->m_settingsButton->Hide();
        m_noDeviceEntry->m_quitButton->Hide();
    }
    m_deviceList->FitInside();
    m_deviceList->Show();
}

void DeviceSelectionForm::OnAdapterClicked(wxMouseEvent& event)
{
    // Clicks are ignored while m_busy is set.
    if (m_busy)
        return;
    auto* pressed = dynamic_cast<AdapterButton*>(PressedButtonTarget(event));
    // A press outside any adapter button changes nothing.
    if (!pressed)
        return;
    // A button that is not an adapter clears the selection, so RendersOnOtherAdapter then reports
    // false for every device.
    if (pressed->m_isAdapter) {
        m_selectedAdapter = pressed->m_description;
        m_selectedAdapterLowPart = pressed->m_luidLowPart;
        m_selectedAdapterHighPart = pressed->m_luidHighPart;
    } else {
        m_selectedAdapter.clear();
        m_selectedAdapterLowPart = 0;
        m_selectedAdapterHighPart = 0;
    }
    for (AdapterButton* button : m_adapterButtons)
        button->SetSelected(button == pressed);
}

DeviceInfo* DeviceSelectionForm::GetScreenUnderWindow(bool makersDevice)
{
    if (!m_devices.devices)
        return nullptr;
    const wxRect rect = GetRect();
    const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
    // makersDevice picks either devices with a known model or ordinary monitors; the first whose
    // rectangle holds the dialog's centre is returned.
    for (DetectedDevice* device : *m_devices.devices) {
        DeviceInfo& info = device->info;
        if ((info.model != DeviceModelNone) != makersDevice)
            continue;
        if (wxRect(info.x, info.y, info.width, info.height).Contains(centre))
            return &info;
    }
    return nullptr;
}

wxBitmap DeviceSelectionForm::GetDeviceImage(uint32_t model)
{
    const char* name = "select_device_unknown";
    // Models without a picture of their own use the unknown device picture.
    switch (model) {
    case DeviceModelTarvo:
    case DeviceModelTarvo2:
    case DeviceModelTarvo21:
        name = "select_device_tarvo";
        break;
    case DeviceModelMirk:
        name = "select_device_mirk";
        break;
    case DeviceModelMirk3:
        name = "select_device_mirk3";
        break;
    case DeviceModelMtS1080:
        name = "select_device_mt-s_1080";
        break;
    case DeviceModelMtS720:
        name = "select_device_mt-s_720";
        break;
    case DeviceModelRt5580:
        name = "select_device_rt5580";
        break;
    case DeviceModelSolv3840:
    case DeviceModelSolv4094:
        name = "select_device_solv";
        break;
    case DeviceModelSolv2:
        name = "select_device_solv2";
        break;
    case DeviceModelKori:
        name = "select_device_zq07310";
        break;
    case DeviceModelVexa:
        name = "select_device_vexa";
        break;
    default:
        break;
    }
    return m_imageList.Bitmap(name);
}
