/*
 * Gives each test its own scratch folder in the temporary directory, named by process id, suite
 * and test so that no two tests share one, and removes it with everything inside at tear-down.
 * write puts raw bytes there, and parse reads a description whose file references resolve against
 * that folder.
 */
#pragma once
// A scratch folder for simulated display descriptions and the files they name.

#include "platform/simulated_display_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class SimFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("sim_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = folder / name;
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    edid::platform::SimLoad parse(const std::string& text) const
    {
        return edid::platform::parseSimDescription(text, "sim.txt", folder);
    }

    std::filesystem::path folder;
};
