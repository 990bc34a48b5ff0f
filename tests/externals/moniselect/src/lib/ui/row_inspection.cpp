/*
 * Tells which status icon a badge control shows by comparing its pixels with each icon drawn fresh
 * at the same size, and turns a device row's badges and visible buttons into short strings for
 * tests. BadgeShown asks Reference for each candidate icon in turn and compares it with SameImage.
 * Reference caches each drawing by icon name and size in a function-local map that lives for the
 * whole process, so repeated checks draw each icon once. Reference creates and destroys a
 * top-level frame, so wx must be able to make windows when it runs.
 */
#include "row_inspection.h"

#include "static_svg.h"

#include <wx/frame.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

// The icon drawn at `size` exactly as a badge draws it.
wxImage Reference(const char* name, wxSize size)
{
    // Keyed by icon name and pixel width and height, so one icon at two sizes is drawn and kept
    // twice; entries are never removed.
    static std::map<std::pair<std::string, std::pair<int, int>>, wxImage> drawn;
    const auto key = std::make_pair(std::string(name), std::make_pair(size.x, size.y));
    const auto found = drawn.find(key);
    if (found != drawn.end())
        return found->second;
    // An unshown frame parents the control only while it draws; the image is converted before
    // Destroy, so the pixels outlive the frame.
    auto* holder = new wxFrame(nullptr, wxID_ANY, "reference");
    // The 1x1 bitmap only fills the constructor's slot; the control is given `size`, the size at
    // which SetSVG then renders the icon.
    auto* icon = new StaticSVG(holder, wxID_ANY, wxBitmap(wxSize(1, 1)), wxDefaultPosition, size);
    icon->SetSVG(name);
    const wxImage image = icon->GetBitmap().ConvertToImage();
    holder->Destroy();
    drawn[key] = image;
    return image;
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    // Different sizes, an invalid image, or alpha in only one of the two all count as different
    // pictures.
    if (a.GetSize() != b.GetSize() || !a.IsOk() || !b.IsOk() || a.HasAlpha() != b.HasAlpha())
        return false;
    const size_t pixels = size_t(a.GetWidth()) * size_t(a.GetHeight());
    // Compares the RGB plane at three bytes per pixel: a 16x16 icon compares 768 bytes, then 256
    // alpha bytes if both images have alpha.
    if (std::memcmp(a.GetData(), b.GetData(), pixels * 3) != 0)
        return false;
    return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0;
}

} // namespace

std::string BadgeShown(const StaticSVG* badge)
{
    // An unset bitmap can match no icon, so it reads as "?".
    const wxBitmap bitmap = badge->GetBitmap();
    if (!bitmap.IsOk())
        return "?";
    const wxImage shown = bitmap.ConvertToImage();
    const std::pair<const char*, const char*> icons[] = {
        {"status_good", "good"}, {"status_warn", "warn"}, {"status_error", "error"}, {"status_error_low", "low"}};
    for (const auto& [name, word] : icons) {
        // The reference is drawn at the shown bitmap's own size, so a badge of any size compares
        // pixel for pixel; the first match in list order wins.
        if (SameImage(shown, Reference(name, bitmap.GetSize())))
            return word;
    }
    return "?";
}

std::string InspectedRow::Badges() const
{
    // Four words joined by single spaces in graphics, connection, screen size, refresh rate order,
    // e.g. "good warn ? low".
    return BadgeShown(m_deviceConfig->m_badgeGpu) + " " + BadgeShown(m_deviceConfig->m_badgeConnection) + " " +
           BadgeShown(m_deviceConfig->m_badgeScreenSize) + " " + BadgeShown(m_deviceConfig->m_badgeRefreshRate);
}

std::string InspectedRow::Buttons() const
{
    std::string shown;
    const std::pair<const PanelButton*, char> buttons[] = {{m_configureButton, 'C'},
                                                           {m_configureErrorButton, 'c'},
                                                           {m_useButton, 'U'},
                                                           {m_useErrorButton, 'u'},
                                                           {m_quitButton, 'Q'}};
    // Letters are appended in this fixed order, not in layout order, so "CU" means configure and
    // use are both shown.
    for (const auto& [button, letter] : buttons) {
        if (button->IsShown())
            shown += letter;
    }
    // The identify button, when shown, always comes last: configure and identify shown together
    // give "CI".
    return m_identifyButton->IsShown() ? shown + "I" : shown;
}
