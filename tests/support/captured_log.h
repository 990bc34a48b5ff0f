#pragma once
// A fresh log file for one test, with debug logging on while it lives, and
// the lines written to it.

#include "eventually.h"
#include "file_text.h"
#include "occurrences.h"
#include "process/support/log.h"

#include <unistd.h>

#include <filesystem>
#include <string>

class captured_log {
public:
    explicit captured_log(const std::string& name)
        : folder_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder_);
        restart();
        debug_logging = true;
    }
    captured_log(const captured_log&) = delete;
    captured_log& operator=(const captured_log&) = delete;
    ~captured_log()
    {
        debug_logging = false;
        close_log_file();
        std::filesystem::remove_all(folder_);
    }

    // Starts the file over; false when it cannot be created.
    bool restart() { return open_log_file((folder_ / "test.log").wstring()); }

    // What the file holds now.
    std::string text() const { return file_text(folder_ / "test.log"); }

    // How often `text` occurs in the file.
    size_t count(const std::string& text) const { return occurrences(this->text(), text); }

    // Waits up to 10 s for `text` to be written.
    bool eventually_logged(const std::string& text) const
    {
        return eventually([&] { return count(text) > 0; });
    }

private:
    std::filesystem::path folder_;
};
