// The dialog's settings in its ini file.

#include "adjust_device_config.h"
#include "auto_start_setting.h"
#include "device_selection_form.h"
#include "on_off_switch.h"
#include "settings.h"

namespace {

// Off, or a delay in the range that the settings page offers. Anything else
// keeps the current delay, which is then written back: a huge value must not
// become a negative delay, which would mean off.
bool AcceptedDelay(long delay)
{
    return delay == 0 || (delay >= shortestAutoStartDelay && delay <= longestAutoStartDelay);
}

} // namespace

void DeviceSelectionForm::LoadSettings()
{
    const long delay = m_config->ReadLong("AutoStart", m_autoStartDelay);
    if (AcceptedDelay(delay))
        m_autoStartDelay = int32_t(delay);
    m_overrideGpu = m_config->ReadBool("OverrideGPU", false);
    m_selectedAdapter = m_config->Read("SelectedAdapter", wxString()).ToStdWstring();
    m_selectedAdapterLowPart = uint32_t(m_config->ReadLong("SelectedAdapterLowPart", 0));
    m_selectedAdapterHighPart = int32_t(m_config->ReadLong("SelectedAdapterHighPart", 0));
    m_adjustDeviceConfig->m_permanentChanges =
        m_config->ReadBool("PermanentChanges", m_adjustDeviceConfig->m_permanentChanges);
    m_settings->m_autoStartSetting->SetDelay(m_autoStartDelay);
    m_settings->m_overrideSwitch->SetValue(m_overrideGpu);
}

void DeviceSelectionForm::SaveSettings()
{
    m_config->Write("AutoStart", long(m_autoStartDelay));
    m_config->Write("OverrideGPU", m_overrideGpu);
    m_config->Write("GraphicsAPI", wxString("Direct3D11"));
    if (m_overrideGpu) {
        m_config->Write("SelectedAdapter", wxString(m_selectedAdapter));
        m_config->Write("SelectedAdapterLowPart", long(m_selectedAdapterLowPart));
        m_config->Write("SelectedAdapterHighPart", long(m_selectedAdapterHighPart));
    }
    m_config->Flush();
}
