#include "device_selection.h"
#include "device_selection_form.h"
#include "device_selection_state.h"
#include "private_font.h"

#include "platform/xdg_folders.h"

#include "edid_device_library/device_detection.h"
#include "process/support/log.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/mstream.h>
#include <wx/weakref.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

// The settings file, its folders created: <config>/Veltrano/EDID Device
// Detection/<product>.ini. A fresh home may lack the configuration folder
// itself, so the whole chain is made, each new folder for the user alone; a
// failure shows later as settings that are not kept, which the dialog does
// not report either.
wxString SettingsFile(const wxString& productName)
{
    const wxString separator = wxFileName::GetPathSeparator();
    const wxString folder = XdgConfigHome() + separator + "Veltrano" + separator + "EDID Device Detection";
    log_debug(log_level::information, L"Creating folder \"", folder.ToStdWstring(), L"\"");
    wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    const wxString file = folder + separator + productName + ".ini";
    log_debug(log_level::information, L"Creating ini file \"", file.ToStdWstring(), L"\"");
    return file;
}

// The settings take a few lines. A file of more than 1 MiB is not ours as it
// stands: reading it would take the memory many times over, so it is
// neither read nor overwritten, and the dialog starts from its defaults.
constexpr std::uintmax_t largestSettingsFile = 1 << 20;

wxFileConfig* OpenSettings(const wxString& file)
{
    std::error_code unknownSize;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(file.ToStdWstring()), unknownSize);
    if (unknownSize || size <= largestSettingsFile)
        return new wxFileConfig("", "", file, "", wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, wxConvAuto());
    log_entry(log_level::warning)
        .append(L"The settings file \"")
        .append(file.ToStdWstring())
        .append(L"\" has ")
        .append(size)
        .append(L" bytes, more than ")
        .append(largestSettingsFile)
        .append(L": it is neither read nor written, the defaults are used.");
    // Without a file name there is nothing to write to.
    wxMemoryInputStream nothing("", 0);
    return new wxFileConfig(nothing, wxConvAuto());
}

// Deletes the dialog now when its loop has ended before wx deleted it (a
// destroyed window waits for idle time), so that its destructor writes into
// a config that still exists.
void DeleteEndedDialog(wxWeakRef<DeviceSelectionForm>& alive)
{
    while (alive && wxTheApp->IsScheduledForDestruction(alive))
        wxTheApp->ProcessIdle();
    delete alive.get();
}

// Runs the dialog as a modal one; the finish step fills the result before it
// ends the loop.
void RunModal(DeviceSelectionForm* form)
{
    wxWeakRef<DeviceSelectionForm> alive(form);
    form->ShowModal();
    DeleteEndedDialog(alive);
}

// Runs the dialog as the application's main window: wx leaves its loop when
// the finish step has destroyed it, the last top-level window.
void RunAsMainWindow(DeviceSelectionForm* form)
{
    wxWeakRef<DeviceSelectionForm> alive(form);
    form->Show();
    wxTheApp->SetTopWindow(form);
    wxTheApp->OnRun();
    DeleteEndedDialog(alive);
}

} // namespace

bool RunDeviceSelectionForm(const wchar_t* productName, const wchar_t* version, const wchar_t* build,
                            const wchar_t* fullVersion, bool modal, DeviceSelectionResult& result)
{
    result = DeviceSelectionResult{};
    if (OpenDeviceSelectionDialog())
        return false;
    PrivateFontState font;
    InstallPrivateFont(montserratFontId, font);

    wxFileConfig* config = OpenSettings(SettingsFile(productName));
    log_debug(log_level::information, L"Creating form.");
    auto* form = new DeviceSelectionForm(config, productName, version, build, fullVersion);
    SetOpenDeviceSelectionDialog(form);
    form->SetResult(&result);
    if (modal)
        RunModal(form);
    else
        RunAsMainWindow(form);
    SetOpenDeviceSelectionDialog(nullptr);

    std::string infoText;
    DeviceGetInfoText(&result.detection, result.device, infoText);
    log_entry(log_level::information).append(L"\n--- Device ---\n").append(infoText).append(L"\n-------------");
    log_debug(log_level::information, L"Cleaning up device dialogue.");
    config->Flush();
    delete config;
    RemovePrivateFont(font);
    return result.device != nullptr;
}
