#pragma once
// A folder with the files that a server page may name: a picture, a style
// sheet and a FIFO. The FIFO is held open for writing, so that whoever opens
// it for reading is not blocked.

#include <QImage>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

class NamedFiles {
public:
    explicit NamedFiles(const std::filesystem::path& folder) : folder(folder)
    {
        std::filesystem::create_directories(folder);
        QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString((folder / "picture.png").string()));
        std::ofstream(folder / "style.css") << "p { color: red; }";
        if (::mkfifo((folder / "fifo").c_str(), 0600) == 0)
            fifoWriter_ = ::open((folder / "fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~NamedFiles()
    {
        if (fifoWriter_ >= 0)
            ::close(fifoWriter_);
    }
    NamedFiles(const NamedFiles&) = delete;
    NamedFiles& operator=(const NamedFiles&) = delete;

    // Whether the FIFO was made and is held open.
    bool ready() const { return fifoWriter_ >= 0; }

    const std::filesystem::path folder;

private:
    int fifoWriter_ = -1;
};
