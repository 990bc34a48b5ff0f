#pragma once
// Turning the renderer's offscreen image (four floats per pixel) into the
// pixel format a grab asks for.

#include <cstdint>

// Half floats as the layer reads back RGBA16F targets.
float halfToFloat(uint16_t half);

// A value from 0 to 1 as a byte: clamped first, NaN as 0, then x 255
// rounded half away from zero.
uint8_t unitToByte(float value);

// Writes `count` pixels of `rgba` (red, green, blue, alpha each) into `out`
// as `format` (an SLMData::Format): Grayscale8 and GrayscaleFloat take the
// channel `channel` (0 to 3), RGB24 and RGBA32 the colours as bytes. False,
// writing nothing, for any other format or channel.
bool convertGrabPixels(const float* rgba, uint64_t count, int32_t format, int32_t channel, void* out);
