#pragma once
// A rectangle of the desktop read again and again, as a view that shows it
// reads it, at the least cost to the thread that reads: where the X server
// offers MIT-SHM the server writes the pixels into memory shared with this
// process, which are the picture as they are; else the picture is what
// XGetImage answers, also without a copy where its layout is 32-bit RGB. Only
// where the screen cannot be read (a rootless Xwayland) is the picture made
// of the X windows over the rectangle, as captureDesktopPicture makes it.
// One thread at a time.

#include "desktop_capture.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class DesktopReader {
public:
    // What one read gives; the pixels are the reader's until its next read.
    struct Picture {
        DesktopCapture capture;
        // Null when nothing was read.
        uint8_t* pixels = nullptr;
        int32_t width = 0, height = 0;
        size_t rowBytes = 0;
        // 32-bit words 0x..RRGGBB in this machine's byte order (the high
        // byte undefined), else red, green and blue bytes.
        bool rgbWords = false;
    };

    // On `display` (a Display*), or on nativeWindowDisplay() from the first read when null.
    explicit DesktopReader(void* display = nullptr);
    DesktopReader(const DesktopReader&) = delete;
    DesktopReader& operator=(const DesktopReader&) = delete;
    ~DesktopReader();

    Picture read(int32_t x, int32_t y, int32_t width, int32_t height);

    // Whether the reads so far went through memory shared with the X server.
    bool sharesMemory() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
