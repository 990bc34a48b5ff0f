// The adapter tiles of the dialog's bottom bar: caption, tool tip, identity
// and the colours of the selection.

#include "adapter_button.h"
#include "selection_ui_setup.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

// Inherits AdapterButton's constructors and makes its protected child widgets public, so the tests
// can read their labels, tool tips and colours.
struct InspectedTile : AdapterButton {
    using AdapterButton::AdapterButton;
    using AdapterButton::m_button;
    using AdapterButton::m_icon;
    using AdapterButton::m_text;
};

// Each test gets a borderless frame with a horizontal sizer; the tiles made by Tile() are children
// of the frame and go away with it in TearDown.
class AdapterTiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareSelectionUi();
        frame = new wxFrame(nullptr, wxID_ANY, "tiles", wxPoint(20, 20), wxDefaultSize, wxBORDER_NONE);
        // 33,33,33 is also the colour an unselected tile is expected to have, so such a tile
        // matches the frame behind it.
        frame->SetBackgroundColour(wxColour(33, 33, 33));
        frame->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    }
    void TearDown() override { frame->Destroy(); }

    InspectedTile* Tile()
    {
        // The frame is the parent; the sizer places the tile with a 4 pixel border on every side.
        auto* tile = new InspectedTile(frame);
        frame->GetSizer()->Add(tile, 0, wxALL, 4);
        return tile;
    }

    wxFrame* frame = nullptr;
};

TEST_F(AdapterTiles, CaptionsAndToolTips)
{
    // Each row gives the SetAdapter inputs and the caption and tool tip they must produce.
    const struct {
        const wchar_t* description;
        uint8_t index;
        uint32_t low;
        int32_t high;
        bool shared, recommended;
        const char* caption;
        const char* tip;
    } cases[] = {
        {L"NVIDIA GeForce RTX 3060", 0, 0xC6A1, 2, false, true, "NVIDIA GeForce RTX 3060",
         "Recommended: yes\nDedicated Memory: yes\nAdapter ID Low: 50849\nAdapter ID High: 2"},
        {L"Radeon RX 6600", 1, 0xFFFFFFFE, -1, false, false, "Radeon RX 6600 #1",
         "Recommended: no\nDedicated Memory: yes\nAdapter ID Low: -2\nAdapter ID High: -1"},
        {L"Radeon RX 6600", 2, 0x80000000, 0, true, false, "Radeon RX 6600 #2",
         "Recommended: no\nDedicated Memory: no\nAdapter ID Low: -2147483648\nAdapter ID High: 0"},
        {L"Intel(R) UHD Graphics 630", 127, 7, 0, true, true, "Intel(R) UHD Graphics 630 #127",
         "Recommended: yes\nDedicated Memory: no\nAdapter ID Low: 7\nAdapter ID High: 0"},
        {L"Intel(R) UHD Graphics 630", 128, 7, 0, true, true, "Intel(R) UHD Graphics 630",
         "Recommended: yes\nDedicated Memory: no\nAdapter ID Low: 7\nAdapter ID High: 0"},
    };
    // Each case makes a fresh tile, so no state carries over from the previous case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        InspectedTile* tile = Tile();
        // shared decides the tip's "Dedicated Memory": false gives yes. The low part is shown as
        // signed, so 0xFFFFFFFE reads -2 and 0x80000000 reads -2147483648. Indices 1, 2 and 127
        // add "#index" to the caption, while 0 and 128 add nothing.
        tile->SetAdapter(c.description, c.index, c.low, c.high, true, c.shared, c.recommended);
        EXPECT_EQ(tile->m_text->m_label, c.caption);
        // All three child widgets must carry the same tip, so it appears wherever the pointer
        // rests on the tile.
        for (wxWindow* window : {static_cast<wxWindow*>(tile->m_button), static_cast<wxWindow*>(tile->m_icon),
                                 static_cast<wxWindow*>(tile->m_text)})
            EXPECT_EQ(window->GetToolTipText(), c.tip);
        EXPECT_EQ(tile->m_description, c.description);
        EXPECT_EQ(tile->m_luidLowPart, c.low);
        EXPECT_EQ(tile->m_luidHighPart, c.high);
        EXPECT_TRUE(tile->m_isAdapter);
    }
    // A tile that never had SetAdapter called keeps its defaults: an empty description, a zero low
    // part, and no adapter or selection flag.
    InspectedTile* fresh = Tile();
    EXPECT_EQ(fresh->m_description, L"");
    EXPECT_EQ(fresh->m_luidLowPart, 0u);
    EXPECT_FALSE(fresh->m_isAdapter);
    EXPECT_FALSE(fresh->m_selected);
}

TEST_F(AdapterTiles, TheSelectedTileIsLighterAlsoUnderThePointer)
{
    InspectedTile* first = Tile();
    InspectedTile* second = Tile();
    first->SetAdapter(L"Radeon RX 6600", 1, 1, 0, true, false, true);
    second->SetAdapter(L"Radeon RX 6600", 2, 2, 0, true, false, false);
    first->SetSelected(true);
    second->SetSelected(false);
    frame->Fit();
    frame->Show();
    // Waiting until the frame is on screen makes the screen positions and the painting below real.
    ASSERT_TRUE(processWxEventsUntil([&] { return frame->IsShownOnScreen(); }));

    auto expectColours = [](InspectedTile* tile, bool selected) {
        EXPECT_EQ(tile->m_selected, selected);
        // The selected tile is 42 grey, or 50 under the pointer; an unselected one is 33, or 40
        // under the pointer.
        EXPECT_EQ(tile->m_button->m_colour, selected ? wxColour(42, 42, 42) : wxColour(33, 33, 33));
        EXPECT_EQ(tile->m_button->m_hoverColour, selected ? wxColour(50, 50, 50) : wxColour(40, 40, 40));
    };
    expectColours(first, true);
    expectColours(second, false);
    EXPECT_EQ(first->m_button->GetBackgroundColour(), wxColour(42, 42, 42));

    // The pointer over the second tile, then the selection moves to it.
    const wxPoint over = second->m_button->GetScreenPosition() + wxPoint(6, 6);
    // The hover update takes a screen point; 6 pixels inside the second tile's button puts it
    // under the pointer.
    UpdatePanelButtonHover(over);
    EXPECT_EQ(second->m_button->GetBackgroundColour(), wxColour(40, 40, 40));
    second->SetSelected(true);
    first->SetSelected(false);
    expectColours(first, false);
    expectColours(second, true);
    // Once selected while hovered, the tile takes the selected hover colour, 50, which is lighter
    // than the 40 it had before.
    EXPECT_EQ(second->m_button->GetBackgroundColour(), wxColour(50, 50, 50));
    EXPECT_EQ(first->m_button->GetBackgroundColour(), wxColour(33, 33, 33));
    // A point off every tile clears the hover, so the tile falls back to its plain selected
    // colour, 42.
    UpdatePanelButtonHover(wxPoint(-100, -100));
    EXPECT_EQ(second->m_button->GetBackgroundColour(), wxColour(42, 42, 42));

    // The screen shows the selection once the tiles have painted.
    const wxPoint corner = second->GetPosition() + wxPoint(second->GetSize().x - 8, 8);
    wxImage shot;
    // Painting is asynchronous, so the screen is read again until that pixel shows the selected
    // grey.
    EXPECT_TRUE(processWxEventsUntil([&] {
        shot = screenPixels(*frame);
        return shot.IsOk() && wxColour(shot.GetRed(corner.x, corner.y), shot.GetGreen(corner.x, corner.y),
                                       shot.GetBlue(corner.x, corner.y)) == wxColour(42, 42, 42);
    }));
    saveUiShot(shot, "adapter_buttons");
}

} // namespace
