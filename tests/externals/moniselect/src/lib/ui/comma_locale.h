#pragma once
// A locale that writes "2,9" for two point nine, built for the test in a
// folder of its own and left again afterwards.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class CommaDecimalLocale {
public:
    void Enter()
    {
        folder_ = std::filesystem::temp_directory_path() / ("locales_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ::setenv("LOCPATH", folder_.c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    void Leave()
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path folder_;
};
