#include "pixel_conversion.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Client rows need not be aligned for their value type: values are copied out.
template <typename Value>
Value valueAt(const uint8_t* row, int32_t column)
{
    Value value;
    std::memcpy(&value, row + size_t(column) * sizeof(Value), sizeof(Value));
    return value;
}

template <typename Value>
uint8_t wrapValue(Value value, Value wrap)
{
    if (!(wrap > 0))
        wrap = 1;
    if (!std::isfinite(value))
        return 0;
    // One division, then an exact scaling by 256: the same steps the shader
    // takes with the phase wrap, and no overflow for the tiniest wraps.
    const Value scaled = std::trunc(std::fmod(value, wrap) / wrap * Value(256));
    if (!std::isfinite(scaled) || std::fabs(scaled) > Value(256))
        return 0;
    return uint8_t(int32_t(scaled) & 0xFF);
}

template <typename Value>
void convertToGray8(const uint8_t* source, int32_t pitch, int32_t width, int32_t height, Value wrap, uint8_t* out)
{
    for (int32_t row = 0; row < height; ++row, source += pitch) {
        for (int32_t column = 0; column < width; ++column)
            *out++ = wrapValue(valueAt<Value>(source, column), wrap);
    }
}

} // namespace

float nearestFloat(double value)
{
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    const double magnitude = std::fabs(value);
    if (magnitude <= double(FLT_MAX))
        return float(value);
    // Up to half a unit in the last place above the largest float rounds to it.
    const double roundsDown = double(FLT_MAX) + std::ldexp(1.0, 103);
    const float nearest = magnitude < roundsDown ? FLT_MAX : std::numeric_limits<float>::infinity();
    return value > 0 ? nearest : -nearest;
}

uint8_t wrapToGray8(double value, double wrap)
{
    return wrapValue(value, wrap);
}

uint8_t wrapToGray8(float value, float wrap)
{
    return wrapValue(value, wrap);
}

void convertDoubleToFloat(const uint8_t* source, int32_t pitch, int32_t width, int32_t height, float* out)
{
    for (int32_t row = 0; row < height; ++row, source += pitch) {
        for (int32_t column = 0; column < width; ++column)
            *out++ = nearestFloat(valueAt<double>(source, column));
    }
}

void convertDoubleToGray8(const uint8_t* source, int32_t pitch, int32_t width, int32_t height, double wrap,
                          uint8_t* out)
{
    convertToGray8(source, pitch, width, height, wrap, out);
}

void convertFloatToGray8(const uint8_t* source, int32_t pitch, int32_t width, int32_t height, float wrap,
                         uint8_t* out)
{
    convertToGray8(source, pitch, width, height, wrap, out);
}
