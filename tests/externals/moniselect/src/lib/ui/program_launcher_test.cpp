// Starting the desktop's display settings and NVIDIA tool: by argument list,
// the first installed candidate, without waiting, a missing tool ignored.

#include "platform/program_launcher.h"
#include "support/file_text.h"
#include "support/wx_test_application.h"
#include "system_openers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// PATH points only at the fixture's bin folder, so the launcher finds only the tools a test
// installs there.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("launcher_" + std::to_string(::getpid()));
        fs::create_directories(folder / "bin");
        const char* path = std::getenv("PATH");
        // An unset PATH is restored as an empty string rather than unset.
        oldPath = path ? path : "";
        ::setenv("PATH", (folder / "bin").c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("PATH", oldPath.c_str(), 1);
        // Clears any fake launcher a test installed, so later tests use the real one.
        SetProgramLauncher(nullptr);
        fs::remove_all(folder);
    }

    // A tool that waits for the test's go-ahead, then writes its arguments
    // one a line: a launcher that waited for it would never return.
    void InstallTool(const std::string& name)
    {
        const fs::path tool = folder / "bin" / name;
        // The script resets its own PATH so sleep, printf and mv are found. It polls every 0.02 s
        // for the go file, then writes $0 and each argument on a line to a .tmp file and renames
        // it, so the reader never sees a half-written file.
        std::ofstream(tool) << "#!/bin/sh\n"
                               "PATH=/usr/bin:/bin\n"
                               "while [ ! -e '"
                            << (folder / "go").string() << "' ]; do sleep 0.02; done\n"
                            << "printf '%s\\n' \"$0\" \"$@\" > '" << (folder / name).string() << ".tmp'\n"
                            << "mv '" << (folder / name).string() << ".tmp' '" << (folder / name).string()
                            << "'\n";
        // owner_all includes the execute bit, so the script can be run.
        fs::permissions(tool, fs::perms::owner_all);
    }
    // What the tool was started with (its own name first), once it ran.
    std::string ArgumentsOf(const std::string& name)
    {
        // Creating the empty go file releases every waiting tool.
        std::ofstream(folder / "go").flush();
        const fs::path written = folder / name;
        // If the file never appears within the wait, the result reads "not started".
        if (!processWxEventsUntil([&] { return fs::exists(written); }))
            return "not started";
        return file_text(written);
    }

    fs::path folder;
    std::string oldPath;
};

TEST_F(Launcher, TheFirstInstalledDisplaySettingsStartWithoutAShellAndWithoutWaiting)
{
    InstallTool("xfce4-display-settings");
    InstallTool("arandr");
    OpenDisplaySettings();
    // The first line is the full path, found through PATH; arandr is never started once an earlier
    // candidate has been.
    EXPECT_EQ(ArgumentsOf("xfce4-display-settings"), (folder / "bin" / "xfce4-display-settings").string() + "\n");
    EXPECT_FALSE(fs::exists(folder / "arandr"));

    InstallTool("gnome-control-center");
    // Removing go makes the next tool wait again, so a launcher that waited would hang here.
    fs::remove(folder / "go");
    OpenDisplaySettings();
    // Once installed, gnome-control-center comes first and receives the extra "display" argument.
    EXPECT_EQ(ArgumentsOf("gnome-control-center"), (folder / "bin" / "gnome-control-center").string() + "\ndisplay\n");

    InstallTool("odd");
    fs::remove(folder / "go");
    // Spaces, $, ; and * arrive unchanged as separate arguments, which shows that no shell
    // interpreted them.
    EXPECT_TRUE(LaunchProgram({"odd", "a b", "$HOME;touch x", "*"}));
    EXPECT_EQ(ArgumentsOf("odd"), (folder / "bin" / "odd").string() + "\na b\n$HOME;touch x\n*\n");
}

TEST_F(Launcher, AMissingToolIsPassedOver)
{
    EXPECT_FALSE(LaunchProgram({"nvidia-settings"}));
    EXPECT_FALSE(LaunchProgram({}));
    EXPECT_FALSE(LaunchProgram({"../bin/odd"}));
    OpenDisplaySettings();
    OpenNvidiaControlPanel();
    // Only bin/ remains, so no tool wrote any output.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "only bin/";

    InstallTool("nvidia-settings");
    OpenNvidiaControlPanel();
    EXPECT_EQ(ArgumentsOf("nvidia-settings"), (folder / "bin" / "nvidia-settings").string() + "\n");
}

TEST_F(Launcher, TheOpenersAskTheLauncherForTheirCandidatesInOrder)
{
    struct Case {
        std::vector<std::string> installed;
        std::vector<std::string> asked;
    };
    // Each case lists the programs the fake reports as installed and the candidate lines expected,
    // in order; asking stops at the first candidate the fake reports as started.
    const Case cases[] = {
        {{}, {"gnome-control-center display", "xfce4-display-settings", "arandr"}},
        {{"arandr"}, {"gnome-control-center display", "xfce4-display-settings", "arandr"}},
        {{"gnome-control-center", "arandr"}, {"gnome-control-center display"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        SetProgramLauncher([&](const std::vector<std::string>& arguments) {
            std::string line;
            for (const std::string& argument : arguments)
                line += (line.empty() ? "" : " ") + argument;
            asked.push_back(line);
            // The fake counts as started only when the program name, the first argument, is in the
            // installed list.
            return std::find(c.installed.begin(), c.installed.end(), arguments.front()) != c.installed.end();
        });
        OpenDisplaySettings();
        EXPECT_EQ(asked, c.asked);
    }
    std::vector<std::string> asked;
    SetProgramLauncher([&](const std::vector<std::string>& arguments) {
        asked = arguments;
        return false;
    });
    OpenNvidiaControlPanel();
    // The NVIDIA opener has a single candidate, asked without arguments.
    EXPECT_EQ(asked, std::vector<std::string>{"nvidia-settings"});
}

} // namespace
