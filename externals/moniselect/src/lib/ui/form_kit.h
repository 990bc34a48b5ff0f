#pragma once
// What every generated form base of the device selection shares: the two
// bitmap groups, units, palette, fonts, labels, icons and the closing steps
// of construction. A base creates its window, calls UseBitmapGroup, sets its
// background, builds its controls through these helpers in document order
// and ends with FinishPanel or FinishDialog.

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/string.h>

#include <optional>

#include "static_text_fixed.h"

#include <wx/panel.h>

class DialogEx;
class StaticSVG;
class wxGenericHyperlinkCtrl;

enum class BitmapGroup { dialog, controls };

// Loads the group's bitmap set on the first form of that group (until
// EndBitmapGroups clears the flags).
void UseBitmapGroup(BitmapGroup group);
// Notes that the group's set was just loaded (by the set's own Init
// function).
void MarkBitmapGroupLoaded(BitmapGroup group);
// Whether the group's set is loaded, and how often it was loaded.
bool BitmapGroupLoaded(BitmapGroup group);
int BitmapGroupLoads(BitmapGroup group);
// Called when the UI's wx application ends: the next start-up loads both
// sets again. Also writes and closes the window geometry config.
void EndBitmapGroups();

// Device-independent pixels (96 per inch) at the screen's DPI (GDK's, 96
// when it reports none), rounded to nearest; -1 stays -1.
int DipToPx(int value);
wxSize DipToPx(const wxSize& size);
// What DipToPx takes as GDK's report (0 for none); nullopt asks GDK again.
void SetReportedScreenDpi(std::optional<double> dpi);

// A size in dialog units of `window`'s font; -1 stays -1 in each direction.
wxSize DialogUnits(const wxWindow* window, int width, int height);

// "rgb(r,g,b)" as a colour.
wxColour FormColour(const char* text);
// The forms' fonts: "Montserrat" (default family) at `points`; "Courier New"
// (modern family) at 12 points; "Arial" at 10 points.
wxFont FormFont(int points, bool underlined = false);
wxFont CourierFont();
wxFont ArialFont();
// A label through the translation catalogue; an empty text stays empty.
wxString FormText(const char* text);

// An icon: the bitmap lookup of `name`, then at once the SVG control, square
// at `size` dialog units of `parent`.
StaticSVG* FormIcon(wxWindow* parent, const char* name, int size);
// A static text (any class with wxStaticText's constructor) with its colour
// and font.
template <typename Text = StaticTextFixed>
Text* FormLabel(wxWindow* parent, const char* text, const wxColour& colour, int points,
                wxSize sizeInDialogUnits = wxSize(-1, -1), long style = 0, bool underlined = false)
{
    auto* label = new Text(parent, wxID_ANY, FormText(text), wxDefaultPosition,
                           DialogUnits(parent, sizeInDialogUnits.x, sizeInDialogUnits.y), style, "staticText");
    label->SetForegroundColour(colour);
    label->SetFont(FormFont(points, underlined));
    return label;
}

// A panel (any class with wxPanel's constructor but the name) of `size`
// dialog units, with its background when one is given.
template <typename Panel = wxPanel>
Panel* FormPanel(wxWindow* parent, wxSize sizeInDialogUnits, const char* background = nullptr,
                 long style = wxTAB_TRAVERSAL)
{
    auto* panel = new Panel(parent, wxID_ANY, wxDefaultPosition,
                            DialogUnits(parent, sizeInDialogUnits.x, sizeInDialogUnits.y), style);
    if (background)
        panel->SetBackgroundColour(FormColour(background));
    return panel;
}

// A hyperlink without a target (wx's own drawing: GTK's link button would
// take its title as target and its theme's colours): its font, then its normal, hover and
// visited colours, all the dialogs' blue.
wxGenericHyperlinkCtrl* FormLink(wxWindow* parent, const char* title, int points,
                                 long style = wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT | wxNO_BORDER);

// A sizer item with its border given in device-independent pixels.
wxSizerItem* AddTo(wxSizer* sizer, wxWindow* window, int proportion, int flags, int border);
wxSizerItem* AddTo(wxSizer* sizer, wxSizer* inner, int proportion, int flags, int border);
// A flex grid flexible in both directions that gives extra room only to
// its growable rows and columns.
wxFlexGridSizer* FormFlexGrid(int rows, int columns, int verticalGap, int horizontalGap);

// Steps 5, 7 and 8 of a panel: its name, its initial size in dialog units,
// fitted to its sizer when it has one.
void FinishPanel(wxWindow* form, const char* className, wxSize initialSize);
// Steps 5 to 9 of a dialog: also the minimum client size (the initial
// size's numbers as pixels), centring on the parent or the screen and, with
// `persistent`, the saved position and size.
void FinishDialog(DialogEx* dialog, const char* className, wxSize initialSize, bool persistent);
