/*
 * Keeps the full label and shows a wrapped copy of it. wxTextWrapper calls back once per line and
 * once per break, which builds m_wrapped, and that text then becomes the shown label.
 */
#include "static_text_auto_wrap.h"

wxBEGIN_EVENT_TABLE(StaticTextAutoWrap, StaticTextFixed)
    EVT_SIZE(StaticTextAutoWrap::OnSize)
wxEND_EVENT_TABLE()

StaticTextAutoWrap::StaticTextAutoWrap(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name)
    : StaticTextFixed(parent, id, label, pos, size, style, name)
    , m_label(label)
{
}

void StaticTextAutoWrap::SetLabel(const wxString& label)
{
    m_label = label;
    // Before any width is known, the current size is taken once as the width to wrap to.
    if (m_lastWidth <= 0) {
        const wxSize size = GetSize();
        m_lastWidth = size.x;
        m_lastHeight = size.y;
    }
    WrapTo(m_lastWidth);
}

void StaticTextAutoWrap::OnOutputLine(const wxString& line)
{
    m_wrapped += line;
}

void StaticTextAutoWrap::OnNewLine()
{
    m_wrapped += '\n';
}

void StaticTextAutoWrap::WrapTo(int width)
{
    if (m_wrapping)
        return;
    m_wrapping = true;
    m_wrapped.clear();
    wxTextWrapper::Wrap(this, m_label, width);
    StaticTextFixed::SetLabel(m_wrapped);
    m_wrapping = false;
}

void StaticTextAutoWrap::OnSize(wxSizeEvent& event)
{
    const int width = event.GetSize().x;
    // A resize to zero width or less wraps to the first remembered width instead.
    WrapTo(width > 0 ? width : m_lastWidth);
}
