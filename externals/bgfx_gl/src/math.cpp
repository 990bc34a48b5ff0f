/*
 * Builds a column-major orthographic projection, with the translation held in elements 12 to 14.
 */
#include <bx/math.h>

#include <algorithm>

namespace bx {

void mtxOrtho(float* result, float left, float right, float bottom, float top, float near, float far,
              float offset, bool homogeneousNdc, Handedness::Enum handedness)
{
    // Homogeneous depth maps near..far to -1..1, otherwise to 0..1: near 0 and far 1 give a scale
    // of 2 and an offset of -1, or 1 and 0.
    const float depthScale = (homogeneousNdc ? 2.0f : 1.0f) / (far - near);
    std::fill(result, result + 16, 0.0f);
    result[0] = 2.0f / (right - left);
    result[5] = 2.0f / (top - bottom);
    // Left-handed keeps the depth scale positive; right-handed flips its sign.
    result[10] = handedness == Handedness::Left ? depthScale : -depthScale;
    // The x translation is -(l+r)/(r-l), shifted by offset.
    result[12] = (left + right) / (left - right) + offset;
    result[13] = (top + bottom) / (bottom - top);
    result[14] = homogeneousNdc ? (near + far) / (near - far) : near / (near - far);
    result[15] = 1.0f;
}

} // namespace bx
