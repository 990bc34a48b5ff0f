#include "platform/private_folder.h"

#include "platform/xdg_folders.h"

#include "process/support/log.h"

#include <wx/filename.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A folder of ours that no one else can write into: a real folder (not a
// link), owned by us, with no rights for group or others.
bool IsPrivateFolder(const wxString& path)
{
    struct stat info {};
    return ::lstat(path.fn_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

wxString MakePrivateFolder(const wxString& path)
{
    if (::mkdir(path.fn_str(), 0700) != 0 && errno != EEXIST)
        return wxString();
    if (!IsPrivateFolder(path)) {
        log_entry(log_level::warning).append(L"Refused a folder that is not private to this user: ").append(
            path.ToStdWstring());
        return wxString();
    }
    return path;
}

} // namespace

wxString PrivateFolder()
{
    const wxString runtime = XdgRuntimeDir();
    if (!runtime.empty() && IsPrivateFolder(runtime))
        return runtime;
    return MakePrivateFolder(wxFileName::GetTempDir() + wxString::Format("/pixolune-%u", unsigned(::getuid())));
}

wxString PrivateSubfolder(const wxString& parent, const wxString& name)
{
    if (parent.empty())
        return wxString();
    return MakePrivateFolder(parent + "/" + name);
}

int OpenPrivateFileForWriting(const wxString& path)
{
    return ::open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}
