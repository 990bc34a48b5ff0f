#pragma once
// A capture of a rectangle of the desktop as the screen shows it.

#include <cstdint>
#include <vector>

// The rectangle's pixels, top row first, as red, green and blue bytes (and
// a fourth byte, 255, with `alpha`). False when there is no screen or the
// rectangle cannot be read (empty, or outside the screen).
bool captureDesktop(int32_t x, int32_t y, int32_t width, int32_t height, bool alpha, uint8_t* out);
