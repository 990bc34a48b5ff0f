#include "svg_xml_handler.h"

#include "classic_locale.h"

#include <wx/filesys.h>
#include <wx/xml/xml.h>
#include <wxSVG/SVGDocument.h>

#include <memory>

wxIMPLEMENT_DYNAMIC_CLASS(SVGXmlHandler, wxXmlResourceHandler);

bool SVGXmlHandler::CanHandle(wxXmlNode* node)
{
    return GetNodeContent(node).EndsWith(".svg");
}

// The callers tell "nothing loaded" by the global null bitmap, which they
// never free.
wxObject* SVGXmlHandler::DoCreateResource()
{
    const wxString path = GetNodeContent(m_node);
    if (path.empty())
        return &wxNullBitmap;
    std::unique_ptr<wxFSFile> file(GetCurFileSystem().OpenFile(path, wxFS_READ | wxFS_SEEKABLE));
    if (!file) {
        ReportError(wxString::Format("cannot open bitmap resource \"%s\"", path));
        return &wxNullBitmap;
    }
    auto document = std::make_unique<wxSVGDocument>();
    bool loaded = false;
    {
        // The library reads the drawing's numbers through the C library.
        ClassicLocale classic;
        loaded = document->Load(*file->GetStream(), "UTF-8");
    }
    file.reset();
    if (!loaded)
        return &wxNullBitmap;
    return document.release();
}
