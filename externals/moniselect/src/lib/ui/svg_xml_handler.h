#pragma once
// XRC handler that loads bitmap resources whose file ends in ".svg" as SVG
// documents, so that icons can be drawn sharply at any size.

#include <wx/xrc/xmlreshandler.h>

class SVGXmlHandler : public wxXmlResourceHandler {
public:
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(SVGXmlHandler);
};
