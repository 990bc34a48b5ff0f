// The first steps of the process's start-up: signal handling, the log file
// with the debug-logging switch, Qt's library paths, and the exit codes that
// the options and the renderer decide.

#include "startup.h"

#include "exit_codes.h"
#include "session_bus_address.h"
#include "support/session_bus.h"
#include "support/silent_socket.h"
#include "process/support/log.h"
#include "process_texts.h"
#include "SLMRendererBGFX/slm_renderer.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A null new action makes sigaction only report the current handler without changing it.
sighandler_t disposition(int signal)
{
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

TEST(Startup, SignalsOfTheConsoleAndOfClosedSocketsDoNotEndTheProcess)
{
    // SIGINT, SIGHUP and SIGPIPE must be ignored, SIGTERM must be left at its default, and SIGSEGV
    // must have some handler installed.
    install_process_handlers();
    for (const int signal : {SIGINT, SIGHUP, SIGPIPE})
        EXPECT_EQ(disposition(signal), SIG_IGN) << signal;
    EXPECT_EQ(disposition(SIGTERM), SIG_DFL);
    EXPECT_NE(disposition(SIGSEGV), SIG_DFL);

    // Raising the ignored signals must not end the test program; reaching the socket step is
    // itself the check.
    raise(SIGINT);
    raise(SIGHUP);
    // Writing to a socket whose peer is closed would raise SIGPIPE. With SIGPIPE ignored, write
    // returns -1 and sets errno to EPIPE instead.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    close(pair[1]);
    EXPECT_EQ(write(pair[0], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(pair[0]);
}

// D-Bus's autolaunch starts a session bus that outlives the process where
// none is set, and the first connection to a bus that never answers waits
// for good: the process then sets one that nothing connects to. A bus that
// answers, set or the user's own, is left to the libraries.
TEST(Startup, TheSessionBusIsOneThatAnswersOrNone)
{
    // A folder named after the process id keeps test programs apart. Its "answering" and "silent"
    // subfolders each get a "bus" entry that does or does not answer.
    const fs::path runtime = fs::temp_directory_path() / ("session_bus_" + std::to_string(::getpid()));
    fs::create_directories(runtime / "answering");
    fs::create_directories(runtime / "silent");
    // The harness's own XDG_RUNTIME_DIR is kept so it can be put back at the end.
    const std::string harnessRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    const session_bus answering;
    ASSERT_FALSE(answering.address().empty()) << "the session bus did not start";
    // Its address is "unix:path=...,guid=...".
    const std::string& address = answering.address();
    // The path runs from just after "path=" to the next comma, so "unix:path=/run/b,guid=..."
    // yields "/run/b", which is then linked as answering/bus.
    const size_t path = address.find("path=") + 5;
    fs::create_symlink(address.substr(path, address.find(',', path) - path), runtime / "answering" / "bus");
    // The silent socket is bound but never answers, which is the kind of bus the process must not
    // wait on.
    const silent_socket silent(runtime / "silent" / "bus");
    ASSERT_TRUE(silent.bound());
    const std::string silentAddress = "unix:path=" + (runtime / "silent" / "bus").string();
    // Each case gives the DBUS_SESSION_BUS_ADDRESS to set (or none to unset it), the runtime
    // subfolder used as the user's bus, and the variable expected afterwards, where nullopt means
    // left unset.
    const struct {
        const char* name;
        std::optional<std::string> address;
        const char* userBus;
        std::optional<std::string> taken;
    } cases[] = {
        {"none set", std::nullopt, "none", "disabled:"},
        {"set empty", "", "none", "disabled:"},
        {"the user's bus", std::nullopt, "answering", std::nullopt},
        {"the user's bus, which never answers", std::nullopt, "silent", "disabled:"},
        {"one that answers", answering.address(), "none", answering.address()},
        {"one that never answers", silentAddress, "answering", "disabled:"},
        // Not an address the libraries take: theirs to refuse, not a crash here.
        {"one with a broken escape", std::string("unix:path=/tmp/%zz"), "none", std::string("unix:path=/tmp/%zz")},
        {"one with a cut escape", std::string("unix:path=/tmp/bus%4"), "none", std::string("unix:path=/tmp/bus%4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.address)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", c.address->c_str(), 1);
        else
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("XDG_RUNTIME_DIR", (runtime / c.userBus).c_str(), 1);
        // Per the table, a bus that never answers ends as "disabled:", an answering one stays as
        // set, and an answering user bus leaves the variable unset.
        settle_session_bus();
        const char* taken = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_EQ(taken ? std::optional<std::string>(taken) : std::nullopt, c.taken);
    }
    // The environment is restored after the folder is removed, so later tests see the harness's
    // values.
    fs::remove_all(runtime);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", harnessRuntime.c_str(), 1);
}

// The harness gives every test program a HOME of its own.
class StartLogging : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { startOver(); }

    // No log file, debug logging off, empty folders.
    void startOver()
    {
        // The log stream is closed and debug logging switched off, so the next start_logging
        // begins as it would at process start.
        close_log_file();
        debug_logging = false;
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // The log files in the folder, by name.
    std::vector<fs::path> logFiles() const
    {
        std::vector<fs::path> files;
        // A missing folder yields no files instead of the exception that directory_iterator throws
        // on a missing path.
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path().extension() == ".log")
                    files.push_back(entry.path());
            }
        }
        return files;
    }

    static std::vector<std::string> linesOf(const fs::path& file)
    {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.size() > 9 ? line.substr(9) : line);
        return lines;
    }

    // This folder sits under HOME; since each test program has its own HOME, removing it touches
    // nothing else.
    const fs::path folder = fs::path(std::getenv("HOME")) / "Veltrano" / "Pixolune";
};

TEST_F(StartLogging, TheLogIsNamedAfterTheLocalTimeAndStartsWithTheProduct)
{
    // Without a switch file only two lines are written, and the time part of the name uses
    // underscores between hours, minutes and seconds.
    start_logging();
    EXPECT_FALSE(debug_logging);
    const std::vector<fs::path> files = logFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                                 std::regex(R"(Pixolune Process \d{4}-\d\d-\d\d \d\d_\d\d_\d\d\.log)")))
        << files[0];
    EXPECT_EQ(linesOf(files[0]),
              (std::vector<std::string>{"[INF] Product: Pixolune", "[INF] Version: 3.1 (3.1.0.5664)"}));
}

TEST_F(StartLogging, AFreshSwitchFileTurnsDebugLoggingOn)
{
    // Each switch name is tried alone, with startOver between them, so each run sees one switch
    // file and produces one log file. Only with debug logging on do the "Enabled" line and the
    // last line appear.
    for (const char* name : {"debuglog", "debuglog.txt"}) {
        SCOPED_TRACE(name);
        std::ofstream(folder / name).put('\n');
        start_logging();
        EXPECT_TRUE(debug_logging);
        const std::vector<fs::path> files = logFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(linesOf(files[0]),
                  (std::vector<std::string>{"[INF] Enabled debug logging.", "[INF] Product: Pixolune",
                                            "[INF] Version: 3.1 (3.1.0.5664)", "[INF] Let's start the UI."}));
        startOver();
    }
}

TEST_F(StartLogging, WithoutTheFoldersNothingIsWrittenAndNothingCreated)
{
    // With the folder gone, start_logging must not recreate it, and a later entry must be dropped
    // without a crash.
    fs::remove_all(folder);
    start_logging();
    EXPECT_FALSE(fs::exists(folder));
    log_entry(log_level::information).append(L"dropped");
}

TEST(ProcessTexts, AreThoseTheClientAndTheUserSee)
{
    // The version and build combine into the full version, and the tool tip puts "r" before the
    // build.
    EXPECT_EQ(process_texts::product_name(), L"Pixolune");
    EXPECT_EQ(process_texts::version(), L"3.1");
    EXPECT_EQ(process_texts::build(), L"5664");
    EXPECT_EQ(process_texts::full_version(), L"3.1.0.5664");
    EXPECT_EQ(process_texts::tray_tool_tip(), QStringLiteral("Pixolune 3.1 r5664"));
}

// exitCode nullopt means start-up goes on; box says whether a message box line is expected in the
// log.
struct OptionsCase {
    const char* name;
    uint16_t port;
    int32_t instance;
    std::optional<int> exitCode;
    bool box;
};

TEST(ExitCodeForOptions, ANegativeInstanceThenAMissingPortEndTheProcess)
{
    const std::string box = "Message box \"Pixolune\": The process cannot be started directly. Please us the "
                            "provided API to start the process.";
    // The instance is checked before the port: instance -1 with port 0 gives
    // exit_negative_instance and no box. Only a missing port with a valid instance shows the box.
    const OptionsCase cases[] = {
        {"a port and instance 0", 4464, 0, std::nullopt, false},
        {"a port and instance 7", 1, 7, std::nullopt, false},
        {"no port", 0, 0, exit_no_port, true},
        {"a negative instance, before the port is looked at", 0, -1, exit_negative_instance, false},
        {"a negative instance with a port", 4464, -5, exit_negative_instance, false},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own captured log, so counts do not carry over from earlier cases.
        captured_log log("exit_code_for_options");
        process_options options;
        options.port = c.port;
        options.instance = c.instance;
        EXPECT_EQ(exit_code_for_options(options), c.exitCode);
        EXPECT_EQ(log.count(box), c.box ? 1u : 0u);
        // Counting every "Message box" as well shows that the expected box is the only one logged.
        EXPECT_EQ(log.count("Message box"), c.box ? 1u : 0u);
    }
}

TEST(ExitCodeForInitialize, EachFailureHasItsCodeAndBox)
{
    struct Case {
        int32_t answer;
        std::optional<int> exitCode;
        const char* text;
    };
    // Initialized goes on without a box; each failure maps to its own code, 51 to 53, and to its
    // own text in a "Graphics API Error" box.
    const Case cases[] = {
        {SLMRenderer3D::Initialized, std::nullopt, nullptr},
        {SLMRenderer3D::KindNotSupported, 51, "The selected graphics API is not supported."},
        {SLMRenderer3D::NoWindow, 52, "The selected graphics API failed to create a window."},
        {SLMRenderer3D::NoContext, 53, "The selected graphics API failed to create a context."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        captured_log log("exit_code_for_initialize");
        EXPECT_EQ(exit_code_for_initialize(c.answer), c.exitCode);
        EXPECT_EQ(log.count("Message box"), c.text ? 1u : 0u);
        if (c.text) {
            EXPECT_EQ(log.count(std::string("Message box \"Graphics API Error\": ") + c.text), 1u);
        }
    }
}

// One program, one application object: the whole sequence in one test.
TEST(ForceLibraryPath, PrependsTheExecutableFolderBeforeAndAfterTheApplicationExists)
{
    captured_log log("force_library_path");
    const QString folder = executable_folder();
    // The executable folder must not already be a library path, or the prepend could not be
    // observed.
    ASSERT_FALSE(folder.isEmpty());
    const QStringList defaults = QCoreApplication::libraryPaths();
    ASSERT_FALSE(defaults.contains(folder));

    // Before any application object exists, the folder is put first and the defaults follow it
    // unchanged.
    force_library_path(folder, default_library_paths_label);
    EXPECT_EQ(QCoreApplication::libraryPaths(), QStringList(folder) + defaults);

    int argc = 1;
    char name[] = "startup_test";
    char* argv[] = {name, nullptr};
    // Once the application exists, the paths are only required to start with the folder and to
    // keep each default, so any extra paths the application adds do not fail the test.
    QCoreApplication application(argc, argv);
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath());
    force_library_path(folder, updated_library_paths_label);
    const QStringList updated = QCoreApplication::libraryPaths();
    ASSERT_FALSE(updated.isEmpty());
    EXPECT_EQ(updated.first(), folder);
    for (const QString& path : defaults)
        EXPECT_TRUE(updated.contains(path)) << path.toStdString();

    // The defaults are logged once, joined by "; ". The forcing line appears once for each call,
    // and the updated list only for the call made after the application exists.
    EXPECT_EQ(log.count("[INF] Default library paths: " + defaults.join("; ").toStdString() + "\n"), 1u);
    EXPECT_EQ(log.count("[INF] Forcing library path: " + folder.toStdString() + "\n"), 2u);
    EXPECT_EQ(log.count("[INF] Updated library paths: "), 1u);
}

} // namespace
