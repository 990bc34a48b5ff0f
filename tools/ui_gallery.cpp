// Writes pictures of the device selection UI as PNG files (`make docs`,
// under Xvfb):
//   pixolune-ui-gallery icons FILE       every icon and picture of both bitmap sets
//   pixolune-ui-gallery form NAME FILE   one form (names in gallery_forms.cpp)

#include "gallery_forms.h"
#include "moniselect/src/lib/ui/bitmap_resources.h"
#include "moniselect/src/lib/ui/bitmap_set_names.h"
#include "moniselect/src/lib/ui/private_font.h"
#include "moniselect/src/lib/ui/xml_resource_ex.h"
#include "support/wx_screen_pixels.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wxSVG/SVGDocument.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each entry fills a square cell of 132 pixels, and its picture fits inside 96 pixels.
constexpr int cell = 132;
constexpr int picture = 96;

// An icon drawn from its SVG, or a picture scaled to fit, at most 96 pixels.
wxBitmap ResourcePicture(const wxString& name)
{
    // TakeLastSvgDocument hands over the SVG document of this load, if the resource was an SVG.
    // The unique_ptr then owns it, and it is rendered at 96 by 96.
    wxBitmap bitmap = g_xmlResourceEx().LoadBitmap(name);
    if (std::unique_ptr<wxSVGDocument> document{g_xmlResourceEx().TakeLastSvgDocument()})
        return wxBitmap(document->Render(picture, picture, nullptr, true, true));
    wxImage image = bitmap.ConvertToImage();
    // Raster pictures are only scaled down, never up; for example, 192 by 128 gives a scale of 0.5
    // and a result of 96 by 64.
    const double scale = std::min(1.0, double(picture) / std::max(image.GetWidth(), image.GetHeight()));
    if (scale < 1)
        image.Rescale(int(image.GetWidth() * scale), int(image.GetHeight() * scale), wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

bool WriteIcons(const wxString& file)
{
    std::vector<wxString> names;
    for (const char* name : dialogSetIconNames)
        names.emplace_back(name);
    for (const char* name : controlSetIconNames)
        names.emplace_back(name);
    for (const char* name : dialogSetPictureNames)
        names.emplace_back(name);
    // Rows are rounded up; for example, 13 names in 6 columns give 3 rows.
    const int columns = 6, rows = int(names.size() + columns - 1) / columns;
    wxBitmap sheet(columns * cell, rows * cell);
    {
        // The DC lives in its own scope so that it releases the sheet before the sheet is
        // converted and saved.
        wxMemoryDC dc(sheet);
        dc.SetBackground(wxBrush(wxColour(33, 33, 33)));
        dc.Clear();
        dc.SetTextForeground(wxColour(255, 255, 255));
        // Montserrat resolves only because main installs the private font before drawing.
        dc.SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Montserrat"));
        for (size_t i = 0; i < names.size(); ++i) {
            const int x = int(i % columns) * cell, y = int(i / columns) * cell;
            const wxBitmap bitmap = ResourcePicture(names[i]);
            // A picture is centred in its cell, within a 96-pixel band 8 pixels below the top; a
            // resource that fails to load leaves only its name.
            if (bitmap.IsOk())
                dc.DrawBitmap(bitmap, x + (cell - bitmap.GetWidth()) / 2, y + 8 + (picture - bitmap.GetHeight()) / 2,
                              true);
            const wxSize text = dc.GetTextExtent(names[i]);
            dc.DrawText(names[i], x + (cell - text.x) / 2, y + picture + 14);
        }
    }
    return sheet.ConvertToImage().SaveFile(file, wxBITMAP_TYPE_PNG);
}

// Shows the form alone on the screen and writes what the screen shows.
bool WriteForm(const wxString& name, const wxString& file)
{
    // A borderless frame at the screen's origin means the captured screen pixels hold nothing but
    // the form.
    auto* frame = new wxFrame(nullptr, wxID_ANY, name, wxPoint(0, 0), wxDefaultSize, wxBORDER_NONE);
    wxWindow* form = BuildGalleryForm(frame, name);
    if (!form) {
        std::fprintf(stderr, "pixolune-ui-gallery: no form \"%s\"\n", static_cast<const char*>(name.utf8_str()));
        frame->Destroy();
        return false;
    }
    // A dialog is moved to the origin and shown by itself. Any other form is put into the frame,
    // which the sizer fits to the form's size.
    if (IsGalleryDialog(name)) {
        form->Move(0, 0);
        form->Show();
    } else {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(form);
        frame->SetSizerAndFit(sizer);
        frame->Show();
    }
    // Busy indicators are held still so that the screen can settle into a fixed picture.
    HoldBusyIndicatorsStill(form);
    const std::optional<wxImage> shown = settledScreenPixels(*form);
    if (!shown)
        std::fprintf(stderr, "pixolune-ui-gallery: form \"%s\" never settled\n", static_cast<const char*>(name.utf8_str()));
    // No file is written when the form never settled.
    const bool written = shown && shown->SaveFile(file, wxBITMAP_TYPE_PNG);
    if (IsGalleryDialog(name))
        form->Destroy();
    frame->Destroy();
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // The icons mode needs exactly one more argument and the form mode exactly two.
    if (!((mode == "icons" && argc == 3) || (mode == "form" && argc == 4))) {
        std::fprintf(stderr, "usage: pixolune-ui-gallery icons FILE | form NAME FILE\n");
        return 2;
    }
    // wx parses only the program's name: the arguments are ours.
    int wxArgc = 1;
    // The application instance must be set before wxEntryStart.
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "pixolune-ui-gallery: wx cannot start (no display?)\n");
        return 1;
    }
    // SetActiveTarget returns the previous log target, which is deleted here.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxImage::AddHandler(new wxPNGHandler);
    PrivateFontState font;
    InstallPrivateFont(montserratFontId, font);
    // The bitmap handlers are added before the resources are initialised and loaded.
    AddBitmapResourceHandlers();
    InitBitmapResources();
    InitControlsBitmapResources();
    // The output file is the last argument in both modes.
    const char* file = argv[argc - 1];
    const bool written = mode == "icons" ? WriteIcons(wxString::FromUTF8(file))
                                         : WriteForm(wxString::FromUTF8(argv[2]), wxString::FromUTF8(file));
    if (!written)
        std::fprintf(stderr, "pixolune-ui-gallery: cannot write %s\n", file);
    wxEntryCleanup();
    return written ? 0 : 1;
}
