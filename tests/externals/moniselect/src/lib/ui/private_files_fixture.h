/*
 * Tests that need a private folder derive from this fixture to get a fresh folder named after the
 * suite and test. The fixture points TMPDIR at that folder's tmp subfolder and can set
 * XDG_RUNTIME_DIR through UseRuntimeFolder. TearDown restores both variables, or unsets any that
 * were not set before. The scratch folder itself stays until the same test runs again.
 */
#pragma once
// A scratch folder per test, and the environment that decides where the
// private folder lies ($XDG_RUNTIME_DIR, else the temporary folder $TMPDIR),
// restored afterwards.

#include "support/file_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

class PrivateFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::current_path() / (std::string(info->test_suite_name()) + "." + info->name());
        // Clears what an earlier run of the same test left, since TearDown keeps the folder.
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch / "tmp");
        // Saved before anything is overwritten, so Restore returns the values from before the
        // test.
        Keep("XDG_RUNTIME_DIR", savedRuntime);
        Keep("TMPDIR", savedTmp);
        ::setenv("TMPDIR", (scratch / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        Restore("XDG_RUNTIME_DIR", savedRuntime);
        Restore("TMPDIR", savedTmp);
    }

    // A private runtime folder at `name` inside the scratch folder.
    std::filesystem::path UseRuntimeFolder(const std::string& name)
    {
        const auto folder = scratch / name;
        std::filesystem::create_directories(folder);
        // owner_all alone gives mode 0700: only the owner may read, write or enter.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        return folder;
    }

    static std::string Read(const std::filesystem::path& path) { return file_text(path); }
    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        // Binary mode writes the text byte for byte, with no line-ending changes.
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path scratch;

private:
    static void Keep(const char* name, std::optional<std::string>& saved)
    {
        // An unset variable leaves the optional empty, which makes Restore unset it again.
        if (const char* value = std::getenv(name))
            saved = value;
    }
    static void Restore(const char* name, const std::optional<std::string>& saved)
    {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::optional<std::string> savedRuntime, savedTmp;
};
