#pragma once
// Whether a window shows its texts whole, as a user reads them: every shown
// window inside it lies within its parent, and every text control is at
// least as large as what it shows (its lines in its font).

#include <gtest/gtest.h>
#include <wx/control.h>
#include <wx/dcclient.h>

#include <string>

// A shown text as one line: its line breaks as blanks.
inline wxString Unwrapped(const wxString& shown)
{
    wxString text = shown;
    text.Replace("\n", " ");
    return text;
}

inline void ExpectShownWhole(wxWindow* window)
{
    const wxRect inside(wxPoint(0, 0), window->GetClientSize());
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown())
            continue;
        auto* control = dynamic_cast<wxControl*>(child);
        const std::string what = control ? control->GetLabelText().utf8_string() : child->GetName().utf8_string();
        EXPECT_TRUE(inside.Contains(child->GetRect())) << "\"" << what << "\" lies partly outside its parent";
        if (control && !control->GetLabelText().empty()) {
            wxClientDC dc(control);
            dc.SetFont(control->GetFont());
            wxCoord width = 0, height = 0;
            dc.GetMultiLineTextExtent(control->GetLabelText(), &width, &height);
            EXPECT_GE(control->GetSize().x, width) << "\"" << what << "\" is cut at the right";
            EXPECT_GE(control->GetSize().y, height) << "\"" << what << "\" is cut at the bottom";
        }
        ExpectShownWhole(child);
    }
}
