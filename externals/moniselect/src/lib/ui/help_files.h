#pragma once
// The help pages of the device selection, unpacked from the embedded archive
// into the private folder and addressed by "file://" URLs.

#include <wx/string.h>

class wxInputStream;

// Unpacks the help pages afresh (existing pages are overwritten) and writes
// the folder's URL, ending in "/", into `helpUrl`; a page's URL is that
// followed by its file name. False, with `helpUrl` untouched, when the pages
// cannot be written.
bool GetHelpFileUrl(wxString& helpUrl);

// Writes every file of the zip archive into `folder`; true when the archive
// held at least one entry and every file was written.
bool ExtractZipToFolder(wxInputStream& zipStream, const wxString& folder);

// "file://" followed by `folder`, percent-encoded except for unreserved
// characters and "/", and a closing "/".
wxString FolderUrl(const wxString& folder);
