#pragma once
// Matrix helper for view transforms.

namespace bx {

struct Handedness {
    enum Enum { Left, Right };
};

// Orthographic projection into `result` (16 floats, column-major, translation
// at 12-14), the layout bgfx::setViewTransform and mat4 uniforms take.
// homogeneousNdc: depth maps to [-1, 1] (OpenGL) instead of [0, 1].
void mtxOrtho(float* result, float left, float right, float bottom, float top, float near, float far,
              float offset, bool homogeneousNdc, Handedness::Enum handedness = Handedness::Left);

} // namespace bx
