#pragma once
// An icon control that owns one SVG document and draws it at its own size
// whenever that size changes.

#include <wx/statbmp.h>

class wxSVGDocument;

class StaticSVG : public wxStaticBitmap {
public:
    // `bitmap` is never shown: when it is invalid, the control takes the
    // document that the lookup just before it parked (XmlResourceEx).
    StaticSVG(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "staticBitmap");
    ~StaticSVG() override;

    // Shows the SVG resource `name`; true when it is shown (also when it
    // already was), false when no SVG resource has that name.
    bool SetSVG(const wxString& name);
    // Draws the document at the target size: always when forced, otherwise
    // only when that size is positive and differs from the bitmap's.
    void RenderSVG(bool force);

    // The size of the last drawing before it was scaled down to the target.
    wxSize RenderedSize() const { return m_renderedSize; }

private:
    void OnSize(wxSizeEvent& event);

    wxSVGDocument* m_svgDocument = nullptr;
    wxString m_svgName;
    wxSize m_targetSize;
    wxSize m_renderedSize;

    wxDECLARE_EVENT_TABLE();
};
