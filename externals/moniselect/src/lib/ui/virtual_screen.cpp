/*
 * Builds the Mosaic notice panel at 500 x 600 with tab traversal.
 */
#include "virtual_screen.h"

VirtualScreen::VirtualScreen(wxWindow* parent)
    : VirtualScreenBase(parent, wxID_ANY, wxDefaultPosition, wxSize(500, 600), wxTAB_TRAVERSAL)
{
}
