#include "device_selection.h"

#include "device_selection_state.h"

#include <wx/dialog.h>

namespace {

wxDialog* openDialog = nullptr;

} // namespace

wxDialog* OpenDeviceSelectionDialog()
{
    return openDialog;
}

void SetOpenDeviceSelectionDialog(wxDialog* dialog)
{
    openDialog = dialog;
}

void CloseDeviceSelection()
{
    CloseDeviceSelectionForm();
}

void CloseDeviceSelectionForm()
{
    if (!openDialog)
        return;
    if (openDialog->IsModal())
        openDialog->EndModal(0);
    else
        openDialog->Close(true);
}
