// Every material the render thread can ask for compiles and links on Mesa:
// each reachable SLM key with 0 to 4 overlay slots, without and with a custom
// shader (with colour-table arguments where the key has a colour table), and
// each deferred key with 0 to 4 overlay slots.

#include "externals/bgfx_gl/gl_test_support.h"
#include "material_keys.h"

#include "materials/backend_preamble.h"
#include "materials/custom_shader_splice.h"
#include "materials/sprite_material_factory.h"
#include "materials/uniform_table.h"

#include <sstream>

namespace {

const SLMCustomShader kPlain{"vec4 data_function(vec2 pos, vec2 uv, vec3 transform, vec4 color)\n"
                             "{\n  return color + vec4(pos, uv) * transform.z;\n}\n",
                             {}};
const SLMCustomShader kWithTable{"vec4 data_function(vec2 pos, vec2 uv, vec3 transform, vec4 color)\n"
                                 "{\n  return colortable0 * color.r + colortable1;\n}\n",
                                 {SCSA_ColorTable0, SCSA_ColorTable1}};

class MaterialCompileTest : public GlTest {
protected:
    void TearDown() override
    {
        destroyUniforms();
        GlTest::TearDown();
    }

    // 0 when it built; the failure's description otherwise.
    std::string build(uint32_t type, MaterialKey key, const SLMCustomShader* custom)
    {
        std::unique_ptr<Material> material = makeSpriteMaterial(type, withMaterialType(key, type), "compile test");
        const int result = material->build(SLMRenderer3D::OpenGL, custom);
        if (result == 0)
            return {};
        std::ostringstream failure;
        failure << material->name << ": result " << result << "\n" << material->errorText;
        return failure.str();
    }
};

TEST_F(MaterialCompileTest, EveryReachableSlmKey)
{
    int built = 0;
    for (const MaterialKey features : material_keys::reachableSlmFeatures())
        for (int slots = 0; slots <= 4; ++slots) {
            const MaterialKey key = material_keys::withOverlaySlots(features, slots);
            std::vector<std::pair<MaterialKey, const SLMCustomShader*>> variants = {
                {key, nullptr}, {key | (MaterialKey(1) << CustomShaderIndexShift), &kPlain}};
            if (key & FEAT_COLORTABLE)
                variants.push_back({key | (MaterialKey(7) << CustomShaderIndexShift), &kWithTable});
            for (const auto& [variant, custom] : variants) {
                ASSERT_EQ(build(MaterialTypeSLM, variant, custom), "");
                ++built;
            }
        }
    EXPECT_EQ(built, 288 * 5 * 2 + 144 * 5);
}

TEST_F(MaterialCompileTest, EveryDeferredKey)
{
    for (const MaterialKey features : material_keys::deferredFeatures())
        for (int slots = 0; slots <= 4; ++slots)
            ASSERT_EQ(build(MaterialTypeDeferred, material_keys::withOverlaySlots(features, slots), nullptr), "");
}

} // namespace
