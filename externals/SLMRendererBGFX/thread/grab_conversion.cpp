/*
 * Turns grabbed pixels, four floats each, into the byte layout of an SLMData format. Grayscale
 * formats take one chosen channel; RGB24 and RGBA32 take the first three or four. Also provides
 * half-float decoding and unit-to-byte rounding.
 */
#include "grab_conversion.h"

#include "data/slm_data.h"

#include <cmath>
#include <cstring>

float halfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value;
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (half & 0x8000) ? -value : value;
}

uint8_t unitToByte(float value)
{
    if (!(value > 0.0f))
        return 0; // also NaN
    if (value >= 1.0f)
        return 255;
    // Rounds to nearest: 0.5 gives floor(127.5 + 0.5) = 128.
    return uint8_t(std::floor(value * 255.0f + 0.5f));
}

bool convertGrabPixels(const float* rgba, uint64_t count, int32_t format, int32_t channel, void* out)
{
    const bool singleChannel = format == SLMData::Grayscale8 || format == SLMData::GrayscaleFloat;
    if (!singleChannel && format != SLMData::RGB24 && format != SLMData::RGBA32)
        return false;
    // The channel is checked only for grayscale; RGB formats ignore it.
    if (singleChannel && (channel < 0 || channel > 3))
        return false;
    auto* bytes = static_cast<uint8_t*>(out);
    // `out` must hold `count` pixels of 1, 4, 3 or 4 bytes for Grayscale8, GrayscaleFloat, RGB24
    // and RGBA32.
    for (uint64_t i = 0; i < count; ++i) {
        const float* pixel = rgba + i * 4;
        switch (format) {
        case SLMData::Grayscale8:
            bytes[i] = unitToByte(pixel[channel]);
            break;
        case SLMData::GrayscaleFloat:
            std::memcpy(bytes + i * sizeof(float), &pixel[channel], sizeof(float));
            break;
        case SLMData::RGB24:
            for (int c = 0; c < 3; ++c)
                bytes[i * 3 + uint64_t(c)] = unitToByte(pixel[c]);
            break;
        case SLMData::RGBA32:
            for (int c = 0; c < 4; ++c)
                bytes[i * 4 + uint64_t(c)] = unitToByte(pixel[c]);
            break;
        default:
            break;
        }
    }
    return true;
}
