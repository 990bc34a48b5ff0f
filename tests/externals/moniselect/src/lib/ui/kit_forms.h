#pragma once
// Small forms built on the form kit the way the generated bases are.

#include "dialog_ex.h"
#include "form_kit.h"
#include "static_svg.h"

#include <wx/panel.h>

// A control-group panel with one icon and a child of a given pixel size.
class TestControlForm : public wxPanel {
public:
    TestControlForm(wxWindow* parent, wxSize childSize = wxSize(10, 10))
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel")
    {
        UseBitmapGroup(BitmapGroup::controls);
        SetBackgroundColour(FormColour("rgb(33,33,33)"));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        SetSizer(sizer);
        m_icon = FormIcon(this, "status_gpu", 12);
        AddTo(sizer, m_icon, 0, wxALL, 0);
        m_child = new wxPanel(this, wxID_ANY);
        m_child->SetMinSize(childSize);
        AddTo(sizer, m_child, 0, 0, 0);
        FinishPanel(this, "TestControlForm", wxSize(120, 80));
    }
    StaticSVG* m_icon;
    wxPanel* m_child;
};

// A dialog-group dialog with a child of a given pixel size.
class TestDialogForm : public DialogEx {
public:
    TestDialogForm(wxWindow* parent, bool persistent, wxSize childSize = wxSize(10, 10))
        : DialogEx(parent, wxID_ANY, "Test", wxDefaultPosition, wxSize(300, 200), wxBORDER_NONE)
    {
        UseBitmapGroup(BitmapGroup::dialog);
        SetBackgroundColour(FormColour("rgb(33,33,33)"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        SetSizer(sizer);
        m_child = new wxPanel(this, wxID_ANY);
        m_child->SetMinSize(childSize);
        AddTo(sizer, m_child, 1, wxEXPAND, 0);
        FinishDialog(this, persistent ? "TestPersistentForm" : "TestDialogForm", wxSize(160, 100), persistent);
    }
    wxPanel* m_child;
};
