#include "support/wx_test_application.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

wxString logged;

class CapturingLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { logged += message + "\n"; }
};

class TestApplication : public wxApp {
public:
    bool OnInit() override
    {
        SetAppName("pixolune-test");
        SetVendorName("Veltrano");
        static_cast<wxStandardPaths&>(wxStandardPaths::Get()).SetFileLayout(wxStandardPaths::FileLayout_XDG);
        delete wxLog::SetActiveTarget(new CapturingLog);
        wxImage::AddHandler(new wxPNGHandler);
        return true;
    }
};

class WxApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "pixolune-test";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new TestApplication);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    void TearDown() override
    {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WxApplicationEnvironment);

} // namespace

wxString capturedWxLog()
{
    wxLog::FlushActive();
    return logged;
}

void clearCapturedWxLog()
{
    wxLog::FlushActive();
    logged.clear();
}

wxImage screenPixels(wxWindow& window)
{
    // Read straight from the X server through a connection of our own:
    // what the screen shows, not what a toolkit cached of it.
    static Display* display = XOpenDisplay(nullptr);
    wxTheApp->Yield(true);
    wxImage image;
    if (!display)
        return image;
    XSync(display, False);
    const wxRect area = window.GetScreenRect();
    XImage* pixels = XGetImage(display, DefaultRootWindow(display), area.x, area.y, unsigned(area.width),
                               unsigned(area.height), AllPlanes, ZPixmap);
    if (!pixels)
        return image;
    image.Create(area.width, area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(pixels, x, y);
            image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
        }
    }
    XDestroyImage(pixels);
    return image;
}

void saveUiShot(const wxImage& image, const wxString& name)
{
    const wxString folder = PIXOLUNE_UI_SHOTS_DIR;
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    image.SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}
