#pragma once
// The device selection's module state: the dialog that is open, one per
// process, registered while it runs and cleared when it ends.

class wxDialog;

wxDialog* OpenDeviceSelectionDialog();
void SetOpenDeviceSelectionDialog(wxDialog* dialog);
