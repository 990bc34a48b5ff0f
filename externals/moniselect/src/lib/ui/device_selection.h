#pragma once
// The device selection's entry points for the rest of the process.

// Ends the device selection dialog when one is open: a modal one ends its
// modal loop with 0, any other is closed by force. Main thread only; does
// nothing when no dialog is open.
void CloseDeviceSelection();
void CloseDeviceSelectionForm();
