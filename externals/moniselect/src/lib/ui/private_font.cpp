/*
 * Writes the embedded font into the private folder when nothing stands there yet, then registers
 * that file with wx. The state records the font's bytes and, only on success, the registered path;
 * RemovePrivateFont just resets it.
 */
#include "private_font.h"

#include "embedded_resources.h"
#include "platform/private_folder.h"

#include <wx/file.h>
#include <wx/font.h>

#include <sys/stat.h>

namespace {

bool WriteFontFile(const wxString& path, const unsigned char* data, size_t size)
{
    // Written under a temporary name and renamed: a second process never
    // sees half a font.
    wxTempFile file;
    return file.Open(path) && file.Write(data, size) && file.Commit();
}

} // namespace

bool InstallPrivateFont(int resourceId, PrivateFontState& state)
{
    // Reset first, so every early return leaves an empty path.
    state = PrivateFontState{};
    if (resourceId != montserratFontId)
        return false;
    state.data = embeddedFontMontserrat;
    state.size = embeddedFontMontserratSize;

    const wxString folder = PrivateFolder();
    if (folder.empty())
        return false;
    const wxString path = folder + "/quorvel_font.ttf";
    struct stat info {};
    // lstat does not follow links: an existing link or other non-regular entry under the name is
    // refused, never written through or registered.
    if (::lstat(path.fn_str(), &info) != 0) {
        if (!WriteFontFile(path, state.data, state.size))
            return false;
    } else if (!S_ISREG(info.st_mode)) {
        return false;
    }
    if (!wxFont::AddPrivateFont(path))
        return false;
    state.path = path;
    return true;
}

void RemovePrivateFont(PrivateFontState& state)
{
    state = PrivateFontState{};
}
