/*
 * Forwards to the generated row with default position and size.
 */
#include "no_device_entry.h"

NoDeviceEntry::NoDeviceEntry(wxWindow* parent)
    : NoDeviceEntryBase(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
{
}
