/*
 * Reads a built form the way the tests need it: its windows as a flat list, what each shows, and
 * where each sits. FormWindows walks the tree depth first in GetChildren order and does not enter
 * windows whose name ends in "Base", so a nested generated form counts as one entry.
 * ExpectFormWindows compares that list row by row against a table of ExpectedWindow entries.
 * OthersStayWhenHidden uses LayoutAll and FormRects to measure every other shown window before and
 * after hiding one, then restores the form.
 */
#include "form_inspection.h"

#include "static_text_auto_wrap.h"

#include <cxxabi.h>
#include <gtest/gtest.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// Adds each child before its own children, so a parent's index in the list is always lower than
// its children's; the tables' parent indices depend on this order. A "...Base" child is added
// itself, but its children are skipped.
void Collect(wxWindow* window, std::vector<wxWindow*>& into)
{
    for (wxWindow* child : window->GetChildren()) {
        into.push_back(child);
        if (!child->GetName().EndsWith("Base"))
            Collect(child, into);
    }
}

// Only three kinds report text: StaticTextAutoWrap through its m_label field, and wxStaticText or
// wxGenericHyperlinkCtrl through GetLabel. Every other window gives an empty string, which is what
// "" in a table means.
wxString TextOf(const wxWindow* window)
{
    if (auto* wrapping = dynamic_cast<const StaticTextAutoWrap*>(window))
        return wrapping->m_label;
    if (dynamic_cast<const wxStaticText*>(window) || dynamic_cast<const wxGenericHyperlinkCtrl*>(window))
        return window->GetLabel();
    return wxString();
}

// Returns "" when the window has no colour of its own, otherwise the CSS form with spaces removed,
// so (8, 85, 164) becomes "rgb(8,85,164)", the spelling used in the tables.
std::string ColourText(bool set, const wxColour& colour)
{
    if (!set)
        return std::string();
    wxString text = colour.GetAsString(wxC2S_CSS_SYNTAX);
    text.Replace(" ", "");
    return std::string(text.utf8_str());
}

// True when ancestor is the window itself or any window up its parent chain; a null window gives
// false.
bool Contains(wxWindow* ancestor, wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (window == ancestor)
            return true;
    return false;
}

} // namespace

std::vector<wxWindow*> FormWindows(wxWindow* form)
{
    std::vector<wxWindow*> windows;
    Collect(form, windows);
    return windows;
}

// typeid on the dereferenced pointer gives the dynamic class, so a PanelButton held as wxWindow*
// still reports "PanelButton". When demangling fails, status is nonzero and the raw typeid name is
// returned instead; the demangled buffer is released with std::free.
std::string KindOf(const wxWindow* window)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*window).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 ? name.get() : typeid(*window).name();
}

void ExpectFormWindows(wxWindow* form, const std::vector<ExpectedWindow>& table)
{
    const std::vector<wxWindow*> windows = FormWindows(form);
    // ASSERT rather than EXPECT: a count mismatch ends the check here, so the loop below never
    // indexes past either list.
    ASSERT_EQ(windows.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        const ExpectedWindow& expected = table[i];
        wxWindow* window = windows[i];
        SCOPED_TRACE(testing::Message() << "window " << i << " (" << expected.kind << " \"" << expected.text << "\")");
        EXPECT_EQ(KindOf(window), expected.kind);
        // A parent of -1 means the form itself; any other value is an index into the same list,
        // which is valid because parents come first.
        EXPECT_EQ(window->GetParent(), expected.parent < 0 ? form : windows[size_t(expected.parent)]);
        EXPECT_EQ(TextOf(window), wxString::FromUTF8(expected.text));
        EXPECT_EQ(ColourText(window->UseBgCol(), window->GetBackgroundColour()), expected.background);
        // A null foreground skips this check, while "" demands that no foreground colour is set.
        if (expected.foreground) {
            EXPECT_EQ(ColourText(window->UseForegroundColour(), window->GetForegroundColour()), expected.foreground);
        }
        // A size of 0 skips the font check; any other size also requires the "Montserrat" face.
        if (expected.points) {
            EXPECT_EQ(window->GetFont().GetPointSize(), expected.points);
            EXPECT_EQ(window->GetFont().GetFaceName(), "Montserrat");
        }
        EXPECT_TRUE(window->IsEnabled());
    }
}

// Lays out each window that has a sizer before its children, so a child's sizer works from the
// size its parent has just given it.
void LayoutAll(wxWindow* window)
{
    if (window->GetSizer())
        window->Layout();
    for (wxWindow* child : window->GetChildren())
        LayoutAll(child);
}

// Adds up GetPosition from the window up to, but not including, the form, which gives a position
// relative to the form: a window at (5,3) inside a panel at (10,20) sits at (15,23).
std::map<wxWindow*, wxRect> FormRects(wxWindow* form, const std::vector<wxWindow*>& windows)
{
    std::map<wxWindow*, wxRect> rects;
    for (wxWindow* window : windows) {
        wxPoint at;
        for (wxWindow* w = window; w && w != form; w = w->GetParent())
            at += w->GetPosition();
        rects[window] = wxRect(at, window->GetSize());
    }
    return rects;
}

// The hidden window and everything inside it are left out, since their own rectangles are expected
// to change, and so are windows that are already hidden. The form is laid out before the first
// measurement, so the baseline reflects its sizers. Afterwards the window is shown and laid out
// again, so each call leaves the form as it found it.
bool OthersStayWhenHidden(wxWindow* form, wxWindow* hidden)
{
    std::vector<wxWindow*> others;
    for (wxWindow* window : FormWindows(form))
        if (!Contains(hidden, window) && window->IsShown())
            others.push_back(window);
    LayoutAll(form);
    const auto before = FormRects(form, others);
    hidden->Hide();
    LayoutAll(form);
    const bool stayed = FormRects(form, others) == before;
    hidden->Show();
    LayoutAll(form);
    return stayed;
}
