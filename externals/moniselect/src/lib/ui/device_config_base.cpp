/*
 * Builds a device row's configuration strip as a 3x5 flex grid filled row by row: five icons, five
 * captions, then five badges, so each column covers one topic. Parallel tables of member addresses
 * let each loop store its widgets into the protected fields by column index. ColumnFlags gives
 * every cell its alignment; DeviceConfig only makes fields public.
 */
#include "device_config_base.h"

#include "form_kit.h"

namespace {

// Column 0 is centred only horizontally; column 4 keeps its cells hidden.
int ColumnFlags(int column, bool icon)
{
    // Only the column-0 icon loses vertical centring; the column-0 caption and badge are centred
    // both ways like the rest.
    if (column == 0)
        return icon ? wxALL | wxALIGN_CENTER_HORIZONTAL : wxALL | wxALIGN_CENTER;
    // Every column-4 cell reserves its space, so hiding the fifth column leaves the other four
    // where they are.
    return column == 4 ? wxALL | wxALIGN_CENTER | wxRESERVE_SPACE_EVEN_IF_HIDDEN : wxALL | wxALIGN_CENTER;
}

} // namespace

DeviceConfigBase::DeviceConfigBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::controls);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    // Only row 1, the captions, takes spare height.
    auto* grid = FormFlexGrid(3, 5, 0, 2);
    grid->AddGrowableRow(1);
    SetSizer(grid);

    // The fifth column stays hidden: any icon of the set serves.
    const char* icons[] = {"status_gpu", "status_conn", "status_screen_size", "status_screen_hz", "status_gpu"};
    StaticSVG** iconMembers[] = {&m_iconGpu, &m_iconConnection, &m_iconScreenSize, &m_iconRefreshRate, &m_iconExtra};
    StaticTextAutoWrap** textMembers[] = {&m_textGpu, &m_textConnection, &m_textScreenSize, &m_textRefreshRate,
                                          &m_textExtra};
    StaticSVG** badgeMembers[] = {&m_badgeGpu, &m_badgeConnection, &m_badgeScreenSize, &m_badgeRefreshRate,
                                  &m_badgeExtra};
    for (int column = 0; column < 5; ++column) {
        *iconMembers[column] = FormIcon(this, icons[column], 24);
        AddTo(grid, *iconMembers[column], 0, ColumnFlags(column, true), 0);
    }
    for (int column = 0; column < 5; ++column) {
        *textMembers[column] = FormLabel<StaticTextAutoWrap>(this, "Text", FormColour("rgb(149,149,149)"), 9,
                                                             wxSize(54, -1), wxALIGN_CENTER);
        AddTo(grid, *textMembers[column], 0, ColumnFlags(column, false), 0);
    }
    for (int column = 0; column < 5; ++column) {
        *badgeMembers[column] = new StaticSVG(this, wxID_ANY, wxBitmap(), wxDefaultPosition, DialogUnits(this, 10, 10));
        AddTo(grid, *badgeMembers[column], 0, ColumnFlags(column, false), 0);
    }
    FinishPanel(this, "DeviceConfigBase", wxSize(600, 120));
}
