#pragma once
// Conversions of float and double pixels for graphics layers that lack
// float textures, or that take float but not double values. Source rows are
// `pitch` bytes apart; converted rows follow each other without a gap.

#include <cstdint>

// The nearest single-precision value; beyond the float range +-infinity.
float nearestFloat(double value);

// One value as the 8-bit level that the shader's phase wrap gives it: the
// remainder of value / wrap (sign of the value) times 256 / wrap, truncated
// toward zero, low 8 bits. A wrap of 0 or less counts as 1. NaN, infinite
// values and results that are not finite become 0. Computed in the value's
// own precision.
uint8_t wrapToGray8(double value, double wrap);
uint8_t wrapToGray8(float value, float wrap);

void convertDoubleToFloat(const uint8_t* source, int32_t pitch, int32_t width, int32_t height, float* out);
void convertDoubleToGray8(const uint8_t* source, int32_t pitch, int32_t width, int32_t height, double wrap,
                          uint8_t* out);
void convertFloatToGray8(const uint8_t* source, int32_t pitch, int32_t width, int32_t height, float wrap,
                         uint8_t* out);
