/*
 * Tests loading bitmaps by resource name through g_xmlResourceEx and showing them in StaticSVG. A
 * resource whose file has a lower-case .svg ending comes back as an invalid bitmap together with a
 * parsed wxSVGDocument, which the loader holds until TakeLastSvgDocument hands it over; other
 * files come back as ordinary bitmaps. StaticSVG picks up that held document when it is
 * constructed and draws it at twice its size, drawing again on resize or when SetSVG gets a new
 * name. Each test first registers the handlers and both built-in sets, loads a private in-memory
 * set once per process, clears the captured wx log and opens a dark frame for the controls.
 */
#include "bitmap_resources.h"
#include "comma_locale.h"
#include "static_svg.h"
#include "support/wx_test_application.h"
#include "xml_resource_ex.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/fs_mem.h>
#include <wx/mstream.h>
#include <wxSVG/SVGDocument.h>

#include <cstring>
#include <iterator>
#include <memory>

namespace {

// A 24x24 red circle; "fixture_ok" points at it and must parse into a document.
const char circleSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                         R"(<circle cx="12" cy="12" r="10" fill="#ff0000"/></svg>)";

// A set of its own beside the real ones: an SVG, a PNG whose name ends in
// a capital ".SVG", a file that is not there, and an empty path.
void LoadFixtureSet()
{
    // The memory files and the XRC set are registered once per process; the static flag stops
    // later fixtures from adding files under the same names again.
    static bool loaded = false;
    if (loaded)
        return;
    // A 5x3 image saved as PNG provides the bytes behind UP.SVG, so its 5x3 size can be checked
    // after loading.
    wxImage picture(5, 3);
    wxMemoryOutputStream png;
    picture.SaveFile(png, wxBITMAP_TYPE_PNG);
    std::string pngBytes(png.GetLength(), '\0');
    png.CopyTo(pngBytes.data(), pngBytes.size());
    wxMemoryFSHandler::AddFile("fixture/ok.svg", circleSvg);
    wxMemoryFSHandler::AddFile("fixture/UP.SVG", pngBytes.data(), pngBytes.size());
    wxMemoryFSHandler::AddFile("fixture/fixture.xrc",
                               R"(<?xml version="1.0"?><resource xmlns="http://www.wxwidgets.org/wxxrc">)"
                               R"(<object class="wxBitmap" name="fixture_ok">ok.svg</object>)"
                               R"(<object class="wxBitmap" name="fixture_up">UP.SVG</object>)"
                               R"(<object class="wxBitmap" name="fixture_gone">gone.svg</object>)"
                               R"(<object class="wxBitmap" name="fixture_empty"></object></resource>)");
    // XRC resolves the file names relative to the resource file, so "ok.svg" means
    // memory:fixture/ok.svg; "gone.svg" was never added, and the last entry has an empty path.
    ASSERT_TRUE(wxXmlResource::Get()->Load("memory:fixture/fixture.xrc"));
    loaded = true;
}

class SvgBitmaps : public ::testing::Test {
protected:
    // Handlers come first, then the built-in sets and the fixture set; the log is cleared last, so
    // a test sees only its own messages.
    void SetUp() override
    {
        AddBitmapResourceHandlers();
        InitBitmapResources();
        InitControlsBitmapResources();
        LoadFixtureSet();
        clearCapturedWxLog();
        frame = new wxFrame(nullptr, wxID_ANY, "icons", wxDefaultPosition, wxSize(300, 200));
        frame->SetBackgroundColour(wxColour(33, 33, 33));
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    // What a lookup gave: the bitmap and whether a document was parked.
    struct Lookup {
        wxBitmap bitmap;
        std::unique_ptr<wxSVGDocument> document;
    };
    // The held document is taken straight after the load, so none is left over for the next
    // lookup; Lookup owns it and frees it, and it stays null when nothing was held.
    static Lookup Look(const wxString& name)
    {
        Lookup lookup;
        lookup.bitmap = g_xmlResourceEx().LoadBitmap(name);
        lookup.document.reset(g_xmlResourceEx().TakeLastSvgDocument());
        return lookup;
    }

    // The bitmap passed in is invalid for an SVG name; the constructor takes the document the load
    // has just left, and the frame owns the control.
    StaticSVG* Icon(const wxString& name, int size = 24)
    {
        return new StaticSVG(frame, wxID_ANY, g_xmlResourceEx().LoadBitmap(name), wxDefaultPosition,
                             wxSize(size, size));
    }

    wxFrame* frame = nullptr;
};

TEST_F(SvgBitmaps, HandlersPickByTheFilesEnding)
{
    struct Case {
        const char* name;
        bool document;
        wxSize bitmapSize; // invalid bitmap when (0, 0)
        const char* logged;
    };
    // In order: an SVG gives a document and no bitmap; a PNG with a capital .SVG ending gives a
    // 5x3 bitmap; a missing file logs the path it tried; an empty path gives neither and needs no
    // log line; an unknown name is named in the log.
    const Case cases[] = {
        {"fixture_ok", true, {0, 0}, nullptr},
        {"fixture_up", false, {5, 3}, nullptr},
        {"fixture_gone", false, {0, 0}, "cannot open bitmap resource \"gone.svg\""},
        {"fixture_empty", false, {0, 0}, nullptr},
        {"no_such_resource", false, {0, 0}, "no_such_resource"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCapturedWxLog();
        const Lookup lookup = Look(c.name);
        EXPECT_EQ(lookup.document != nullptr, c.document);
        // A size of (0, 0) in the table stands for an invalid bitmap, so validity is checked
        // before the size.
        EXPECT_EQ(lookup.bitmap.IsOk(), c.bitmapSize != wxSize(0, 0));
        if (lookup.bitmap.IsOk()) {
            EXPECT_EQ(lookup.bitmap.GetSize(), c.bitmapSize);
        }
        if (c.logged) {
            EXPECT_TRUE(capturedWxLog().Contains(c.logged)) << capturedWxLog();
        }
    }
}

TEST_F(SvgBitmaps, AddingTheHandlersAgainChangesNothing)
{
    // Registering twice more must not change how "fixture_ok" loads.
    AddBitmapResourceHandlers();
    AddBitmapResourceHandlers();
    const Lookup lookup = Look("fixture_ok");
    EXPECT_NE(lookup.document, nullptr);
    EXPECT_FALSE(lookup.bitmap.IsOk());
}

TEST_F(SvgBitmaps, AParkedDocumentNobodyTookIsFreedWhenReplaced)
{
    // Under AddressSanitizer a lost document shows as a leak.
    g_xmlResourceEx().LoadBitmap("fixture_ok");
    // A second SVG load while one document is still held must free the first.
    g_xmlResourceEx().LoadBitmap("status_good");
    g_xmlResourceEx().LoadBitmap("close");
    // "close" is a raster picture, and after loading it no document is held.
    EXPECT_EQ(g_xmlResourceEx().TakeLastSvgDocument(), nullptr);
    g_xmlResourceEx().LoadBitmap("status_warn");
}

TEST_F(SvgBitmaps, EveryNameOfBothSetsLoadsWithItsKindAndSize)
{
    // Names served as SVG: each must give a document, and render it to exactly 24x24.
    const char* icons[] = {"action_adjust_error", "action_adjust_good", "action_adjust_info", "action_identify",
                           "action_quit",         "action_start_error", "action_start_good",  "info",
                           "settings",            "status_error",       "status_error_low",   "status_good",
                           "status_screen",       "status_slm",         "status_warn",        "status_conn",
                           "status_gpu",          "status_screen_hz",   "status_screen_size"};
    for (const char* name : icons) {
        SCOPED_TRACE(name);
        const Lookup lookup = Look(name);
        EXPECT_FALSE(lookup.bitmap.IsOk());
        ASSERT_NE(lookup.document, nullptr);
        const wxImage drawn = lookup.document->Render(24, 24, nullptr, true, true);
        EXPECT_EQ(drawn.GetSize(), wxSize(24, 24));
    }
    // Names served as raster pictures with their pixel sizes; none of them leaves a document
    // behind.
    const std::pair<const char*, wxSize> pictures[] = {
        {"close", {18, 18}},       {"conn_dp", {36, 11}},
        {"conn_dvi", {38, 10}},    {"conn_hdmi", {32, 11}},
        {"select_device_tarvo", {512, 512}},     {"select_device_mirk", {512, 512}},
        {"select_device_mirk3", {512, 512}},     {"select_device_mt-s_1080", {512, 512}},
        {"select_device_mt-s_720", {512, 512}},  {"select_device_rt5580", {512, 512}},
        {"select_device_solv", {512, 512}},      {"select_device_solv2", {512, 512}},
        {"select_device_zq07310", {512, 512}},   {"select_device_vexa", {512, 512}},
        {"select_device_unknown", {256, 256}},
    };
    for (const auto& [name, size] : pictures) {
        SCOPED_TRACE(name);
        const Lookup lookup = Look(name);
        EXPECT_EQ(lookup.document, nullptr);
        ASSERT_TRUE(lookup.bitmap.IsOk());
        EXPECT_EQ(lookup.bitmap.GetSize(), size);
    }
    // The close picture keeps an alpha channel.
    EXPECT_TRUE(Look("close").bitmap.ConvertToImage().HasAlpha());
}

// The colour in the lower middle of a drawn icon: inside the circle of
// "status_good" and the triangle of "status_warn".
wxColour LowerMiddle(const StaticSVG& icon)
{
    const wxImage image = icon.GetBitmap().ConvertToImage();
    // For a 24-pixel icon this reads pixel (12, 20); for 48 pixels, (24, 40).
    const int x = image.GetWidth() / 2, y = image.GetHeight() * 20 / 24;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool Near(const wxColour& a, const wxColour& b)
{
    // Each channel may differ by up to 11, allowing for smoothing and scaling.
    return std::abs(a.Red() - b.Red()) < 12 && std::abs(a.Green() - b.Green()) < 12 &&
           std::abs(a.Blue() - b.Blue()) < 12;
}

TEST_F(SvgBitmaps, SetSvgDrawsOnlyANewName)
{
    // The colours expected in the lower middle of "status_good" and "status_warn".
    const wxColour good(171, 211, 114), warn(200, 162, 68);
    StaticSVG* icon = Icon("status_good");
    ASSERT_TRUE(icon->GetBitmap().IsOk());
    EXPECT_TRUE(Near(LowerMiddle(*icon), good));

    struct Step {
        const char* name;
        bool result;
        bool redrawn;
        wxColour shown;
    };
    // "close" first fails and leaves the old picture, yet the second call succeeds without
    // drawing: the name is remembered even when it cannot be drawn, and a repeated name returns
    // true at once.
    const Step steps[] = {
        {"status_warn", true, true, warn},  // a new icon
        {"status_warn", true, false, warn}, // the same name: nothing drawn
        {"close", false, false, warn},      // a PNG: the old picture stays
        {"close", true, false, warn},       // now the current name
        {"status_good", true, true, good},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A changed ref-data pointer shows a new bitmap replaced the old one; the same pointer
        // means nothing was drawn.
        const wxObjectRefData* before = icon->GetBitmap().GetRefData();
        EXPECT_EQ(icon->SetSVG(step.name), step.result);
        EXPECT_EQ(icon->GetBitmap().GetRefData() != before, step.redrawn);
        EXPECT_TRUE(Near(LowerMiddle(*icon), step.shown));
    }
    saveUiShot(screenPixels(*frame), "static_svg_set_svg");
}

TEST_F(SvgBitmaps, ControlsWithoutADocumentStayEmpty)
{
    // No lookup before: nothing to take.
    StaticSVG* blank = new StaticSVG(frame, wxID_ANY, wxBitmap(), wxDefaultPosition, wxSize(24, 24));
    EXPECT_FALSE(blank->GetBitmap().IsOk());
    // A raster bitmap given is never shown.
    StaticSVG* raster = new StaticSVG(frame, wxID_ANY, g_xmlResourceEx().LoadBitmap("close"), wxDefaultPosition,
                                      wxSize(24, 24));
    EXPECT_FALSE(raster->GetBitmap().IsOk());
    // A size of 0 draws nothing, forced or not.
    StaticSVG* zero = Icon("status_good", 0);
    // true forces the draw, which still yields nothing at size 0.
    zero->RenderSVG(true);
    EXPECT_EQ(zero->RenderedSize(), wxSize(0, 0));
}

TEST_F(SvgBitmaps, AResizeRedrawsAtTwiceTheNewSize)
{
    StaticSVG* icon = Icon("status_good", 24);
    // A 24-pixel control renders at 48 and shows the result at 24.
    EXPECT_EQ(icon->RenderedSize(), wxSize(48, 48));
    EXPECT_EQ(icon->GetBitmap().GetSize(), wxSize(24, 24));
    icon->SetSize(48, 48);
    // The resize redraws through the event loop, so the test pumps events until the rendered size
    // reaches 96x96.
    ASSERT_TRUE(processWxEventsUntil([&] { return icon->RenderedSize() == wxSize(96, 96); }));
    EXPECT_EQ(icon->GetBitmap().GetSize(), wxSize(48, 48));
    EXPECT_TRUE(Near(LowerMiddle(*icon), wxColour(171, 211, 114)));
    // A layout pass at the same size draws nothing again.
    const wxObjectRefData* before = icon->GetBitmap().GetRefData();
    icon->SetSize(48, 48);
    // false does not force a draw, so an unchanged size keeps the same bitmap.
    icon->RenderSVG(false);
    EXPECT_EQ(icon->GetBitmap().GetRefData(), before);
    saveUiShot(screenPixels(*frame), "static_svg_resized");
}

// The numbers in the icons ("1.5") mean the same under a user's locale
// that writes a decimal comma.
TEST_F(SvgBitmaps, IconsLookTheSameUnderACommaDecimalLocale)
{
    const char* const names[] = {"settings", "info", "status_good", "action_quit"};
    // Each icon is drawn in a fresh 34-pixel control, so nothing drawn earlier is reused.
    const auto drawn = [&](const char* name) { return Icon(name, 34)->GetBitmap().ConvertToImage(); };
    std::vector<wxImage> inC;
    for (const char* name : names)
        inC.push_back(drawn(name));
    // The destructor leaves the comma locale even when an ASSERT ends the test early.
    struct Scope {
        ~Scope() { locale.Leave(); }
        CommaDecimalLocale locale;
    } comma;
    comma.locale.Enter();
    for (size_t i = 0; i < std::size(names); ++i) {
        const wxImage there = drawn(names[i]);
        ASSERT_EQ(there.GetSize(), inC[i].GetSize()) << names[i];
        // Three bytes per pixel, RGB only, so alpha is not compared: a 34x34 icon gives 3468
        // bytes.
        const size_t bytes = size_t(there.GetWidth() * there.GetHeight() * 3);
        EXPECT_EQ(std::memcmp(there.GetData(), inC[i].GetData(), bytes), 0) << names[i];
    }
}

} // namespace
