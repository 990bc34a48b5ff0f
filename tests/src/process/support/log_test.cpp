/*
 * Tests for the process log open a log file in a temporary folder named after the process id,
 * write entries through log_entry and check the file's text. They cover the line layout of time,
 * level tag and text, number and pointer formatting, repair of bad UTF-8, whole lines under many
 * threads, and cutting long texts. They also cover the size limit with its closing notice and
 * stderr fallback for errors, and the debug-logging switch files whose age decides. SetUp turns
 * debug_logging off and TearDown closes the file, so the shared log state does not carry from one
 * test to the next.
 */
#include "log.h"
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps test programs that run at the same time apart.
        folder = fs::temp_directory_path() / ("log_test_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        path = folder / "process.log";
        // A failed open stops the test here, before any entry is written.
        ASSERT_TRUE(open_log_file(path.wstring()));
        debug_logging = false;
    }
    void TearDown() override
    {
        close_log_file();
        fs::remove_all(folder);
    }
    std::string contents() const { return file_text(path); }
    fs::path folder;
    fs::path path;
};

TEST_F(LogTest, LineHasTimeTagTextAndOneLineFeed)
{
    // Narrow and wide appends can be mixed. The line feed already ending "ends\n" is not doubled,
    // so each entry ends in exactly one.
    log_entry(log_level::error).append("abc");
    log_entry(log_level::warning).append(L"ends\n");
    // Numbers print in full, both -42 and 4000000000, which is above INT32_MAX.
    log_entry(log_level::information).append(L"n=").append(-42).append(L" u=").append(4000000000u);
    const std::regex layout("\\d\\d:\\d\\d:\\d\\d \\[ERR\\] abc\n"
                            "\\d\\d:\\d\\d:\\d\\d \\[WRN\\] ends\n"
                            "\\d\\d:\\d\\d:\\d\\d \\[INF\\] n=-42 u=4000000000\n");
    EXPECT_TRUE(std::regex_match(contents(), layout)) << contents();
}

TEST_F(LogTest, PointerIsZeroPaddedUpperCaseHex)
{
    // 0x1a2b is padded to 16 hex digits with upper-case letters.
    log_entry(log_level::information).append(reinterpret_cast<const void*>(0x1a2b));
    EXPECT_NE(contents().find("[INF] 0x0000000000001A2B\n"), std::string::npos) << contents();
}

TEST_F(LogTest, InvalidNarrowTextDoesNotStopLaterLines)
{
    // Each of the two invalid bytes becomes one replacement character while the valid sequence
    // after them is kept. The two later lines must still be written.
    log_entry(log_level::information).append("bad \xff\xfe bytes, good \xc3\xa9");
    log_entry(log_level::information).append(L"wide \u00e9\u4e2d");
    log_entry(log_level::information).append("still here");
    const std::string text = contents();
    EXPECT_NE(text.find("bad \xef\xbf\xbd\xef\xbf\xbd bytes, good \xc3\xa9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("wide \xc3\xa9\xe4\xb8\xad\n"), std::string::npos) << text;
    EXPECT_NE(text.find("still here\n"), std::string::npos) << text;
}

TEST_F(LogTest, LinesOfManyThreadsAreNeverInterleaved)
{
    // Thread t writes 300 lines of 100 copies of one letter, from "a" for thread 0 to "h" for
    // thread 7. A line matches only if all 100 letters are the same and a number follows, so any
    // interleaving breaks the match.
    constexpr int threads = 8;
    constexpr int lines = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            const std::wstring body(100, static_cast<wchar_t>(L'a' + t));
            for (int i = 0; i < lines; ++i)
                log_entry(log_level::information).append(body).append(i);
        });
    }
    for (auto& worker : workers)
        worker.join();

    std::istringstream text(contents());
    std::string line;
    int count = 0;
    const std::regex whole("\\d\\d:\\d\\d:\\d\\d \\[INF\\] ([a-h])\\1{99}\\d+");
    while (std::getline(text, line)) {
        ++count;
        ASSERT_TRUE(std::regex_match(line, whole)) << line;
    }
    // The count of 2400 also shows that no line was lost or split in two.
    EXPECT_EQ(count, threads * lines);
}

TEST_F(LogTest, NothingIsWrittenWithoutAStream)
{
    // After close_log_file, entries are dropped and the file stays empty.
    close_log_file();
    log_entry(log_level::error).append("dropped");
    EXPECT_EQ(contents(), "");
}

TEST_F(LogTest, ACutTextEndsWhereItFitsAndNamesItsLength)
{
    // most is a byte limit. "abc", a two-byte character and "d" make 6 bytes; a limit of 4 would
    // split the character, so only "abc" is kept, while at 5 the character fits whole. Texts
    // within the limit, including the empty one, get no suffix.
    const std::string e_acute = "\xc3\xa9";
    const struct {
        std::string text;
        size_t most;
        std::string logged;
    } cases[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdef", 4, "abcd... (6 bytes in all)"},
        // The character across the cut is left out whole.
        {"abc" + e_acute + "d", 4, "abc... (6 bytes in all)"},
        {"abc" + e_acute + "d", 5, "abc" + e_acute + "... (6 bytes in all)"},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        log_entry(log_level::information).append(L"[").append_cut(c.text, c.most).append(L"]");
    std::istringstream lines(contents());
    for (const auto& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        // Each case is one line, and the text after the level tag is compared; the brackets show
        // exactly where the cut text starts and ends.
        EXPECT_EQ(line.substr(line.find("[INF] ") + 6), "[" + c.logged + "]") << c.text;
    }
}

TEST_F(LogTest, AFullFileEndsWithALineSayingSoAndErrorsGoToStderr)
{
    constexpr size_t limit = 1000;
    // The limit includes the notice, so the file never grows past 1000 bytes.
    ASSERT_TRUE(open_log_file(path.wstring(), limit));
    const std::string body(50, 'x');
    ::testing::internal::CaptureStderr();
    // 40 lines of about 67 bytes each, with the odd ones errors, are far more than 1000 bytes, so
    // the limit is reached partway through.
    for (int i = 0; i < 40; ++i)
        log_entry(i % 2 ? log_level::error : log_level::information).append(body).append(i);
    const std::string to_stderr = ::testing::internal::GetCapturedStderr();

    const std::string text = contents();
    EXPECT_LE(text.size(), limit);
    const std::string notice = "[WRN] The log file has reached its limit of 1000 bytes; "
                               "further lines are not written, errors go to stderr.\n";
    ASSERT_GE(text.size(), notice.size());
    EXPECT_EQ(text.substr(text.size() - notice.size()), notice);
    // Lines are whole: every line but the notice is one of the 40.
    std::istringstream lines(text);
    std::string line;
    int written = 0;
    // The numbered lines are read in order until the notice, which lacks the body; written ends as
    // the count of lines kept.
    while (std::getline(lines, line) && line.find(body) != std::string::npos)
        EXPECT_NE(line.find(body + std::to_string(written++)), std::string::npos) << line;
    // More than 5 whole lines must fit before the notice.
    EXPECT_GT(written, 5);
    // The errors after the last line written, each whole, and nothing else.
    int errors = 0;
    // The errors sent to stderr are the odd indexes from written on: with written 13, indexes 13,
    // 15, and so on up to 39 give 14.
    for (int i = written; i < 40; ++i)
        errors += i % 2;
    std::istringstream err(to_stderr);
    int seen = 0;
    while (std::getline(err, line)) {
        EXPECT_NE(line.find("[ERR] " + body), std::string::npos) << line;
        ++seen;
    }
    EXPECT_EQ(seen, errors);

    // A new file starts empty and with room again.
    ASSERT_TRUE(open_log_file(path.wstring(), limit));
    log_entry(log_level::information).append(L"again");
    EXPECT_NE(contents().find("[INF] again\n"), std::string::npos) << contents();
}

// age is added to the file's creation time and passed to enable_debug_logging as the current time.
// At 47 hours logging is on and the file kept; at 49 hours logging is off and the file removed,
// for both names.
struct SwitchCase {
    const char* name;
    const char* file_name;        // the switch file that exists
    std::chrono::hours age;
    bool expect_on;
    bool expect_file_kept;
};

class SwitchFileTest : public LogTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchFileTest, AgeDecides)
{
    const SwitchCase& c = GetParam();
    const fs::path file = folder / c.file_name;
    std::ofstream(file) << "x";
    const auto created = std::chrono::system_clock::now();

    // Only the base path "debuglog" is passed, and the ".txt" file is found from it too.
    enable_debug_logging((folder / "debuglog").wstring(), created + c.age);

    EXPECT_EQ(debug_logging.load(), c.expect_on);
    EXPECT_EQ(fs::exists(file), c.expect_file_kept);
    EXPECT_EQ(contents().find("[INF] Enabled debug logging.\n") != std::string::npos, c.expect_on);
}

INSTANTIATE_TEST_SUITE_P(
    Ages, SwitchFileTest,
    ::testing::Values(SwitchCase{"young", "debuglog", 47h, true, true},
                      SwitchCase{"expired", "debuglog", 49h, false, false},
                      SwitchCase{"young_txt", "debuglog.txt", 47h, true, true},
                      SwitchCase{"expired_txt", "debuglog.txt", 49h, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogTest, NoSwitchFileLeavesDebugLoggingOff)
{
    // A file named "debuglog.log" is not a switch: logging stays off and nothing is written.
    std::ofstream(folder / "debuglog.log") << "x";
    enable_debug_logging((folder / "debuglog").wstring());
    EXPECT_FALSE(debug_logging.load());
    EXPECT_EQ(contents(), "");
}

TEST_F(LogTest, UndeletableExpiredSwitchFileSwitchesOn)
{
    // A non-empty directory at the switch path cannot be removed, and while it remains, even
    // expired, it turns debug logging on.
    fs::create_directories(folder / "debuglog" / "keep");
    enable_debug_logging((folder / "debuglog").wstring(), std::chrono::system_clock::now() + 49h);
    EXPECT_TRUE(debug_logging.load());
    EXPECT_TRUE(fs::exists(folder / "debuglog"));
}

TEST_F(LogTest, PlainNameWinsOverTxt)
{
    // With both files present only "debuglog" is checked: expired, it is removed and logging stays
    // off, while the ".txt" file is left alone.
    std::ofstream(folder / "debuglog") << "x";
    std::ofstream(folder / "debuglog.txt") << "x";
    enable_debug_logging((folder / "debuglog").wstring(), std::chrono::system_clock::now() + 49h);
    EXPECT_FALSE(debug_logging.load());
    EXPECT_FALSE(fs::exists(folder / "debuglog"));
    EXPECT_TRUE(fs::exists(folder / "debuglog.txt"));
}

} // namespace
