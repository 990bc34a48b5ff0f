// The device selection in a process without a wx application, as the
// display process runs it: wx is started for the dialog and ended after it,
// as often as asked, with its messages in the process log and its files
// where the XDG rules put them.

#include "bitmap_set_names.h"
#include "device_selection.h"
#include "form_kit.h"
#include "wx_app_instance.h"
#include "xml_resource_ex.h"

#include "edid_device_library/device_detection.h"
#include "externals/edid_device_library/sim_machine.h"
#include "externals/edid_device_library/test_log.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wxSVG/SVGDocument.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const machine = R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc="NVIDIA GeForce RTX 3060"
monitor desk adapter=gpu0 connector=DP   id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk 3840x2160@60 at 0,0 primary
screen  slm  1920x1080@60 at 3840,0
)";

// Ends the test program when a test has not ended in time: the dialog runs
// wx's own loop, and a message box of wx its own, which nothing in the test
// can end.
class Watchdog {
public:
    Watchdog()
        : thread_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(60), [this] { return disarmed_; })) {
                  std::fputs("The test did not end within 60 s.\n", stderr);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            disarmed_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool disarmed_ = false;
    std::thread thread_;
};

// An environment variable set for the life of the object, then restored.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* before = std::getenv(name))
            before_ = before;
        ::setenv(name, value, 1);
    }
    ~ScopedVariable()
    {
        if (before_)
            ::setenv(name_, before_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> before_;
};

// The process's working folder for the life of the object, then the one
// before.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder) : before_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

class OwnWxApp : public SimMachine {
protected:
    void SetUp() override
    {
        SimMachine::SetUp();
        ASSERT_EQ(wxTheApp, nullptr);
        const char* config = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(config, nullptr);
        iniPath = std::filesystem::path(config) / "Veltrano" / "EDID Device Detection" / "Pixolune.ini";
        std::filesystem::remove(iniPath);
    }

    // The process log's warning and error lines.
    std::vector<std::string> Complaints() const
    {
        std::vector<std::string> found;
        for (const std::string& line : log.lines()) {
            if (line.rfind("[ERR]", 0) == 0 || line.rfind("[WRN]", 0) == 0)
                found.push_back(line);
        }
        return found;
    }

    std::filesystem::path iniPath;
    TestLog log{"own_wx_app_test"};
    Watchdog watchdog;
};

TEST_F(OwnWxApp, EveryIconLoadsAgainAfterARestart)
{
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(CreateWxAppInstance());
        EXPECT_EQ(wxTheApp->GetAppName(), "Pixolune");
        EXPECT_EQ(wxTheApp->GetVendorName(), "Veltrano");
        EXPECT_TRUE(BitmapGroupLoaded(BitmapGroup::dialog));
        EXPECT_TRUE(BitmapGroupLoaded(BitmapGroup::controls));
        std::vector<const char*> svgNames(dialogSetIconNames.begin(), dialogSetIconNames.end());
        svgNames.insert(svgNames.end(), controlSetIconNames.begin(), controlSetIconNames.end());
        for (const char* name : svgNames) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(g_xmlResourceEx().LoadBitmap(name).IsOk());
            wxSVGDocument* document = g_xmlResourceEx().TakeLastSvgDocument();
            EXPECT_NE(document, nullptr);
            delete document;
        }
        for (const char* name : dialogSetPictureNames) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(g_xmlResourceEx().LoadBitmap(name).IsOk());
        }
        // Left parked for the end of wx to free.
        g_xmlResourceEx().LoadBitmap(dialogSetIconNames.front());
        DestroyWxAppInstance();
        EXPECT_EQ(wxTheApp, nullptr);
        EXPECT_FALSE(BitmapGroupLoaded(BitmapGroup::dialog));
        EXPECT_FALSE(BitmapGroupLoaded(BitmapGroup::controls));
    }
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

TEST_F(OwnWxApp, WxMessagesReachTheProcessLogDownToInformation)
{
    ASSERT_TRUE(CreateWxAppInstance());
    wxLogError("an error");
    wxLogWarning("a warning");
    wxLogMessage("a message");
    wxLogInfo("some information");
    wxLogDebug("a debug message");
    wxLog::FlushActive();
    DestroyWxAppInstance();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[ERR] an error", "[WRN] a warning", "[INF] a message",
                                                     "[INF] some information"}));
}

TEST_F(OwnWxApp, TheDialogRunsAsTheMainWindowAndTakesTheOnlyDevice)
{
    install(machine);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        std::filesystem::create_directories(iniPath.parent_path());
        std::ofstream(iniPath) << "AutoStart=1000\n";
        DeviceSelectionResult result{};
        ASSERT_EQ(ShowDeviceSelection(L"Pixolune", L"3.1", L"5664", L"3.1.0.5664", result), 1);
        EXPECT_EQ(wxTheApp, nullptr);
        ASSERT_NE(result.device, nullptr);
        EXPECT_EQ(result.device->serial, 123u);
        EXPECT_EQ(std::wstring(result.adapterDescription), L"NVIDIA GeForce RTX 3060");
        std::ifstream file(iniPath);
        const std::string ini((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(ini.find("GraphicsAPI=Direct3D11"), std::string::npos) << ini;
        DeviceDetectionRelease(&result.detection, 1);
    }
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

// Every entry below `folder`.
std::set<std::filesystem::path> EntriesIn(const std::filesystem::path& folder)
{
    return {std::filesystem::recursive_directory_iterator(folder), std::filesystem::recursive_directory_iterator()};
}

// The XDG rules hold a relative folder invalid: the settings go to
// ~/.config and the help pages to a private folder in the temporary
// folder, and nothing is made or written under the folder the process
// started in, not even in a private folder that the relative value names.
TEST_F(OwnWxApp, RelativeXdgFoldersAreIgnored)
{
    install(machine);
    const std::filesystem::path home = std::getenv("HOME");
    const std::filesystem::path started = home.parent_path() / "started here";
    const std::filesystem::path temporary = home.parent_path() / "temporary";
    std::filesystem::create_directories(started / "rel" / "run");
    std::filesystem::permissions(started / "rel" / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(temporary);
    const std::set<std::filesystem::path> before = EntriesIn(started);
    const std::filesystem::path ini = home / ".config" / "Veltrano" / "EDID Device Detection" / "Pixolune.ini";
    std::filesystem::create_directories(ini.parent_path());
    // An adapter no machine has: the result shows that this file was read.
    std::ofstream(ini) << "AutoStart=1000\nOverrideGPU=1\nSelectedAdapter=Stored Adapter\n";
    {
        ScopedVariable config("XDG_CONFIG_HOME", "rel/cfg");
        ScopedVariable runtime("XDG_RUNTIME_DIR", "rel/run");
        ScopedVariable tmp("TMPDIR", temporary.c_str());
        ScopedWorkingFolder folder(started);
        DeviceSelectionResult result{};
        ASSERT_EQ(ShowDeviceSelection(L"Pixolune", L"3.1", L"5664", L"3.1.0.5664", result), 1);
        EXPECT_EQ(std::wstring(result.adapterDescription), L"Stored Adapter");
        DeviceDetectionRelease(&result.detection, 1);
    }
    EXPECT_EQ(EntriesIn(started), before);
    std::ifstream file(ini);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("GraphicsAPI=Direct3D11"), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::is_regular_file(temporary / ("pixolune-" + std::to_string(::getuid())) /
                                                 "quorvel_helpfiles" / "MissingDevice.htm"));
    EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

} // namespace
