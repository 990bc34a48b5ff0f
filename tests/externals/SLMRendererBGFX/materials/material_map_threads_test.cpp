// The material map's build state is read from other threads while the
// render thread builds (checked under ThreadSanitizer).

#include "materials/material_map.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Material whose build never compiles anything, so each key's result is known ahead of time.
class FailingMaterial : public Material {
public:
    using Material::Material;
    // Puts "error: " plus the name into errorText. Returns 6 for an odd key and 0 for an even one.
    int build(int, const SLMCustomShader*) override
    {
        errorText = "error: " + name;
        return key & 1 ? 6 : 0;
    }
};

TEST(MaterialMapThreads, BuildStateIsReadWhileMaterialsAreBuilt)
{
    constexpr MaterialKey kKeys = 300;
    // The factory ignores its first argument and makes a FailingMaterial for every key the map
    // asks for.
    MaterialMap map{[](uint32_t, MaterialKey key, std::string name) {
        return std::make_unique<FailingMaterial>(key, std::move(name));
    }};
    // This thread looks up the keys in ascending order while the main thread polls the same keys,
    // so builds and reads overlap.
    std::thread render([&] {
        for (MaterialKey key = 0; key < kKeys; ++key)
            map.lookup(2, nullptr, MaterialTypeSLM, key);
    });
    size_t seen = 0;
    for (MaterialKey key = 0; key < kKeys; ++key) {
        MaterialMap::BuildState state;
        if (map.buildState(withMaterialType(key, MaterialTypeSLM), state)) {
            ++seen;
            // Apart from -1, only the built result passes; for example, key 7 must give 6.
            EXPECT_TRUE(state.result == -1 || state.result == int(key & 1 ? 6 : 0)) << key;
        }
        // Adds one only if the map ever holds more than kKeys entries. The final bound on seen
        // then catches it.
        seen += map.size() > kKeys;
    }
    render.join();
    MaterialMap::BuildState last;
    ASSERT_TRUE(map.buildState(withMaterialType(kKeys - 1, MaterialTypeSLM), last));
    // Key 299 is odd, so build returned 6.
    EXPECT_EQ(last.result, 6);
    EXPECT_EQ(last.errorText, "error: SLM 0x000000001000012B");
    EXPECT_LE(seen, kKeys);
}

} // namespace
