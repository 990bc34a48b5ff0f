#pragma once
// The device selection's own font ("Montserrat"), written once into the
// private folder and registered for this process.

#include <wx/string.h>

#include <cstddef>

// The embedded font resource's id.
constexpr int montserratFontId = 777;

struct PrivateFontState {
    const unsigned char* data = nullptr;
    size_t size = 0;
    // The registered file; empty unless the font was registered.
    wxString path;
};

// Registers the embedded font `resourceId` for this process. The file
// "quorvel_font.ttf" is written only when missing and reused as it is
// otherwise. False, with an empty path, when there is no such resource or
// the font cannot be written or registered.
bool InstallPrivateFont(int resourceId, PrivateFontState& state);

// Ends the use of the font after the dialog. fontconfig cannot take one
// file back out of the application's fonts, so the face stays known to this
// process; only the state is cleared.
void RemovePrivateFont(PrivateFontState& state);
