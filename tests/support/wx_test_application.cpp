/*
 * Starts one wx application for the whole test program through a GoogleTest global environment,
 * and gives tests the log text it keeps and a way to save pictures as PNG files. SetUp installs
 * TestApplication, runs wxEntryStart and then CallOnInit. OnInit names the application, switches
 * standard paths to the XDG layout, sends logging into the file-level string and registers the PNG
 * handler. TearDown runs OnExit and then wxEntryCleanup. capturedWxLog and clearCapturedWxLog both
 * flush the active target first, so buffered messages reach the string before it is read or
 * cleared.
 */
#include "support/wx_test_application.h"

#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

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
        // SetActiveTarget returns the target it replaces, which wx no longer owns, so it is
        // deleted here.
        delete wxLog::SetActiveTarget(new CapturingLog);
        wxImage::AddHandler(new wxPNGHandler);
        return true;
    }
};

class WxApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // These are static so they outlive SetUp; argv ends in nullptr as main's does.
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

// Registering during static initialisation makes GoogleTest run SetUp before the first test and
// TearDown after the last.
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

void saveUiShot(const wxImage& image, const wxString& name)
{
    const wxString folder = fromProgramFolder(PIXOLUNE_UI_SHOTS_DIR).string();
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    image.SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

std::optional<wxImage> saveSettledUiShot(wxWindow& window, const wxString& name, const wxWindow* moving)
{
    std::optional<wxImage> image = settledScreenPixels(window, moving);
    if (image)
        saveUiShot(*image, name);
    return image;
}
