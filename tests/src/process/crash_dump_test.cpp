/*
 * Tests the crash handler through death tests: the child installs the filter and writes through a
 * null pointer, so it dies of SIGSEGV. The parent then checks what the handler printed and what it
 * left under HOME. Each test starts with "Veltrano" removed, so whether a report can be written
 * depends only on the folders the test creates.
 */
#include "crash_dump.h"
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

fs::path home() { return std::getenv("HOME"); }

[[noreturn]] void crash()
{
    install_crash_dump_filter();
    // Both the pointer and its target are volatile, so the null store is not optimised away; the
    // abort satisfies noreturn if the write somehow does not fault.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    std::abort();
}

class CrashDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "threadsafe" style re-runs the test binary for the child instead of forking the
        // current process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        fs::remove_all(home() / "Veltrano");
    }
};

TEST_F(CrashDump, ReportIsWrittenAndNamedInTheMessage)
{
    // Only the parent folder is made here; the expected message shows that the handler creates
    // "Crash Dumps" inside it.
    fs::create_directories(home() / "Veltrano");
    const std::string folder = (home() / "Veltrano" / "Crash Dumps").string();
    EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV),
                "Application Terminated: The application was terminated\\. A crash dump was saved in \"" + folder
                    + "/crash_dump_test_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\\.dmp\"\\.");

    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(folder))
        dumps.push_back(entry.path());
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_TRUE(std::regex_match(dumps[0].filename().string(),
                                 std::regex("crash_dump_test_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.dmp")));
    const std::string report = file_text(dumps[0]);
    // An rfind starting at 0 checks that the report begins with these lines. An all-zero address
    // matches the null write in crash().
    EXPECT_EQ(report.rfind("Signal: 11 (SEGV)\nAddress: 0x0000000000000000\nThread: ", 0), 0u) << report;
    EXPECT_NE(report.find("Backtrace:\n"), std::string::npos);
}

TEST_F(CrashDump, ShortMessageWhenNoReportCouldBeWritten)
{
    // Only the last folder level is created: without "Veltrano" nothing is written.
    EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV),
                "Application Terminated: The application was terminated\\.\n");
    EXPECT_FALSE(fs::exists(home() / "Veltrano"));
}

} // namespace
