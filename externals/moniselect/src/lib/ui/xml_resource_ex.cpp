#include "xml_resource_ex.h"

#include "svg_xml_handler.h"

#include <wx/module.h>
#include <wx/xrc/xh_bmp.h>
#include <wxSVG/SVGDocument.h>

#include <memory>

namespace {

std::unique_ptr<XmlResourceEx> instance;
// Cleared when wx shuts down: wx's global resources, and the handlers in
// them, go with it.
bool handlersAdded = false;

// Frees what lives only as long as wx: the resource object with a parked
// document, and the note that the handlers were added.
class XmlResourceExModule : public wxModule {
public:
    bool OnInit() override { return true; }
    void OnExit() override
    {
        instance.reset();
        handlersAdded = false;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(XmlResourceExModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(XmlResourceExModule, wxModule);

} // namespace

XmlResourceEx::XmlResourceEx()
    : wxXmlResource(wxXRC_USE_LOCALE, wxString())
{
}

XmlResourceEx::~XmlResourceEx()
{
    delete m_lastSvgDocument;
}

wxBitmap XmlResourceEx::LoadBitmap(const wxString& name)
{
    wxObject* object = wxXmlResource::Get()->LoadObject(nullptr, name, "wxBitmap");
    // Not wxDynamicCast: its compile-time check static_casts the pointer to
    // the target type first, undefined when the object is of another type.
    if (auto* document = dynamic_cast<wxSVGDocument*>(object)) {
        ParkSvgDocument(document);
        return wxBitmap();
    }
    ParkSvgDocument(nullptr);
    if (!object || object == &wxNullBitmap)
        return wxBitmap();
    std::unique_ptr<wxObject> loaded(object);
    auto* bitmap = dynamic_cast<wxBitmap*>(object);
    return bitmap ? *bitmap : wxBitmap();
}

wxSVGDocument* XmlResourceEx::TakeLastSvgDocument()
{
    wxSVGDocument* document = m_lastSvgDocument;
    m_lastSvgDocument = nullptr;
    return document;
}

void XmlResourceEx::ParkSvgDocument(wxSVGDocument* document)
{
    delete m_lastSvgDocument;
    m_lastSvgDocument = document;
}

XmlResourceEx& g_xmlResourceEx()
{
    if (!instance)
        instance = std::make_unique<XmlResourceEx>();
    return *instance;
}

void AddBitmapResourceHandlers()
{
    if (handlersAdded)
        return;
    wxXmlResource::Get()->AddHandler(new SVGXmlHandler);
    wxXmlResource::Get()->AddHandler(new wxBitmapXmlHandler);
    handlersAdded = true;
}
