// The connector advice: its generated page, and the verdicts, colours and
// links for a display mode.

#include "form_inspection.h"
#include "select_connector.h"
#include "selection_ui_setup.h"
#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/sizer.h>

namespace {

// Re-exports the protected advice texts, pictures and links of SelectConnector so the tests can
// read them; it adds no behaviour.
struct InspectedAdvice : SelectConnector {
    using SelectConnector::SelectConnector;
    using SelectConnector::m_dpAdvice;
    using SelectConnector::m_dpBitmap;
    using SelectConnector::m_dpLink;
    using SelectConnector::m_dviAdvice;
    using SelectConnector::m_dviBitmap;
    using SelectConnector::m_dviLink;
    using SelectConnector::m_hdmiAdvice;
    using SelectConnector::m_hdmiBitmap;
    using SelectConnector::m_hdmiLink;
};

// Each test gets a fresh borderless frame holding one advice panel that fills it, and the frame is
// destroyed after the test.
class ConnectorAdvice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called before the frame and panel are created, so the selection UI is prepared before
        // the panel builds its controls.
        PrepareSelectionUi();
        frame = new wxFrame(nullptr, wxID_ANY, "advice", wxPoint(20, 20), wxDefaultSize, wxBORDER_NONE);
        advice = new InspectedAdvice(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(advice, 1, wxEXPAND);
        // The frame takes the panel's best size here; the screenshot at the end sets an explicit
        // size instead.
        frame->SetSizerAndFit(sizer);
    }
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
    InspectedAdvice* advice = nullptr;
};

TEST_F(ConnectorAdvice, TheGeneratedPage)
{
    const char *const white = "rgb(255,255,255)", *const line = "rgb(121,121,121)", *const orange = "rgb(242,108,78)";
    EXPECT_EQ(advice->GetName(), "SelectConnectorBase");
    EXPECT_EQ(advice->GetBackgroundColour(), wxColour(33, 33, 33));
    // Expected windows in creation order; the parent field is an index into this table or -1, so
    // each band's text and picture point at the band panel pushed just before them.
    std::vector<ExpectedWindow> table = {{"wxPanel", -1, "", line, "", 0}};
    const char* names[] = {"DVI", "HDMI", "DP"};
    for (int band = 0; band < 3; ++band) {
        // Index of the band's panel, read before it is pushed: 1 for DVI after the leading
        // separator, then 7 for HDMI and 13 for DP, as each band adds six entries.
        const int panel = int(table.size());
        table.push_back({"wxPanel", -1, "", "", "", 0});
        table.push_back({"wxStaticText", panel, names[band], "", white, 10});
        table.push_back({"wxStaticBitmap", panel, "", "", "", 0});
        // Only the first band's (DVI) advice expects orange text at first; the other two expect no
        // explicit colour.
        table.push_back({"StaticTextAutoWrap", -1, "", "", band == 0 ? orange : "", 10});
        table.push_back({"wxGenericHyperlinkCtrl", -1, "Learn more...", "", nullptr, 9});
        table.push_back({"wxPanel", -1, "", line, "", 0});
    }
    // A trailing panel after the last separator closes the table: 1 + 3 × 6 + 1 = 20 windows.
    table.push_back({"wxPanel", -1, "", "", "", 0});
    ExpectFormWindows(advice, table);
    // The pictures, the advice heights (27, 27, 43 dialog units) and the
    // links without a target.
    const std::pair<wxStaticBitmap*, wxSize> pictures[] = {
        {advice->m_dviBitmap, wxSize(38, 10)}, {advice->m_hdmiBitmap, wxSize(32, 11)}, {advice->m_dpBitmap, wxSize(36, 11)}};
    // Each picture's bitmap size in pixels is checked, which differs per connector.
    for (const auto& [bitmap, size] : pictures)
        EXPECT_EQ(bitmap->GetBitmap().GetSize(), size);
    // Heights are compared in pixels through the panel's own dialog-unit conversion, so the check
    // holds at any font size; DP's advice gets 43 units against 27 for the others.
    EXPECT_EQ(advice->m_dviAdvice->GetMinSize().y, advice->ConvertDialogToPixels(wxSize(0, 27)).y);
    EXPECT_EQ(advice->m_hdmiAdvice->GetMinSize().y, advice->ConvertDialogToPixels(wxSize(0, 27)).y);
    EXPECT_EQ(advice->m_dpAdvice->GetMinSize().y, advice->ConvertDialogToPixels(wxSize(0, 43)).y);
    // Before any mode is given, every link is shown but has no URL.
    for (wxGenericHyperlinkCtrl* link : {advice->m_dviLink, advice->m_hdmiLink, advice->m_dpLink}) {
        EXPECT_TRUE(link->IsShown());
        EXPECT_TRUE(link->GetURL().empty());
    }
    // No mode is held and the connection class is 0 until UpdateAdvice is called.
    EXPECT_FALSE(advice->m_mode.has_value());
    EXPECT_EQ(advice->m_connectionClass, 0);
}

TEST_F(ConnectorAdvice, VerdictsColoursAndLinks)
{
    // The folder is prefixed as given to each link target, its encoded space included, so the
    // expected URLs are plain concatenations.
    const wxString folder = "file:///run/user/1000/quorvel%20help/";
    const wxColour good(171, 211, 114), conditional(200, 162, 68), bad(242, 108, 78);
    struct Band {
        wxColour colour;
        const char* text;
        const char* page; // null: the link is hidden
    };
    // Each case gives a mode and, per connector, the expected colour, text and help page; the
    // rates 54.6 and 54.4 at 4096x2160 sit on either side of the point where HDMI asks for 2.0+
    // and DisplayPort for an active adapter.
    const struct {
        DeviceMode mode;
        Band dvi, hdmi, dp;
    } cases[] = {
        {{3840, 2160, 60, DeviceModeHdmi | DeviceModeDisplayPort, 0},
         {bad, "The selected mode cannot be used with a DVI connection.", "ConnectNoDVI.htm"},
         {good, "The selected mode supports an HDMI 2.0+ connection.", "ConnectHdmi2.htm"},
         {conditional, "The selected mode supports a DisplayPort connection when using an active adapter.",
          "ConnectActiveDP.htm"}},
        {{3840, 2160, 30, DeviceModeHdmi | DeviceModeDisplayPort, 0},
         {bad, "The selected mode cannot be used with a DVI connection.", "ConnectNoDVI.htm"},
         {good, "The selected mode supports an HDMI connection.", nullptr},
         {good, "The selected mode supports a DisplayPort connection.", nullptr}},
        {{1920, 1080, 60, DeviceModeDvi | DeviceModeHdmi | DeviceModeDisplayPort, 0},
         {good, "The selected mode supports a DVI connection.", nullptr},
         {good, "The selected mode supports an HDMI connection.", nullptr},
         {good, "The selected mode supports a DisplayPort connection.", nullptr}},
        {{4096, 2160, 54.6f, DeviceModeHdmi | DeviceModeDisplayPort, 0},
         {bad, "The selected mode cannot be used with a DVI connection.", "ConnectNoDVI.htm"},
         {good, "The selected mode supports an HDMI 2.0+ connection.", "ConnectHdmi2.htm"},
         {conditional, "The selected mode supports a DisplayPort connection when using an active adapter.",
          "ConnectActiveDP.htm"}},
        {{4096, 2160, 54.4f, DeviceModeHdmi | DeviceModeDisplayPort, 0},
         {bad, "The selected mode cannot be used with a DVI connection.", "ConnectNoDVI.htm"},
         {good, "The selected mode supports an HDMI connection.", nullptr},
         {good, "The selected mode supports a DisplayPort connection.", nullptr}},
        {{1280, 1024, 60, DeviceModeVga, 0},
         {bad, "The selected mode cannot be used with a DVI connection.", "ConnectNoDVI.htm"},
         {bad, "The selected mode cannot be used with an HDMI connection.", nullptr},
         {bad, "The selected mode cannot be used with a DisplayPort connection.", nullptr}},
    };
    frame->Show();
    for (const auto& c : cases) {
        // Each failure names the mode, e.g. "1920x1080@60 adapters" followed by the adapter flags
        // in hex.
        SCOPED_TRACE(wxString::Format("%ix%i@%g adapters %#x", c.mode.width, c.mode.height, c.mode.refreshRate,
                                      c.mode.adapters));
        // The class and state arguments are stored unchanged, which the next two checks confirm,
        // and the mode is kept in m_mode.
        advice->UpdateAdvice(5, c.mode, 2, folder);
        EXPECT_EQ(advice->m_connectionClass, 5);
        EXPECT_EQ(advice->m_connectionState, 2);
        ASSERT_TRUE(advice->m_mode.has_value());
        EXPECT_EQ(advice->m_mode->width, c.mode.width);
        const std::tuple<StaticTextAutoWrap*, wxGenericHyperlinkCtrl*, Band> bands[] = {
            {advice->m_dviAdvice, advice->m_dviLink, c.dvi},
            {advice->m_hdmiAdvice, advice->m_hdmiLink, c.hdmi},
            {advice->m_dpAdvice, advice->m_dpLink, c.dp}};
        // Each band is checked alike: label text, foreground colour, and the link shown only when
        // a help page is expected.
        for (const auto& [text, link, band] : bands) {
            EXPECT_EQ(text->m_label, band.text);
            EXPECT_EQ(text->GetForegroundColour(), band.colour) << band.text;
            EXPECT_EQ(link->IsShown(), band.page != nullptr) << band.text;
            // A hidden link's URL is not checked inside the loop; what it holds is checked after
            // it.
            if (band.page) {
                EXPECT_EQ(link->GetURL(), folder + band.page);
            }
        }
    }
    // A hidden link keeps the target it had.
    EXPECT_EQ(advice->m_hdmiLink->GetURL(), folder + "ConnectHdmi2.htm");
    // Both targets come from the 4096x2160 at 54.6 Hz case, the last one that showed these links.
    EXPECT_EQ(advice->m_dpLink->GetURL(), folder + "ConnectActiveDP.htm");

    // Goes back to the first mode with connection state 0, so the saved picture shows that mode's
    // advice.
    advice->UpdateAdvice(5, cases[0].mode, 0, folder);
    // A fixed size replaces the fitted one so the shot always has the same dimensions; Layout
    // makes the sizer apply it before capture.
    frame->SetSize(wxSize(520, 330));
    frame->Layout();
    // The shot is of the advice panel alone, not the frame, under the name "connector-advice".
    EXPECT_TRUE(saveSettledUiShot(*advice, "connector-advice"));
}

} // namespace
