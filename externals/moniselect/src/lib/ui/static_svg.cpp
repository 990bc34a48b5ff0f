/*
 * Shows an SVG icon as a bitmap control. The document comes either from the resource lookup at
 * construction or from SetSVG, and every resize to a new size renders it again. The control owns
 * the document and frees it when it is replaced or destroyed.
 */
#include "static_svg.h"

#include "xml_resource_ex.h"

#include <wxSVG/SVGDocument.h>

wxBEGIN_EVENT_TABLE(StaticSVG, wxStaticBitmap)
    EVT_SIZE(StaticSVG::OnSize)
wxEND_EVENT_TABLE()

StaticSVG::StaticSVG(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name)
    : wxStaticBitmap(parent, id, wxBitmap(), pos, size, style, name)
    , m_targetSize(size)
{
    if (!bitmap.IsOk()) {
        m_svgDocument = g_xmlResourceEx().TakeLastSvgDocument();
        RenderSVG(true);
    }
}

StaticSVG::~StaticSVG()
{
    delete m_svgDocument;
}

bool StaticSVG::SetSVG(const wxString& name)
{
    // An unchanged name keeps the current drawing without a new lookup.
    if (name == m_svgName)
        return true;
    m_svgName = name;
    delete m_svgDocument;
    m_svgDocument = nullptr;
    // A usable bitmap means the name holds no SVG document, so there is nothing to take.
    if (g_xmlResourceEx().LoadBitmap(name).IsOk())
        return false;
    m_svgDocument = g_xmlResourceEx().TakeLastSvgDocument();
    if (!m_svgDocument)
        return false;
    RenderSVG(true);
    return true;
}

void StaticSVG::RenderSVG(bool force)
{
    if (!m_svgDocument)
        return;
    const int w = m_targetSize.x, h = m_targetSize.y;
    // Nothing can be drawn at a size of 0, forced or not.
    if (w <= 0 || h <= 0)
        return;
    const wxBitmap& current = GetBitmap();
    const wxSize shown = current.IsOk() ? current.GetSize() : wxSize(0, 0);
    if (!force && wxSize(w, h) == shown)
        return;
    // Drawn at twice the size and scaled down, for smooth edges.
    wxImage image = m_svgDocument->Render(2 * w, 2 * h, nullptr, true, true, nullptr);
    if (!image.IsOk())
        return;
    m_renderedSize = image.GetSize();
    image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
    SetBitmap(wxBitmap(image));
}

void StaticSVG::OnSize(wxSizeEvent& event)
{
    m_targetSize = event.GetSize();
    RenderSVG(false);
}
