#include "platform/xdg_folders.h"

#include <wx/filename.h>

#include <cstdlib>

namespace {

// The variable's value when it names an absolute path; empty when it is
// unset, empty or relative.
wxString AbsoluteFolderIn(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/')
        return wxString();
    return wxString::FromUTF8(value);
}

} // namespace

wxString XdgConfigHome()
{
    const wxString folder = AbsoluteFolderIn("XDG_CONFIG_HOME");
    return folder.empty() ? wxFileName::GetHomeDir() + "/.config" : folder;
}

wxString XdgRuntimeDir()
{
    return AbsoluteFolderIn("XDG_RUNTIME_DIR");
}
