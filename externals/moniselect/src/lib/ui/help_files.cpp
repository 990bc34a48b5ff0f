#include "help_files.h"

#include "embedded_resources.h"
#include "platform/private_folder.h"

#include <wx/file.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>

namespace {

// The folder of an entry's file, its last level made here when missing (the
// levels above come first in the archive).
wxString EntryFolder(const wxString& folder, const wxString& entryName)
{
    // For "img/icons/a.png" the path is "img/icons", the parent is folder + "/img" and "icons" is
    // the level made; for "page.htm" there is no path and the folder itself is returned.
    const wxString path = entryName.BeforeLast('/');
    if (path.empty())
        return folder;
    const wxString parent = path.Contains('/') ? folder + "/" + path.BeforeLast('/') : folder;
    return PrivateSubfolder(parent, path.AfterLast('/'));
}

bool WriteEntry(wxZipInputStream& zip, const wxString& folder, const wxString& entryName)
{
    if (EntryFolder(folder, entryName).empty())
        return false;
    // A negative descriptor means the file could not be opened; otherwise wxFile takes it and
    // closes it when it goes out of scope.
    const int descriptor = OpenPrivateFileForWriting(folder + "/" + entryName);
    if (descriptor < 0)
        return false;
    wxFile file(descriptor);
    wxFileOutputStream out(file);
    out.Write(zip);
    // Reading the entry to its end leaves the zip stream at Eof rather than OK, which still counts
    // as written.
    return out.IsOk() && (zip.IsOk() || zip.Eof());
}

} // namespace

bool ExtractZipToFolder(wxInputStream& zipStream, const wxString& folder)
{
    // The archive handler is added only when no handler takes zip paths yet, so repeated calls do
    // not stack handlers.
    if (!wxFileSystem::HasHandlerForPath("help.zip#zip:page.htm"))
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxZipInputStream zip(zipStream);
    bool anyEntry = false;
    // The unique_ptr frees each entry, and the loop ends when GetNextEntry returns null.
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        anyEntry = true;
        if (entry->IsDir())
            continue;
        if (!zip.OpenEntry(*entry) || !WriteEntry(zip, folder, entry->GetName(wxPATH_UNIX)))
            return false;
    }
    // An empty or unreadable archive gives false even though nothing failed to write.
    return anyEntry;
}

bool GetHelpFileUrl(wxString& helpUrl)
{
    const wxString folder = PrivateSubfolder(PrivateFolder(), "quorvel_helpfiles");
    if (folder.empty())
        return false;
    wxMemoryInputStream archive(embeddedHelpArchive, embeddedHelpArchiveSize);
    if (!ExtractZipToFolder(archive, folder))
        return false;
    helpUrl = FolderUrl(folder);
    return true;
}

wxString FolderUrl(const wxString& folder)
{
    wxString url = "file://";
    for (const unsigned char c : folder.utf8_string()) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || c == '/')
            url += wxUniChar(c);
        else
            url += wxString::Format("%%%02X", c);
    }
    return url + "/";
}
