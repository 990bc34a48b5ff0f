/*
 * Builds the 500 x 600 help panel and gives its install button a hand cursor; a press on it does
 * nothing further.
 */
#include "gpu_help.h"

#include "bind_with_children.h"

GpuHelp::GpuHelp(wxWindow* parent) : GpuHelpBase(parent, wxID_ANY, wxDefaultPosition, wxSize(500, 600), wxTAB_TRAVERSAL)
{
    BindWithChildren(m_installDriverButton, wxEVT_LEFT_DOWN, &GpuHelp::OnInstallDriver, this);
    m_installDriverButton->SetCursor(wxCursor(wxCURSOR_HAND));
}

void GpuHelp::OnInstallDriver(wxMouseEvent&) {}
