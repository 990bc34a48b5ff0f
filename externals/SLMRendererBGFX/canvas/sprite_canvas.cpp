/*
 * Canvas display parameters. setMatrix and getMatrix copy the caller's packed arrays into and out
 * of a row-major 4 x 4 matrix, with one spin lock for each matrix. SpriteSLMCanvas keeps its
 * rectangle and Zernike values under a mutex. Readers get copies taken under the lock.
 */
#include "sprite_canvas.h"

#include <algorithm>
#include <cmath>

SpriteSLMCanvasBase::SpriteSLMCanvasBase(bgfx::ViewId view, const std::string& name, const SpriteRect& rect,
                                         std::unique_ptr<RenderState> state)
    : SpriteSLMBase(view, name, rect), renderState(std::move(state))
{
}

void SpriteSLMCanvasBase::setMatrix(int32_t target, const float* values, int32_t kind)
{
    // Kind 9 fills 3 x 3, kind 16 fills 4 x 4, and any other kind fills 3 rows of 4; the rest
    // stays 0. Example: with kind 9, value 4 (row 1, column 1) lands at index 5.
    Matrix made{};
    const int columns = kind == 9 ? 3 : 4;
    const int rows = kind == 16 ? 4 : 3;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            made[row * 4 + column] = values[row * columns + column];
    // The matrix is built before the lock is taken, so the lock covers only the copy.
    std::lock_guard<BitSpinLock> lock(target == GreyMatrix ? greyLock_ : colorLock_);
    (target == GreyMatrix ? grey_ : color_) = made;
}

void SpriteSLMCanvasBase::getMatrix(int32_t target, float* values, int32_t kind) const
{
    const Matrix held = matrix(target);
    const int columns = kind == 9 ? 3 : 4;
    const int rows = kind == 16 ? 4 : 3;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            values[row * columns + column] = held[row * 4 + column];
}

SpriteSLMCanvasBase::Matrix SpriteSLMCanvasBase::matrix(int32_t target) const
{
    std::lock_guard<BitSpinLock> lock(target == GreyMatrix ? greyLock_ : colorLock_);
    return target == GreyMatrix ? grey_ : color_;
}

SpriteSLMCanvas::SpriteSLMCanvas(bgfx::ViewId view, const std::string& name, const SpriteRect& rect)
    : SpriteSLMCanvasBase(view, name, rect, std::make_unique<RenderStateCanvas>())
{
}

void SpriteSLMCanvas::setRect(const SpriteRect& rect)
{
    content = rect;
    setViewRect(rect);
    const double halfWidth = rect.width * 0.5, halfHeight = rect.height * 0.5;
    std::lock_guard<std::mutex> lock(zernikeMutex_);
    // Example: 100 x 50 gives halves of 50 and 25; sqrt(3125) is about 55.9, so the radius is 56.
    // The changed flag is left as it was.
    zernike_[0] = float(std::ceil(std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight)));
}

void SpriteSLMCanvas::setZernikeValues(const float* values, int32_t count)
{
    std::lock_guard<std::mutex> lock(zernikeMutex_);
    zernikeEnabled_ = count >= 2;
    if (zernikeEnabled_)
        std::copy(values, values + count, zernike_.begin());
    // With count 0 this zeroes the radius too; with count 1 the radius stays and every later value
    // is zeroed.
    std::fill(zernike_.begin() + count, zernike_.end(), 0.0f);
    zernikeChanged_ = true;
}

SpriteSLMCanvas::ZernikeValues SpriteSLMCanvas::zernikeValues()
{
    std::lock_guard<std::mutex> lock(zernikeMutex_);
    zernikeChanged_ = false;
    return zernike_;
}

bool SpriteSLMCanvas::zernikeEnabled() const
{
    std::lock_guard<std::mutex> lock(zernikeMutex_);
    return zernikeEnabled_;
}
