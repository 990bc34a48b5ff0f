#pragma once
// The XDG base folders that the device selection writes under. The
// base-directory rules hold a relative value invalid, to be ignored: taken
// as it is, it would put the files under whatever folder the process was
// started in.

#include <wx/string.h>

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
wxString XdgConfigHome();

// $XDG_RUNTIME_DIR when it is an absolute path; empty otherwise.
wxString XdgRuntimeDir();
