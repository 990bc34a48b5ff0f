/*
 * Holds the module state behind the form helpers: a load flag and counter for each of the two
 * bitmap sets, an optional override of the screen DPI, and a window-geometry file config created
 * on first use. The construction helpers scale sizes, with dialog units for windows and DPI-scaled
 * pixels for sizer borders, and build colours and fonts from fixed strings. FinishDialog closes a
 * dialog's build and can restore its geometry through wx's persistence manager. EndBitmapGroups
 * clears the load flags but leaves the counts, and it flushes and drops the geometry config.
 */
#include "form_kit.h"

#include "bitmap_resources.h"
#include "dialog_ex.h"
#include "platform/screen_dpi.h"
#include "platform/xdg_folders.h"
#include "static_svg.h"
#include "static_text_fixed.h"
#include "xml_resource_ex.h"

#include <wx/fileconf.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/persist/toplevel.h>

#include <cmath>
#include <memory>

namespace {

// loaded is cleared by EndBitmapGroups. loads only ever goes up, once per MarkBitmapGroupLoaded.
struct GroupState {
    bool loaded = false;
    int loads = 0;
};
GroupState dialogGroup, controlsGroup;

GroupState& State(BitmapGroup group)
{
    // Any group other than dialog maps to the controls state.
    return group == BitmapGroup::dialog ? dialogGroup : controlsGroup;
}

// Empty means DipToPx asks GDK on every call.
std::optional<double> reportedDpi;

// wx's own config would be "$HOME/.<app name>", the home folder itself for
// an application without a name: window geometry goes under the XDG
// configuration folder instead.
std::unique_ptr<wxFileConfig> geometryConfig;

class GeometryPersistence : public wxPersistenceManager {
public:
    // Null before UseGeometryConfig has run and after EndBitmapGroups.
    wxConfigBase* GetConfig() const override { return geometryConfig.get(); }
};

void UseGeometryConfig()
{
    // A function-local static, so the object handed to wxPersistenceManager::Set stays alive for
    // the rest of the program.
    static GeometryPersistence persistence;
    // The config is created once. After EndBitmapGroups resets it, the next call creates it and
    // registers the manager again.
    if (!geometryConfig) {
        const wxString folder = XdgConfigHome() + "/Veltrano/Pixolune";
        // The full path is created with mode 0700, readable by the owner only.
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
        geometryConfig = std::make_unique<wxFileConfig>("Pixolune", "Veltrano", folder + "/window-geometry.ini",
                                                        wxString(), wxCONFIG_USE_LOCAL_FILE);
        wxPersistenceManager::Set(persistence);
    }
}

} // namespace

void UseBitmapGroup(BitmapGroup group)
{
    // The forms' flags are given as they stand, alignments beside wxEXPAND
    // among them.
    wxSizerFlags::DisableConsistencyChecks();
    // The consistency checks are turned off on every call, before this early return.
    if (State(group).loaded)
        return;
    if (group == BitmapGroup::dialog)
        InitBitmapResources();
    else
        InitControlsBitmapResources();
}

void MarkBitmapGroupLoaded(BitmapGroup group)
{
    State(group).loaded = true;
    ++State(group).loads;
}

bool BitmapGroupLoaded(BitmapGroup group)
{
    return State(group).loaded;
}

int BitmapGroupLoads(BitmapGroup group)
{
    return State(group).loads;
}

void EndBitmapGroups()
{
    // Only the flags are cleared, and the load counts stay.
    dialogGroup.loaded = controlsGroup.loaded = false;
    if (geometryConfig) {
        // Flush writes pending geometry before the config object is destroyed.
        geometryConfig->Flush();
        geometryConfig.reset();
    }
}

int DipToPx(int value)
{
    // -1 is wx's default-size marker and must not be scaled.
    if (value == -1)
        return -1;
    const double reported = reportedDpi ? *reportedDpi : GdkScreenDpi();
    // A report of zero or less, including an override of 0, falls back to 96, which leaves values
    // unchanged.
    const double dpi = reported > 0 ? reported : 96;
    // At 144 DPI, 10 becomes 10 * 144 / 96 = 15; at 120 DPI, 8 becomes 10.
    return int(std::lround(value * dpi / 96));
}

wxSize DipToPx(const wxSize& size)
{
    return wxSize(DipToPx(size.x), DipToPx(size.y));
}

void SetReportedScreenDpi(std::optional<double> dpi)
{
    reportedDpi = dpi;
}

wxSize DialogUnits(const wxWindow* window, int width, int height)
{
    return window->ConvertDialogToPixels(wxSize(width, height));
}

wxColour FormColour(const char* text)
{
    return wxColour(wxString(text));
}

wxFont FormFont(int points, bool underlined)
{
    return wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, underlined, "Montserrat");
}

wxFont CourierFont()
{
    return wxFont(12, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Courier New");
}

wxFont ArialFont()
{
    return wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial");
}

wxString FormText(const char* text)
{
    // An empty text skips the catalogue lookup. Any other text is read as UTF-8 before
    // translation.
    return *text ? wxString(wxGetTranslation(wxString::FromUTF8(text))) : wxString();
}

StaticSVG* FormIcon(wxWindow* parent, const char* name, int size)
{
    const wxBitmap bitmap = g_xmlResourceEx().LoadBitmap(name);
    // The square's side is `size` dialog units converted in the parent's font.
    return new StaticSVG(parent, wxID_ANY, bitmap, wxDefaultPosition, DialogUnits(parent, size, size), 0,
                         "staticBitmap");
}

wxGenericHyperlinkCtrl* FormLink(wxWindow* parent, const char* title, int points, long style)
{
    auto* link =
        new wxGenericHyperlinkCtrl(parent, wxID_ANY, FormText(title), wxString(), wxDefaultPosition, wxDefaultSize, style);
    // wx takes the title as target when none is given.
    link->SetURL(wxString());
    link->SetFont(FormFont(points));
    const wxColour blue = FormColour("rgb(8,85,164)");
    link->SetNormalColour(blue);
    link->SetHoverColour(blue);
    link->SetVisitedColour(blue);
    return link;
}

wxSizerItem* AddTo(wxSizer* sizer, wxWindow* window, int proportion, int flags, int border)
{
    // Only the border is scaled; proportion and flags pass through unchanged.
    return sizer->Add(window, proportion, flags, DipToPx(border));
}

wxSizerItem* AddTo(wxSizer* sizer, wxSizer* inner, int proportion, int flags, int border)
{
    return sizer->Add(inner, proportion, flags, DipToPx(border));
}

wxFlexGridSizer* FormFlexGrid(int rows, int columns, int verticalGap, int horizontalGap)
{
    auto* grid = new wxFlexGridSizer(rows, columns, verticalGap, horizontalGap);
    grid->SetFlexibleDirection(wxBOTH);
    // Rows and columns that are not growable keep their natural size.
    grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
    return grid;
}

void FinishPanel(wxWindow* form, const char* className, wxSize initialSize)
{
    form->SetName(className);
    // The starting size is in dialog units of the form's own font, and Fit then sets the window to
    // its sizer's minimum size.
    form->SetSize(DialogUnits(form, initialSize.x, initialSize.y));
    if (form->GetSizer())
        form->GetSizer()->Fit(form);
}

void FinishDialog(DialogEx* dialog, const char* className, wxSize initialSize, bool persistent)
{
    dialog->SetName(className);
    // The same numbers are taken here as pixels and on the next line as dialog units. For example,
    // 1280 x 720 gives a pixel minimum but a font-dependent starting size.
    dialog->SetMinClientSize(initialSize);
    dialog->SetSize(DialogUnits(dialog, initialSize.x, initialSize.y));
    if (dialog->GetSizer())
        dialog->GetSizer()->Fit(dialog);
    // Centring comes before any restore, so restored geometry wins over it.
    dialog->Centre(wxBOTH);
    if (!persistent)
        return;
    UseGeometryConfig();
    // An object already known to the manager is only restored. Otherwise it is registered and
    // restored, and its geometry is then saved when the window is destroyed.
    if (wxPersistenceManager::Get().Find(dialog))
        wxPersistenceManager::Get().Restore(dialog);
    else
        wxPersistentRegisterAndRestore(dialog);
}
