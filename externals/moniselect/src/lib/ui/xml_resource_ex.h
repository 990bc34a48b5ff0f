#pragma once
// The bitmap lookup of the device selection's forms: raster bitmaps come
// back as they are; an SVG resource is parked here for the icon control that
// asked for it (StaticSVG takes it).

#include <wx/bitmap.h>
#include <wx/xrc/xmlres.h>

class wxSVGDocument;

class XmlResourceEx : public wxXmlResource {
public:
    XmlResourceEx();
    ~XmlResourceEx() override;

    // The bitmap resource `name` of wx's global resources: the raster
    // bitmap, or an invalid bitmap for an SVG resource (its document parked
    // in m_lastSvgDocument) and for a name that no resource holds.
    wxBitmap LoadBitmap(const wxString& name);

    // The parked document, handed over to the caller; null when none.
    wxSVGDocument* TakeLastSvgDocument();

private:
    // Replaces the parked document, freeing one that nobody took.
    void ParkSvgDocument(wxSVGDocument* document);

    wxSVGDocument* m_lastSvgDocument = nullptr;
};

// The one XmlResourceEx, made on first use and freed (with a document still
// parked in it) when wx shuts down.
XmlResourceEx& g_xmlResourceEx();

// Adds SVGXmlHandler and then wx's bitmap handler to wx's global resources,
// so that ".svg" resources are asked of the SVG handler first. Once per
// start of wx; later calls do nothing.
void AddBitmapResourceHandlers();
