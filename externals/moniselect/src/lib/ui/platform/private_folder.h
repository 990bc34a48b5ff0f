#pragma once
// The per-user folder for the files that the device selection writes (its
// font and help pages). Others can plant files and links under fixed names
// in the shared temporary folder, so nothing goes there: the folder is
// $XDG_RUNTIME_DIR (when absolute), else "pixolune-<uid>" in the temporary
// folder, created with mode 0700. Every level is checked with lstat, never
// followed.

#include <wx/string.h>

// The private folder, without a trailing separator; empty (and logged) when
// none is safe to use.
wxString PrivateFolder();

// The folder `name` inside `parent` (a private folder), created with mode
// 0700 when missing; empty when it cannot be made or is not a plain folder
// of ours (a link, say).
wxString PrivateSubfolder(const wxString& parent, const wxString& name);

// Opens `path` for writing, created (mode 0600) or emptied, refusing a link
// in its place; -1 on failure. The caller closes the descriptor.
int OpenPrivateFileForWriting(const wxString& path);
