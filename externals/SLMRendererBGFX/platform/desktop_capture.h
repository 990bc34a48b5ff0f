#pragma once
// A capture of a rectangle of the desktop as the screen shows it.

#include <cstdint>
#include <string>
#include <vector>

// What a capture could read of its rectangle.
struct DesktopCapture {
    enum class Source {
        // Nothing could be read: `failure` says why.
        Nothing,
        // The screen itself: every pixel as it is shown.
        Screen,
        // The screen cannot be read (a rootless Xwayland): the X windows over
        // the rectangle, each read on its own and laid over each other as the
        // X server stacks them, from the topmost one that covers the whole
        // rectangle (the SLM window) up. What no X window covers is left
        // black and counted in `unread`; other clients' windows of the
        // compositor and the mouse cursor are not in the picture.
        Windows,
    };
    Source source = Source::Nothing;
    std::string failure;
    // With Windows: one byte per pixel of the rectangle, row by row, 1 where
    // no X window could be read; empty when every pixel was read.
    std::vector<uint8_t> unread;

    // Every pixel of the rectangle is in the picture.
    bool whole() const { return source != Source::Nothing && unread.empty(); }
    // Why it is not whole, for the user and the log: the failure, or how
    // much of the rectangle no X window covers; empty for a whole picture.
    std::string shortfall() const;
};

// The rectangle's pixels into `out`, top row first, as red, green and blue
// bytes (and a fourth byte, 255, with `alpha`).
DesktopCapture captureDesktopPicture(int32_t x, int32_t y, int32_t width, int32_t height, bool alpha, uint8_t* out);

// The same, true only when every pixel was read. False when there is no
// screen or the rectangle cannot be read (empty, outside the screen, or in
// part under no window where the screen itself cannot be read).
bool captureDesktop(int32_t x, int32_t y, int32_t width, int32_t height, bool alpha, uint8_t* out);
