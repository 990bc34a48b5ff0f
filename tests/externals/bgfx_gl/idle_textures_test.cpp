// The textures kept for reuse: a kept texture serves the next texture of its
// size and format only, one is kept per shape, what is kept stays within the
// bound (the oldest deleted first), and clearing deletes the rest.

#include "idle_textures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using bgfx::detail::IdleTextures;
using bgfx::detail::TextureShape;

TEST(IdleTexturesTest, AKeptTextureServesItsShapeAndTheBoundDeletesTheOldest)
{
    std::vector<uint32_t> deleted;
    IdleTextures idle(300, [&](uint32_t id) { deleted.push_back(id); });
    const TextureShape gray{16, 8, bgfx::TextureFormat::R8}, wider{17, 8, bgfx::TextureFormat::R8},
        rgba{16, 8, bgfx::TextureFormat::RGBA8};
    idle.keep(1, gray, 100);
    idle.keep(2, rgba, 100);
    EXPECT_EQ(idle.take(wider), 0u);
    EXPECT_EQ(idle.take(gray), 1u);
    EXPECT_EQ(idle.take(gray), 0u) << "taken once";
    EXPECT_EQ(idle.bytes(), 100u);

    idle.keep(3, gray, 150);
    idle.keep(4, wider, 100);
    EXPECT_EQ(deleted, std::vector<uint32_t>{2}) << "the oldest made room";
    idle.keep(5, wider, 100);
    EXPECT_EQ(deleted, (std::vector<uint32_t>{2, 5})) << "one of that shape is kept already";
    idle.keep(6, rgba, 301);
    EXPECT_EQ(deleted, (std::vector<uint32_t>{2, 5, 6})) << "one above the bound is not kept";
    EXPECT_EQ(idle.bytes(), 250u);
    idle.clear();
    EXPECT_EQ(deleted, (std::vector<uint32_t>{2, 5, 6, 3, 4}));
    EXPECT_EQ(idle.bytes(), 0u);
}

} // namespace
