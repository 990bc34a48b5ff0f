// The uniform table, material keys and names, and the material map: one
// material per key, built once, a failed build never drawn.

#include "externals/SLMRendererBGFX/log_capture.h"
#include "materials/material_map.h"
#include "materials/uniform_table.h"
#include "slm_custom_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(UniformTable, Declarations)
{
    using Type = bgfx::UniformType;
    const struct {
        UniformId id;
        const char* name;
        Type::Enum type;
        uint16_t count;
        uint32_t samplerFlags;
    } cases[] = {
        {UniformId::datatex, "datatex", Type::Sampler, 1, 1386},
        {UniformId::slmdata, "slmdata", Type::Vec4, 17, 0}, // one entry per canvas that can exist
        {UniformId::slm_index, "slm_index", Type::Vec4, 1, 0},
        {UniformId::colortable, "colortable", Type::Vec4, 256, 0},
        {UniformId::clrmat, "clrmat", Type::Mat4, 1, 0},
        {UniformId::phwrap, "phwrap", Type::Vec4, 1, 0},
        {UniformId::gamma, "gamma", Type::Vec4, 1, 0},
        {UniformId::cyclicShift, "cyclicShift", Type::Vec4, 1, 0},
        {UniformId::transform, "transform", Type::Vec4, 1, 0},
        {UniformId::beamdata, "beamdata", Type::Vec4, 1, 0},
        {UniformId::zernike, "zernike", Type::Vec4, 4, 0},
        {UniformId::slmsize, "slmsize", Type::Vec4, 1, 0},
        {UniformId::ofuncclrmat, "ofuncclrmat", Type::Mat4, 4, 0},
        {UniformId::ofuncweights, "ofuncweights", Type::Vec4, 4, 0},
        {UniformId::ofunctrans, "ofunctrans", Type::Vec4, 4, 0},
        {UniformId::ofuncdata0, "ofuncdata0", Type::Sampler, 1, 1386},
        {UniformId::ofuncdata1, "ofuncdata1", Type::Sampler, 1, 1386},
        {UniformId::ofuncdata2, "ofuncdata2", Type::Sampler, 1, 1386},
        {UniformId::ofuncdata3, "ofuncdata3", Type::Sampler, 1, 1386},
        {UniformId::u_proj, "u_proj", Type::Mat4, 1, 0},
    };
    // One row per id, so an id added without a row fails here first.
    ASSERT_EQ(std::size(cases), size_t(UniformId::Count));
    for (const auto& each : cases) {
        const UniformDecl& decl = uniformDecl(each.id);
        EXPECT_STREQ(decl.info.name, each.name);
        EXPECT_EQ(decl.info.type, each.type) << each.name;
        EXPECT_EQ(decl.info.num, each.count) << each.name;
        EXPECT_EQ(decl.samplerFlags, each.samplerFlags) << each.name;
        // Zero-padded to the end, as the binary writer reads at most 255 characters.
        EXPECT_EQ(std::memchr(decl.info.name + std::strlen(each.name), 1, sizeof decl.info.name - std::strlen(each.name)),
                  nullptr);
    }
}

// Sizes in bytes: a Vec4 takes 16 and a Mat4 64, and samplers take none. colortable 256 * 16 =
// 4096, plus clrmat 64, cyclicShift 16 and slmsize 16, gives 4192.
TEST(UniformTable, ConstantBufferSizes)
{
    const struct {
        std::vector<UniformId> list;
        uint16_t size;
    } cases[] = {
        {{UniformId::u_proj}, 64},
        {{UniformId::colortable, UniformId::clrmat, UniformId::cyclicShift, UniformId::slmsize}, 4192},
        {{UniformId::datatex, UniformId::ofuncdata3}, 0},
        {{UniformId::slm_index, UniformId::datatex, UniformId::slmdata, UniformId::ofuncclrmat}, 16 + 17 * 16 + 256},
        {{}, 0},
    };
    for (const auto& each : cases) {
        const UniformInfoList collected = collectUniformInfo(each.list);
        EXPECT_EQ(collected.constantBufferSize, each.size);
        ASSERT_EQ(collected.infos.size(), each.list.size());
        for (size_t i = 0; i < each.list.size(); ++i)
            EXPECT_STREQ(collected.infos[i].name, uniformDecl(each.list[i]).info.name);
    }
}

TEST(UniformTable, NoHandlesWithoutARendererAndNoneEverForTheProjection)
{
    // No renderer is running in this test, so no handle can be made.
    EXPECT_FALSE(bgfx::isValid(uniformHandle(UniformId::colortable)));
    EXPECT_FALSE(bgfx::isValid(uniformHandle(UniformId::u_proj)));
}

TEST(MaterialKey, TypeBitsAndNames)
{
    // Bits 28 to 31 hold the type and are replaced: 0xF becomes 1 for SLM and 2 for deferred, and
    // every other bit is kept.
    EXPECT_EQ(withMaterialType(0xAB000000F0000105u, MaterialTypeSLM), 0xAB00000010000105u);
    EXPECT_EQ(withMaterialType(0x5, MaterialTypeDeferred), 0x20000005u);
    // Names are the type word plus the full key as 16 upper-case hex digits; a type without
    // materials gets an empty name.
    EXPECT_EQ(materialName(MaterialTypeSLM, 0x0000000A10000105u), "SLM 0x0000000A10000105");
    EXPECT_EQ(materialName(MaterialTypeDeferred, 0x01020304200000FFu), "Deferred 0x01020304200000FF");
    EXPECT_EQ(materialName(3, 0x5), "");
}

// A material whose build is scripted; counts builds and records its inputs.
class ScriptedMaterial : public Material {
public:
    ScriptedMaterial(MaterialKey key, std::string name, int result) : Material(key, std::move(name)), result(result) {}
    int build(int kind, const SLMCustomShader* customShader) override
    {
        ++builds;
        builtFor = kind;
        builtWith = customShader;
        // Only a failing result leaves a message, so a successful build clears the last one.
        errorText = result > 0 ? "0:1(1): error: scripted" : "";
        return result;
    }

    int result;
    int builds = 0;
    // -2 is a kind no build passes, not even -1, so it shows the build never ran.
    int builtFor = -2;
    const SLMCustomShader* builtWith = nullptr;
};

class MaterialMapTest : public ::testing::Test {
protected:
    void SetUp() override { debug_logging = true; }
    void TearDown() override { debug_logging = false; }

    // Builds fail for keys with bit 3 (0x8).
    MaterialMap map{[this](uint32_t type, MaterialKey key, std::string name) -> std::unique_ptr<Material> {
        // Other types get no material, and the map must store nothing for them.
        if (type != MaterialTypeSLM && type != MaterialTypeDeferred)
            return nullptr;
        ++made;
        // Any key with bit 3 set fails with result 6, the fragment-compile code.
        return std::make_unique<ScriptedMaterial>(key, std::move(name), key & 0x8 ? 6 : 0);
    }};
    int made = 0;
    LogCapture log;
};

TEST_F(MaterialMapTest, EqualKeysShareOneMaterialBuiltOnce)
{
    const SLMCustomShader shader{"vec4 data_function() {}", {}};
    auto* first = dynamic_cast<ScriptedMaterial*>(map.lookup(2, &shader, MaterialTypeSLM, 0x0000000100000005u));
    ASSERT_NE(first, nullptr);
    // The second lookup passes no shader, yet builtWith still holds the first one's, since the
    // shared material is not built again.
    EXPECT_EQ(map.lookup(2, nullptr, MaterialTypeSLM, 0x00000001F0000005u), first); // the type bits are replaced
    EXPECT_EQ(first->builds, 1);
    EXPECT_EQ(first->builtFor, 2);
    EXPECT_EQ(first->builtWith, &shader);
    EXPECT_EQ(first->key, 0x0000000110000005u);
    EXPECT_EQ(first->name, "SLM 0x0000000110000005");
    EXPECT_EQ(first->buildResult, 0);
    EXPECT_FALSE(first->needsBuild);

    Material* deferred = map.lookup(2, nullptr, MaterialTypeDeferred, 0x0000000100000005u);
    // Only the overlay bits above bit 32 differ, and that is enough for a separate material.
    Material* otherOverlays = map.lookup(2, nullptr, MaterialTypeSLM, 0x0000000200000005u);
    ASSERT_NE(deferred, nullptr);
    EXPECT_EQ(deferred->name, "Deferred 0x0000000120000005");
    EXPECT_NE(otherOverlays, first);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(made, 3);
}

TEST_F(MaterialMapTest, AFailedMaterialIsBuiltAndLoggedOnceAndNeverHandedOut)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(map.lookup(2, nullptr, MaterialTypeSLM, 0x9), nullptr) << attempt;
    EXPECT_EQ(made, 1);
    EXPECT_EQ(log.count("[ERR] Failed to compile material: 0x0000000010000009"), 1u);

    MaterialMap::BuildState state;
    ASSERT_TRUE(map.buildState(0x10000009, state));
    EXPECT_EQ(state.result, 6);
    EXPECT_EQ(state.errorText, "0:1(1): error: scripted");
    // State is kept under the key with its type bits, so 0x9 alone finds nothing.
    EXPECT_FALSE(map.buildState(0x9, state)); // the key is kept with its type
}

TEST_F(MaterialMapTest, TheFailureLineNeedsDebugLogging)
{
    debug_logging = false;
    EXPECT_EQ(map.lookup(2, nullptr, MaterialTypeSLM, 0x8), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MaterialMapTest, TypesWithoutMaterialsAndMapsWithoutFactory)
{
    EXPECT_EQ(map.lookup(2, nullptr, 3, 0x5), nullptr);
    EXPECT_EQ(map.size(), 0u);
    // A map with no factory returns null and stays empty.
    MaterialMap empty{nullptr};
    EXPECT_EQ(empty.lookup(2, nullptr, MaterialTypeSLM, 0x5), nullptr);
    EXPECT_EQ(empty.size(), 0u);
}

TEST_F(MaterialMapTest, ClearForgetsEveryMaterial)
{
    map.lookup(2, nullptr, MaterialTypeSLM, 0x1);
    map.clear();
    MaterialMap::BuildState state;
    EXPECT_FALSE(map.buildState(0x10000001, state));
    map.lookup(2, nullptr, MaterialTypeSLM, 0x1);
    EXPECT_EQ(made, 2);
}

// Built materials that nothing draws with are kept up to the bound, those
// looked up most recently; the ones in use and the failed ones all stay.
TEST_F(MaterialMapTest, UnusedMaterialsBeyondTheBoundGoLeastRecentlyLookedUpFirst)
{
    const auto lookup = [this](MaterialKey key) { return map.lookup(2, nullptr, MaterialTypeSLM, key); };
    const auto keyOf = [](size_t i) { return MaterialKey(i + 1) << 32; };
    const size_t bound = MaterialMap::UnusedKept;
    const Material* inUse = lookup(0x1);
    for (size_t i = 0; i < 2 * bound; ++i) {
        lookup(keyOf(i));
        lookup(keyOf(i) | 0x8); // fails
    }
    // keyOf(0) becomes the most recently looked up of the unused built materials.
    lookup(keyOf(0)); // the oldest, looked up again
    // Only inUse counts as in use. The bound most recent successes stay, and so do all 2 * bound
    // failures. With a bound of 4, successes 0 to 7 are made and 0 is looked up again, so 0, 5, 6
    // and 7 stay and 1 to 4 go.
    map.trim({inUse});
    EXPECT_EQ(map.size(), 1 + bound + 2 * bound);

    const int madeBefore = made;
    EXPECT_EQ(lookup(0x1), inUse);
    EXPECT_NE(lookup(keyOf(0)), nullptr);
    // The kept keys, apart from keyOf(0): keyOf(bound + 1) up to keyOf(2 * bound - 1).
    for (size_t i = bound + 1; i < 2 * bound; ++i)
        EXPECT_NE(lookup(keyOf(i)), nullptr) << i;
    MaterialMap::BuildState state;
    for (size_t i = 0; i < 2 * bound; ++i)
        EXPECT_TRUE(map.buildState(withMaterialType(keyOf(i) | 0x8, MaterialTypeSLM), state) && state.result == 6)
            << i;
    EXPECT_EQ(made, madeBefore) << "none of them made again";
    // keyOf(1) was among those let go, so this lookup calls the factory once more.
    EXPECT_NE(lookup(keyOf(1)), nullptr);
    EXPECT_EQ(made, madeBefore + 1) << "one let go is made again";
}

} // namespace
