/*
 * Tests a registry emulation whose values come from Linux files under a root that
 * winreg::platform::set_root chooses. Each test writes etc/os-release or proc/cpuinfo under a
 * fresh temporary root, opens keys below HKEY_LOCAL_MACHINE and reads string values through
 * ScopedKey handles. The expected results fix the mapping from those files to registry values, the
 * case-insensitive matching of names, and the RegException message and code for each failure.
 */
#include "platform/virtual_registry.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const std::wstring current_version = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const std::wstring processor = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps test programs that run side by side from sharing
        // a root.
        root = fs::temp_directory_path() / ("winreg_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "etc");
        fs::create_directories(root / "proc");
        // From here on, keys are read from files under this root, so only what a test writes is
        // seen.
        winreg::platform::set_root(root.string());
    }
    void TearDown() override
    {
        // Puts the root back to / before the folder is removed, so later code does not read a
        // deleted tree.
        winreg::platform::set_root("/");
        fs::remove_all(root);
    }
    // Only etc and proc exist under the root, so `relative` must lie in one of them.
    void write(const char* relative, const std::string& text) { std::ofstream(root / relative) << text; }

    // Throws RegException when the key or the value is missing. The ScopedKey closes the key when
    // it goes out of scope.
    std::wstring value(const std::wstring& key, const std::wstring& name)
    {
        const winreg::ScopedKey opened = winreg::openKey(winreg::HKEY_LOCAL_MACHINE, key, winreg::GENERIC_READ);
        return winreg::getStringValue(opened.get(), name);
    }

    fs::path root;
};

TEST_F(Registry, ValuesFromLinuxSources)
{
    // PRETTY_NAME wins over NAME for ProductName, and VERSION_ID becomes ReleaseId without its
    // quotes. The comment line must be skipped.
    write("etc/os-release", "NAME=\"Debian GNU/Linux\"\n# comment\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                            "VERSION_ID=\"12\"\nID=debian\n");
    // Key CentralProcessor\0 must take the first processor's model name, not "other".
    write("proc/cpuinfo", "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz\n"
                          "processor\t: 1\nmodel name\t: other\n");

    struct Case {
        std::wstring key, name, expected;
    };
    // The third case shows that key and value names are matched without regard to case.
    const Case cases[] = {
        {current_version, L"ProductName", L"Debian GNU/Linux 12 (bookworm)"},
        {current_version, L"ReleaseId", L"12"},
        {L"software\\MICROSOFT\\windows nt\\currentversion", L"productname", L"Debian GNU/Linux 12 (bookworm)"},
        {processor, L"ProcessorNameString", L"Intel(R) Core(TM) i7-9700 CPU @ 3.00GHz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.key, c.name), c.expected) << std::string(c.name.begin(), c.name.end());
}

TEST_F(Registry, ProductNameFallsBackToName)
{
    // Without PRETTY_NAME, NAME is used, with its single quotes stripped.
    write("etc/os-release", "NAME='Plain Linux'\n");
    EXPECT_EQ(value(current_version, L"ProductName"), L"Plain Linux");
}

TEST_F(Registry, MissingKeyThrowsCode2AndIsNotCreated)
{
    // One key has no source at all, and the processor key has no cpuinfo file. Failing on the
    // second attempt too shows that the first failed open created nothing.
    for (const std::wstring& key : {std::wstring(L"SOFTWARE\\Quorvel\\Pixolune"), processor /* no cpuinfo */}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                winreg::openKey(winreg::HKEY_LOCAL_MACHINE, key, winreg::GENERIC_READ);
                FAIL() << "opened a missing key";
            } catch (const winreg::RegException& e) {
                EXPECT_STREQ(e.what(), "RegCreateKeyEx failed.");
                EXPECT_EQ(e.code, 2);
            }
        }
    }
}

TEST_F(Registry, OpeningForWritingIsDenied)
{
    try {
        // Read-only emulation: a write access mask is refused outright, even for a key that
        // exists.
        winreg::openKey(winreg::HKEY_LOCAL_MACHINE, current_version, 0x20006 /* KEY_WRITE */);
        FAIL() << "opened for writing";
    } catch (const winreg::RegException& e) {
        EXPECT_STREQ(e.what(), "RegCreateKeyEx failed.");
        EXPECT_EQ(e.code, winreg::ERROR_ACCESS_DENIED);
    }
}

TEST_F(Registry, MissingValueFailsAtTheSizeQuery)
{
    // A missing VERSION_ID fails already when the value's size is asked for, which the message
    // prefix shows.
    write("etc/os-release", "NAME=x\n");
    try {
        value(current_version, L"ReleaseId");
        FAIL() << "read a missing value";
    } catch (const winreg::RegException& e) {
        EXPECT_STREQ(e.what(), "Cannot get size of string value: RegGetValue failed.");
        EXPECT_EQ(e.code, 2);
    }
}

TEST_F(Registry, EmptyValueIsEmpty)
{
    // A VERSION_ID that is present but empty gives an empty string rather than an exception.
    write("etc/os-release", "NAME=x\nVERSION_ID=\n");
    EXPECT_EQ(value(current_version, L"ReleaseId"), L"");
}

TEST_F(Registry, ClosingKeepsPredefinedRootsAndNullsHandles)
{
    write("etc/os-release", "NAME=x\n");
    // Closing a predefined root nulls the caller's variable, but the root itself stays usable, as
    // the open below proves.
    winreg::HKEY root = winreg::HKEY_LOCAL_MACHINE;
    winreg::closeKey(root);
    EXPECT_EQ(root, nullptr);
    {
        winreg::ScopedKey holder(winreg::HKEY_LOCAL_MACHINE);
    }
    // The root still works after a holder of it was destroyed.
    const winreg::ScopedKey key = winreg::openKey(winreg::HKEY_LOCAL_MACHINE, current_version, winreg::KEY_READ);
    winreg::HKEY handle = key.get();
    EXPECT_NE(handle, nullptr);
    // Closing a null handle is allowed and leaves it null.
    winreg::HKEY none = nullptr;
    winreg::closeKey(none);
    EXPECT_EQ(none, nullptr);
}

TEST_F(Registry, SubKeyOfAnOpenKey)
{
    write("etc/os-release", "NAME=x\nVERSION_ID=7\n");
    const winreg::ScopedKey parent =
        winreg::openKey(winreg::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT", winreg::GENERIC_READ);
    const winreg::ScopedKey child = winreg::openKey(parent.get(), L"CurrentVersion", winreg::GENERIC_READ);
    EXPECT_EQ(winreg::getStringValue(child.get(), L"ReleaseId"), L"7");
    // The value lives only in the child key, and a partial key name such as "Micro" does not match
    // "Microsoft".
    EXPECT_THROW(winreg::getStringValue(parent.get(), L"ReleaseId"), winreg::RegException);
    EXPECT_THROW(winreg::openKey(winreg::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Micro", winreg::GENERIC_READ),
                 winreg::RegException);
}

} // namespace
