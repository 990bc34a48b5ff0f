#pragma once
// The log lines written while a test runs, without their time stamps
// ("[ERR] text"), from a log file of the test's own.

#include "process/support/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture()
    {
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("slm_material_log_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".log");
        EXPECT_TRUE(open_log_file(path_.wstring()));
    }
    ~LogCapture()
    {
        close_log_file();
        std::filesystem::remove(path_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line; a line that continues a multi-line entry stays as it is.
    std::vector<std::string> lines() const
    {
        std::ifstream file(path_);
        std::vector<std::string> found;
        for (std::string line; std::getline(file, line);)
            found.push_back(line.size() > 9 && line[2] == ':' && line[5] == ':' ? line.substr(9) : line);
        return found;
    }

    size_t count(const std::string& line) const
    {
        size_t n = 0;
        for (const std::string& each : lines())
            n += each == line;
        return n;
    }

private:
    std::filesystem::path path_;
};
