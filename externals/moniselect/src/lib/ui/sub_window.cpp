#include "sub_window.h"

#include "static_text_auto_wrap.h"
#include "window_tree.h"

#include <wx/dcclient.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The corner margins are the first and the last cell of the frame's grid.
constexpr size_t topLeftCorner = 0;
constexpr size_t bottomRightCorner = 8;

// The window and every window inside it laid out, also those whose size
// did not change (a new page in a panel of the same size).
void LayoutTree(wxWindow* window)
{
    ForEachInTree(window, [](wxWindow* each) { each->Layout(); });
}

// The width that `text` wraps to at the narrowest: its widest word's.
int WidestWord(const wxWindow* window, const wxString& text)
{
    int widest = 1;
    wxStringTokenizer words(text, " \n");
    while (words.HasMoreTokens())
        widest = std::max(widest, window->GetTextExtent(words.GetNextToken()).x + 1);
    return widest;
}

// At least as high as the lines that `text` shows, and never lower than
// `least`. Measured here: GTK reports a changed label's size only later.
void GrowToLines(wxControl* text, int least)
{
    wxClientDC dc(text);
    dc.SetFont(text->GetFont());
    wxCoord width = 0, height = 0;
    dc.GetMultiLineTextExtent(text->GetLabelText(), &width, &height);
    text->SetMinSize(wxSize(text->GetMinSize().x, std::max(least, height)));
}

} // namespace

SubWindow::SubWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : SubWindowBase(parent, id, pos, size, style)
    , m_fullMargin(GetSizer()->GetItem(topLeftCorner)->GetWindow()->GetMinSize())
    , m_sideTitleHeight(m_sideTitleLabel->GetMinSize().y)
{
    m_sideFrame->Hide();
}

void SubWindow::HideHelp()
{
    m_sideFrame->Hide();
}

bool SubWindow::Layout()
{
    FitMargins();
    return SubWindowBase::Layout();
}

void SubWindow::FitMargins()
{
    wxSizer* grid = GetSizer();
    if (!grid)
        return;
    wxWindow* corners[] = {grid->GetItem(topLeftCorner)->GetWindow(), grid->GetItem(bottomRightCorner)->GetWindow()};
    for (wxWindow* corner : corners)
        corner->SetMinSize(m_fullMargin);
    // What the frames lack is taken from both corners alike.
    const wxSize lacking = grid->GetMinSize() - GetClientSize();
    const wxSize cut((std::max(lacking.x, 0) + 1) / 2, (std::max(lacking.y, 0) + 1) / 2);
    for (wxWindow* corner : corners)
        corner->SetMinSize(wxSize(std::max(m_fullMargin.x - cut.x, 0), std::max(m_fullMargin.y - cut.y, 0)));
}

void SubWindow::ShowHelp(const wxString& title, const wxString& name, wxWindow* page)
{
    m_sideContentPanel->GetSizer()->Add(page, 0, wxEXPAND, 0);
    m_helpPage = page;
    // A size given at construction would stay the page's least size, wider
    // and higher than the frame.
    page->SetMinSize(wxDefaultSize);

    // First every text at its narrowest, so that none asks for more width
    // than the frame has; laid out, each learns the width it has.
    std::vector<StaticTextAutoWrap*> texts;
    ForEachInTree(page, [&](wxWindow* each) {
        if (auto* text = dynamic_cast<StaticTextAutoWrap*>(each))
            texts.push_back(text);
    });
    for (StaticTextAutoWrap* text : texts)
        text->WrapTo(WidestWord(text, text->m_label));
    WrapSideTitles(title, name, 0);
    m_sideFrame->Show();
    LayoutTree(m_sideFrame);

    // Then wrapped to that width, as high as their lines.
    WrapSideTitles(title, name, m_sideTitleLabel->GetSize().x);
    for (StaticTextAutoWrap* text : texts) {
        text->WrapTo(text->GetSize().x);
        GrowToLines(text, text->GetMinSize().y);
    }
    // The frame's height follows; the margins may give way for it.
    Layout();
    LayoutTree(m_sideFrame);
}

void SubWindow::WrapSideTitles(const wxString& title, const wxString& name, int width)
{
    for (auto [label, text] : {std::pair<wxStaticText*, wxString>(m_sideTitleLabel, title),
                               std::pair<wxStaticText*, wxString>(m_sideSubtitleLabel, name)}) {
        label->SetLabelText(text);
        label->Wrap(width > 0 ? width : WidestWord(label, text));
        GrowToLines(label, m_sideTitleHeight);
    }
}
