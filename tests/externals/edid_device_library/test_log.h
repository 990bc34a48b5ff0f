#pragma once
// The process log written to a file of the test's own, read back as text.

#include "process/support/log.h"
#include "support/file_text.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

class TestLog {
public:
    explicit TestLog(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".log"))
    {
        open_log_file(path_.wstring());
    }
    ~TestLog()
    {
        close_log_file();
        std::filesystem::remove(path_);
    }

    std::string contents() const { return file_text(path_); }

    // The lines' texts without their time stamps.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        std::istringstream text(contents());
        for (std::string line; std::getline(text, line);)
            texts.push_back(line.size() > 9 ? line.substr(9) : line);
        return texts;
    }

private:
    std::filesystem::path path_;
};
