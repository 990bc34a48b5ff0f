#pragma once

#include <string>
#include <vector>

// The GTK dialogs that Qt's GTK theme opens run GTK's own modal loop, and
// one opened inside another (the file dialog's question whether to replace
// a file) runs one of its own, which a Qt dialog's cancel does not end.
// Cancels each shown modal GTK dialog as its Cancel does; their names (the
// title, else a message dialog's text).
std::vector<std::wstring> cancel_gtk_dialogs();
