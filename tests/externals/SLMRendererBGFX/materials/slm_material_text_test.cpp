// The materials without a graphics layer: keys from handles and canvases,
// overlay mode codes and their shader code, the custom-shader splice with its
// log lines, the generated texts of every key as a compiler reads them
// (main's parameter list, uniforms in declaration order), and the deferred
// material's quads and per-canvas data.

#include "externals/SLMRendererBGFX/log_capture.h"
#include "material_keys.h"
#include "shader_text_checks.h"

#include "canvas/overlay_function.h"
#include "canvas/slm_canvas.h"
#include "data/color_table.h"
#include "data/released_data_handles.h"
#include "data/slm_data_bgfx.h"
#include "materials/custom_shader_splice.h"
#include "materials/sprite_material_factory.h"
#include "materials/sprite_material_shared_data.h"
#include "materials/sprite_material_slm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace shader_text_checks;

constexpr int kDirect3D = SLMRenderer3D::Direct3D11;
constexpr int kOpenGL = SLMRenderer3D::OpenGL;

// Maps uniform ids to their declared names, so a uniform list can be compared with what appears in
// shader text.
std::vector<std::string> names(const std::vector<UniformId>& uniforms)
{
    std::vector<std::string> list;
    for (UniformId id : uniforms)
        list.push_back(uniformDecl(id).info.name);
    return list;
}

std::shared_ptr<OverlayFunction> overlayWithMode(int32_t mode)
{
    auto overlay = std::make_shared<OverlayFunction>();
    overlay->mode = mode;
    return overlay;
}

class MaterialKeyTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Clears the test's references before deleteReleasedDataHandles runs, so the handles made
        // in the test are dropped first.
        handles.clear();
        deleteReleasedDataHandles();
    }

    SLMDataBGFX& handle(uint32_t showFlags = 0, int32_t format = SLMData::Grayscale8, uint8_t customShader = 0)
    {
        // One static 16-byte buffer shared by every handle: 2 rows of 8 bytes, matching a pitch of
        // 8 for a 2 by 2 image.
        static uint8_t pixels[16];
        SLMDataBGFX::MemoryPixels source;
        source.pixels = pixels;
        source.width = 2;
        source.height = 2;
        source.format = SLMData::Format(format);
        source.pitch = 8;
        // A nonzero customShader index makes a handle for a custom shader instead of one built
        // from the pixel buffer.
        handles.push_back(customShader ? SLMDataBGFX::createForShader(customShader, 2, 2, showFlags, 0, 1)
                                       : SLMDataBGFX::createFromMemory(source, 0, 0.0f, showFlags, 1));
        return static_cast<SLMDataBGFX&>(*handles.back());
    }

    static void giveTexture(SLMDataBGFX& handle)
    {
        auto texture = std::make_shared<SLMDataBGFX::TextureReference>();
        // Only the handle value 3 is set and no GPU texture is made. That is enough for key
        // computation to see a texture.
        texture->handle = bgfx::TextureHandle{3};
        handle.setTexture(texture);
    }

    std::vector<SLMDataRef> handles;
};

TEST_F(MaterialKeyTest, FeaturesFromTheHandleAndTheCanvas)
{
    using Setup = std::function<void(SLMDataBGFX&, SLMCanvas&)>;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Returns a setup that gives the handle a colour table with count entries.
    const auto table = [](int32_t count) {
        return [count](SLMDataBGFX& h, SLMCanvas&) { h.setColorTable(SLMData::ColorTable::create(count)); };
    };
    // The pairs show the rules: a phase wrap counts only with a texture, and one Zernike value
    // sets nothing while two set FEAT_ZERNIKE. A scale of 1.00005 adds no transform but 1.0002
    // does, and a beam even with a NaN lens adds beam and transform. An empty colour table counts
    // for nothing.
    const struct {
        const char* name;
        Setup setup;
        bool wireframe, deferred;
        MaterialKey key;
    } cases[] = {
        {"nothing", [](SLMDataBGFX&, SLMCanvas&) {}, false, false, 0},
        {"texture", [](SLMDataBGFX& h, SLMCanvas&) { giveTexture(h); }, false, false, FEAT_DATATEXTURE},
        {"phase values", [](SLMDataBGFX& h, SLMCanvas&) { giveTexture(h), h.phaseWrap.store(1.0f); }, false, false,
         FEAT_DATATEXTURE | FEAT_PHASEVALUES},
        {"phase wrap without texture", [](SLMDataBGFX& h, SLMCanvas&) { h.phaseWrap.store(1.0f); }, false, false, 0},
        {"wireframe and deferred", [](SLMDataBGFX&, SLMCanvas&) {}, true, true, FEAT_WIREFRAME | FEAT_DEFERRED},
        {"two Zernike values", [](SLMDataBGFX&, SLMCanvas& c) { c.setZernikeValues(std::vector<float>{9, 1}.data(), 2); },
         false, false, FEAT_ZERNIKE},
        {"one Zernike value", [](SLMDataBGFX&, SLMCanvas& c) { c.setZernikeValues(std::vector<float>{9}.data(), 1); },
         false, false, 0},
        {"inverted", [](SLMDataBGFX& h, SLMCanvas&) { h.showFlags.store(SLMData::InvertValues); }, false, false,
         FEAT_INVERT},
        {"shift", [](SLMDataBGFX& h, SLMCanvas&) { h.transform.store({0, -1, 1.0f}); }, false, false, FEAT_TRANSFORM},
        {"scale 1.00005", [](SLMDataBGFX& h, SLMCanvas&) { h.transform.store({0, 0, 1.00005f}); }, false, false, 0},
        {"scale 1.0002", [](SLMDataBGFX& h, SLMCanvas&) { h.transform.store({0, 0, 1.0002f}); }, false, false,
         FEAT_TRANSFORM},
        {"steered beam", [](SLMDataBGFX& h, SLMCanvas&) { h.setBeam({0.1f, 0, 0}); }, false, false,
         FEAT_BEAMMANIPULATION | FEAT_TRANSFORM},
        {"lens of NaN", [nan](SLMDataBGFX& h, SLMCanvas&) { h.setBeam({0, 0, nan}); }, false, false,
         FEAT_BEAMMANIPULATION | FEAT_TRANSFORM},
        {"colour table", table(4), false, false, FEAT_COLORTABLE},
        {"empty colour table", table(0), false, false, 0},
        {"overlay modes 0, 7, 2",
         [](SLMDataBGFX&, SLMCanvas& c) {
             // Modes 0, 7 and 2 get codes 1, 0 and 2, one byte per slot from bit 32. That gives
             // 0x020001 << 32, with the unknown mode 7 leaving a zero byte.
             c.overlays = {overlayWithMode(0), overlayWithMode(7), overlayWithMode(2)};
             c.overlayCount = 3;
         },
         false, false, MaterialKey(0x020001) << 32},
    };
    for (const auto& each : cases) {
        SLMCanvas canvas(1, 1, {0, 0, 64, 48});
        SLMDataBGFX& data = handle();
        each.setup(data, canvas);
        EXPECT_EQ(computeSLMMaterialKey(canvas, data, each.wireframe, each.deferred, canvas.overlays,
                                        canvas.overlayCount),
                  each.key)
            << each.name;
    }

    // The custom shader's index; RGB data takes no colour table.
    SLMCanvas canvas(1, 1, {0, 0, 64, 48});
    // A custom shader index of 37 lands in the key at bit 20.
    EXPECT_EQ(computeSLMMaterialKey(canvas, handle(0, 0, 37), false, false, canvas.overlays, 0), MaterialKey(37) << 20);
    SLMDataBGFX& rgb = handle(0, SLMData::RGB24);
    rgb.setColorTable(SLMData::ColorTable::create(4));
    // RGB data takes no colour table, so a key with a table set stays 0.
    EXPECT_EQ(computeSLMMaterialKey(canvas, rgb, false, false, canvas.overlays, 0), 0u);
}

TEST(OverlayCode, ModeCodesAndTheirRun)
{
    const struct {
        int32_t mode;
        uint8_t code;
    } codes[] = {{0, 1}, {1, 5}, {2, 2}, {3, 6}, {4, 0}, {7, 0}, {-1, 0}};
    // Only modes 0 to 3 have codes (1, 5, 2 and 6). Modes 4, 7 and -1 give 0.
    for (const auto& each : codes)
        EXPECT_EQ(overlayModeCode(each.mode), each.code) << each.mode;

    OverlaySlotArray slots = {overlayWithMode(0), overlayWithMode(7), overlayWithMode(2), overlayWithMode(3)};
    MaterialKey key = 0xFFFFFFFF12345678u;
    // Only the upper 32 bits are replaced: the 0xFFFFFFFF is overwritten by the codes of the first
    // 3 slots and the low 0x12345678 is kept. The run length then stops at slot 1, whose code is
    // 0.
    appendOverlayModeCodes(key, slots, 3);
    EXPECT_EQ(key, 0x0002000112345678u);
    EXPECT_EQ(overlayRunLength(key), 1);
    // A count of 0 clears every code byte.
    appendOverlayModeCodes(key, slots, 0);
    EXPECT_EQ(key, 0x12345678u);
    // The codes read from the lowest byte are 02, 05, 01 and 06, all nonzero, so the run covers
    // all four slots.
    EXPECT_EQ(overlayRunLength(0x0601050200000000u), 4);
}

TEST(OverlayCode, TransformOfARectangle)
{
    OverlayFunction overlay;
    overlay.x = 100;
    overlay.y = 50;
    overlay.width = 200;
    overlay.height = 100;
    // Each value is a fraction of the canvas: 100 / 1000, 50 / 500, 200 / 1000 and 100 / 500.
    EXPECT_EQ(overlayTransform(overlay, 1000, 500), (std::array<float, 4>{0.1f, 0.1f, 0.2f, 0.2f}));
}

TEST(OverlayCode, GeneratedDeclarationsAndLines)
{
    const struct {
        const char* name;
        int kind;
        MaterialKey key;
        bool flip;
        const char* declarations;
        const char* body;
    } cases[] = {
        {"OpenGL, flipped", kOpenGL, 0x0000020500000000u, true,
         "uniform mat4 ofuncclrmat[4];\nuniform vec4 ofuncweights[4];\nuniform vec4 ofunctrans[4];\n"
         "uniform sampler2D ofuncdata0;\nuniform sampler2D ofuncdata1;\n\n",
         "  vec2 ofunc_uv = (vertex_uv_screen + 1.0) * 0.5;\n  ofunc_uv.y = 1.0 - ofunc_uv.y;\n"
         "  data += mul(sample_data(ofuncdata0, ofunc_uv + ofunctrans[0].xy * ofunctrans[0].zw), ofuncclrmat[0]) * "
         "ofuncweights[0];\n"
         "  data *= mul(sample_data(ofuncdata1, ofunc_uv + ofunctrans[1].xy * ofunctrans[1].zw), ofuncclrmat[1]) * "
         "ofuncweights[1];\n"},
        {"Direct3D", kDirect3D, 0x0000000600000000u, false,
         ",uniform mat4 ofuncclrmat[4],\n uniform float4 ofuncweights[4],\n uniform float4 ofunctrans[4],\n"
         " uniform Texture2D ofuncdata0\n\n",
         "  vec2 ofunc_uv = (vertex_uv_screen + 1.0) * 0.5;\n"
         "  data *= mul(sample_data(ofuncdata0, ofunc_uv + ofunctrans[0].xy * ofunctrans[0].zw), ofuncclrmat[0]) * "
         "ofuncweights[0];\n"},
    };
    for (const auto& each : cases) {
        std::vector<UniformId> uniforms;
        ShaderText declarations, body;
        ASSERT_TRUE(SpriteMaterialSharedData::generateOverlayCode(each.kind, each.key, each.flip, uniforms,
                                                                  declarations, body));
        EXPECT_EQ(declarations.view(), each.declarations) << each.name;
        EXPECT_EQ(body.view(), each.body) << each.name;
    }

    // Slot 0 without a code: nothing, whatever the other slots hold.
    std::vector<UniformId> uniforms;
    ShaderText declarations, body;
    // Slot 0 holding code 0 ends the run before it starts. The call returns false and appends
    // nothing, so both texts keep only their terminator.
    EXPECT_FALSE(
        SpriteMaterialSharedData::generateOverlayCode(kOpenGL, 0x0101010000000000u, true, uniforms, declarations, body));
    EXPECT_TRUE(uniforms.empty());
    EXPECT_EQ(declarations.size(), 1u);
    EXPECT_EQ(body.size(), 1u);
}

const char* const kFunction = "vec4 data_function(vec2 pos, vec2 uv, vec3 t, vec4 color) { return color; }";

TEST(CustomShaderSplice, ArgumentsAndTheirLogLines)
{
    const std::string failed = "[ERR] Failed to generate custom shader. Skipping it...";
    const std::string needs0 = "[ERR] Using the custom shader argument SCSA_ColorTable0 requires a colortable to be set.";
    const std::string needs1 = "[ERR] Using the custom shader argument SCSA_ColorTable1 requires a colortable to be set.";
    const struct {
        const char* name;
        std::string text;
        std::vector<int32_t> arguments;
        MaterialKey key;
        bool usable;
        std::string function;
        std::string call;
        std::vector<std::string> lines;
    } cases[] = {
        {"no arguments", kFunction, {}, 0, true, kFunction, "", {}},
        {"both colour-table entries", kFunction, {0, 1}, FEAT_COLORTABLE, true,
         "vec4 data_function(vec2 pos, vec2 uv, vec3 t, vec4 color, vec4 colortable0, vec4 colortable1) { return color; }",
         ", colortable[0], colortable[1]", {}},
        {"a bracket in a comment comes first", "// (see above)\n" + std::string(kFunction), {1}, FEAT_COLORTABLE, true,
         "// (see above, vec4 colortable1)\n" + std::string(kFunction), ", colortable[1]", {}},
        {"no colour table", kFunction, {0}, 0, false, "", "", {needs0, failed}},
        {"every argument is checked", kFunction, {1, 5, 0}, 0, false, "", "",
         {needs1, "[ERR] No such custom shader argument 5.", needs0, failed}},
        {"unknown argument", kFunction, {-2}, FEAT_COLORTABLE, false, "", "",
         {"[ERR] No such custom shader argument -2.", failed}},
        {"no closing bracket", "vec4 data_function(", {0}, FEAT_COLORTABLE, false, "", "",
         {"[ERR] Could not find closing bracket of custom shader function to add arguments.", failed}},
    };
    for (const auto& each : cases) {
        LogCapture log;
        CustomShaderSplice splice;
        EXPECT_EQ(spliceCustomShader(SLMCustomShader{each.text, each.arguments}, each.key, splice), each.usable)
            << each.name;
        EXPECT_EQ(splice.function, each.function) << each.name;
        EXPECT_EQ(splice.callArguments, each.call) << each.name;
        EXPECT_EQ(log.lines(), each.lines) << each.name;
    }
}

TEST(CustomShaderSplice, TheCallFollowsTheVertexColourOrIsLeftOut)
{
    const struct {
        const char* name;
        MaterialKey key;
        SLMCustomShader shader;
        const char* call; // null: no custom function at all
    } cases[] = {
        {"plain", MaterialKey(1) << 20, {kFunction, {}},
         "  color *= vertex_color;\n  vec3 custom_transform = vec3(0.0, 0.0, 1.0);\n"
         "  color = data_function(vertex_uv_screen, vertex_uv, custom_transform, color);\n\n#if !FEAT_PHASEVALUES\n"},
        {"transformed, with an argument", (MaterialKey(2) << 20) | FEAT_TRANSFORM | FEAT_COLORTABLE, {kFunction, {0}},
         "  color *= vertex_color;\n  vec3 custom_transform = transform.xyz;\n"
         "  color = data_function(vertex_uv_screen, vertex_uv, custom_transform, color, colortable[0]);\n\n"},
        {"skipped", MaterialKey(3) << 20, {kFunction, {0}}, nullptr},
        {"empty text", MaterialKey(4) << 20, {"", {}}, nullptr},
        {"key without index", 0, {kFunction, {}}, nullptr},
    };
    for (const auto& each : cases) {
        LogCapture log;
        SpriteMaterialSLM material(withMaterialType(each.key, MaterialTypeSLM), "SLM");
        ShaderText text;
        std::vector<UniformId> uniforms;
        // The "skipped" case puts a colour-table argument under a key without FEAT_COLORTABLE, so
        // the splice fails. generateFragment still succeeds, just without any custom function.
        ASSERT_TRUE(material.generateFragment(kOpenGL, &each.shader, 110, text, uniforms)) << each.name;
        const std::string fragment(text.view());
        // The call comes after the vertex colour is applied. Its transform is the identity unless
        // FEAT_TRANSFORM is set, in which case it is transform.xyz.
        if (each.call) {
            EXPECT_NE(fragment.find(each.call), std::string::npos) << each.name << "\n" << fragment;
            // The function comes before every declaration.
            EXPECT_LT(fragment.find("data_function("), fragment.find("var_in")) << each.name;
        } else {
            EXPECT_EQ(fragment.find("data_function"), std::string::npos) << each.name;
        }
    }
}

// The texts of a material as its build makes them.
struct Generated {
    // Starts at -1 so that a version never written stands out; generate sets 0 before
    // generateDefines fills it in.
    int version = -1;
    std::string defines, vertex, fragment;
    std::vector<UniformId> vertexUniforms, fragmentUniforms;
    std::vector<bgfx::Attrib::Enum> attributes;
};

Generated generate(SpriteMaterial& material, int kind, const SLMCustomShader* custom)
{
    Generated g;
    ShaderText defines, vertex, fragment;
    g.version = 0;
    // Defines come first because they set the version that the vertex and fragment generators
    // need.
    EXPECT_TRUE(material.generateDefines(kind, defines, g.version));
    EXPECT_TRUE(material.generateVertex(kind, g.version, vertex, g.vertexUniforms, g.attributes));
    EXPECT_TRUE(material.generateFragment(kind, custom, g.version, fragment, g.fragmentUniforms));
    g.defines = defines.view();
    g.vertex = vertex.view();
    g.fragment = fragment.view();
    return g;
}

// main's parameters well formed (Direct3D), and the uniforms declared in the
// order of the uniform list, as the compiler sees both texts.
void expectWellFormed(const Generated& g, int kind, const std::string& name)
{
    const std::pair<const std::string*, const std::vector<UniformId>*> stages[] = {
        {&g.vertex, &g.vertexUniforms}, {&g.fragment, &g.fragmentUniforms}};
    for (const auto& [text, uniforms] : stages) {
        // The defines are prepended so that the #if blocks resolve as the compiler resolves them.
        const std::vector<std::string> lines = preprocess(g.defines + *text);
        if (kind == kDirect3D) {
            const std::vector<std::string> parameters = mainParameters(lines);
            ASSERT_FALSE(parameters.empty()) << name;
            for (const std::string& parameter : parameters)
                ASSERT_TRUE(wellFormedParameter(parameter)) << name << ": \"" << parameter << "\"\n" << *text;
        }
        // Uniforms must appear in the text in the same order as the uniform list, for both stages.
        ASSERT_EQ(declaredUniforms(lines), names(*uniforms)) << name << "\n" << *text;
    }
}

TEST(MaterialText, EverySlmKeyAsTheCompilerReadsIt)
{
    const SLMCustomShader custom{kFunction, {0, 1}};
    for (const int kind : {kDirect3D, kOpenGL})
        for (const MaterialKey features : material_keys::reachableSlmFeatures())
            for (int slots = 0; slots <= 4; ++slots) {
                const MaterialKey key = material_keys::withOverlaySlots(features, slots) | (MaterialKey(9) << 20);
                SpriteMaterialSLM material(withMaterialType(key, MaterialTypeSLM), "SLM");
                // The custom shader is passed only for keys with a colour table, because its two
                // colour-table arguments fail without one.
                const Generated g = generate(material, kind, (key & FEAT_COLORTABLE) ? &custom : nullptr);
                EXPECT_EQ(g.version, 110);
                EXPECT_EQ(g.vertexUniforms, std::vector<UniformId>{UniformId::u_proj});
                // Only Direct3D reports attributes for these keys: 4 of them, against none for
                // OpenGL.
                EXPECT_EQ(g.attributes.size(), kind == kDirect3D ? 4u : 0u);
                expectWellFormed(g, kind, material.name + (kind == kDirect3D ? " Direct3D" : " OpenGL"));
                // Stops after the first fatal failure, so a broken generator does not repeat the
                // same failure for every key.
                if (HasFatalFailure())
                    return;
            }
}

TEST(MaterialText, SlmDefinesAndUniformsOfAKey)
{
    const MaterialKey key = withMaterialType(FEAT_DATATEXTURE | FEAT_ZERNIKE | FEAT_DEFERRED | FEAT_COLORTABLE |
                                                 (MaterialKey(0x0205) << 32),
                                             MaterialTypeSLM);
    SpriteMaterialSLM material(key, "SLM");
    const Generated g = generate(material, kOpenGL, nullptr);
    // Only the part before the VERSION line is compared, and the feature defines must appear in
    // this order.
    EXPECT_EQ(g.defines.substr(0, g.defines.find("#define VERSION")),
              "#define FEAT_DATATEXTURE 1\n#define FEAT_ZERNIKE 1\n#define FEAT_DEFERRED 1\n"
              "#define FEAT_COLORTABLE 1\n");
    // The datatex through slmsize uniforms are followed by the matrix, weight and transform arrays
    // and the two samplers of slots 0 and 1, matching the declaration test above.
    EXPECT_EQ(names(g.fragmentUniforms),
              (std::vector<std::string>{"datatex", "colortable", "clrmat", "cyclicShift", "zernike", "slmsize",
                                        "ofuncclrmat", "ofuncweights", "ofunctrans", "ofuncdata0", "ofuncdata1"}));
}

TEST(MaterialText, DeferredDefinesVersionsAndIndexDeclarations)
{
    const struct {
        MaterialKey key;
        int kind;
        const char* defines;
        int version;
        size_t attributes;
        std::vector<std::string> uniforms;
    } cases[] = {
        {0x0, kOpenGL, "", 110, 0, {"slm_index", "datatex", "slmdata"}},
        {0x1, kOpenGL, "#define FEAT_SINGLEDRAWCALL 1\n", 130, 0, {"datatex", "slmdata"}},
        {0x2, kOpenGL, "#define FEAT_ZERNIKE_RADIUS 1\n", 110, 0, {"slm_index", "datatex", "slmdata"}},
        {0x4, kOpenGL, "#define FEAT_WAVEFRONT_COLORED 1\n", 110, 0, {"slm_index", "datatex", "slmdata"}},
        {0x8, kOpenGL, "#define FEAT_WAVEFRONT_COLORED 1\n#define FEAT_WAVEFRONT_COLORED_FIVE 1\n", 110, 0,
         {"slm_index", "datatex", "slmdata"}},
        {0xC, kOpenGL, "#define FEAT_WAVEFRONT_COLORED 1\n", 110, 0, {"slm_index", "datatex", "slmdata"}},
        {0x0, kDirect3D, "", 0, 3, {"slm_index", "datatex", "slmdata"}},
        {0x1, kDirect3D, "#define FEAT_SINGLEDRAWCALL 1\n", 0, 4, {"datatex", "slmdata"}},
    };
    for (const auto& each : cases) {
        SpriteMaterialDeferred material(withMaterialType(each.key, MaterialTypeDeferred), "Deferred");
        const Generated g = generate(material, each.kind, nullptr);
        EXPECT_EQ(g.defines.substr(0, std::string(each.defines).size()), each.defines) << each.key;
        EXPECT_EQ(g.version, each.version) << each.key;
        EXPECT_EQ(g.attributes.size(), each.attributes) << each.key;
        EXPECT_EQ(names(g.fragmentUniforms), each.uniforms) << each.key;
        // Every canvas that can exist has its entry.
        EXPECT_NE(g.fragment.find(each.kind == kOpenGL ? "uniform vec4 slmdata[17];" : "uniform float4 slmdata[17]"),
                  std::string::npos);
        if (each.key & FEAT_SINGLEDRAWCALL) {
            // The index is an integer pair in both stages, so that .x exists.
            const bool gl = each.kind == kOpenGL;
            // The vertex output is looked for after preprocessing, so a declaration that an #if
            // removes would not count.
            const std::vector<std::string> vertex = preprocess(g.defines + g.vertex);
            const std::string out = gl ? "flat out int2 slm_index;" : "  flat out int2 slm_index :TEXCOORD2,";
            EXPECT_NE(std::find(vertex.begin(), vertex.end(), out), vertex.end()) << g.vertex;
            const std::string in = gl ? "flat in int2 slm_index;" : "flat int2 slm_index :TEXCOORD2";
            EXPECT_NE(g.fragment.find(in), std::string::npos);
        }
    }
    // The slmdata array length must stay equal to CanvasLimit, or canvases beyond the array would
    // have no entry.
    EXPECT_EQ(uniformDecl(UniformId::slmdata).info.num, SpriteMaterialDeferred::CanvasLimit);
}

TEST(MaterialText, EveryDeferredKeyAsTheCompilerReadsIt)
{
    for (const int kind : {kDirect3D, kOpenGL})
        for (const MaterialKey features : material_keys::deferredFeatures())
            for (int slots = 0; slots <= 4; ++slots) {
                const MaterialKey key = material_keys::withOverlaySlots(features, slots);
                SpriteMaterialDeferred material(withMaterialType(key, MaterialTypeDeferred), "Deferred");
                expectWellFormed(generate(material, kind, nullptr), kind, materialKeyText(key));
                if (HasFatalFailure())
                    return;
            }
}

TEST(MaterialText, NoShadersForOtherRenderers)
{
    for (const int kind : {int(SLMRenderer3D::Vulkan), int(SLMRenderer3D::Metal)}) {
        LogCapture log;
        SpriteMaterialSLM slm(0x10000001, "SLM");
        SpriteMaterialDeferred deferred(0x20000000, "Deferred");
        // Only Direct3D and OpenGL have generators: Vulkan and Metal stop at the vertex stage, and
        // generateFragment refuses them.
        EXPECT_EQ(slm.build(kind, nullptr), Material::VertexNotGenerated);
        EXPECT_EQ(deferred.build(kind, nullptr), Material::VertexNotGenerated);
        ShaderText text;
        std::vector<UniformId> uniforms;
        EXPECT_FALSE(slm.generateFragment(kind, nullptr, 110, text, uniforms));
        EXPECT_FALSE(deferred.generateFragment(kind, nullptr, 110, text, uniforms));
    }
}

TEST(MaterialFactory, MakesTheMaterialOfEachType)
{
    const std::unique_ptr<Material> slm = makeSpriteMaterial(MaterialTypeSLM, 0x10000001, "SLM 0x0000000010000001");
    EXPECT_NE(dynamic_cast<SpriteMaterialSLM*>(slm.get()), nullptr);
    EXPECT_EQ(slm->name, "SLM 0x0000000010000001");
    EXPECT_EQ(slm->key, 0x10000001u);
    EXPECT_NE(dynamic_cast<SpriteMaterialDeferred*>(makeSpriteMaterial(MaterialTypeDeferred, 0x20000000, "D").get()),
              nullptr);
    // Type 3 has no material, so the factory returns null.
    EXPECT_EQ(makeSpriteMaterial(3, 0x30000000, "other"), nullptr);
}

class DeferredDrawTest : public ::testing::Test {
protected:
    SLMCanvas& add(int32_t id, const SpriteRect& rect, float radius, float gamma)
    {
        // The canvas id doubles as its view id. Its Zernike values are the radius followed by 0,
        // and gamma goes on the render state.
        auto canvas = std::make_unique<SLMCanvas>(id, bgfx::ViewId(id), rect);
        const float values[2] = {radius, 0};
        canvas->setZernikeValues(values, 2);
        static_cast<SpriteSLMCanvas::RenderStateCanvas&>(*canvas->renderState).gamma = gamma;
        return *map.emplace(id, std::move(canvas)).first->second;
    }

    SLMCanvasMap::Map map;
    // The window is 2880 by 1152 on view 17, wide enough for the two canvases that
    // CanvasDataAndQuadsInBothForms places side by side.
    SpriteSLMDeferred sprite{17, "SLM Window", {0, 0, 2880, 1152}};
};

TEST_F(DeferredDrawTest, QuadsOfACanvas)
{
    SpriteMaterialDeferred material(0x20000000, "Deferred");
    // The arguments are x, y, w and h in pixels, then the total width and height, then the canvas
    // index. For the first quad, u runs 100 / 1000 to 300 / 1000, that is 0.1 to 0.3, and v runs
    // 50 / 500 to 150 / 500, also 0.1 to 0.3.
    addDeferredQuad(material, 100, 50, 200, 100, 1000, 500, 3);
    addDeferredQuad(material, 0, 0, 10, 10, 1000, 500, 4);
    const struct {
        float x, y, u, v, screenX, screenY;
    } expected[] = {{100, 50, 0.1f, 0.1f, -1, -1}, {100, 150, 0.1f, 0.3f, -1, 1},
                    {300, 50, 0.3f, 0.1f, 1, -1},  {300, 150, 0.3f, 0.3f, 1, 1}};
    ASSERT_EQ(material.vertices.size(), 8u);
    for (size_t i = 0; i < 4; ++i) {
        const DeferredVertexDeclaration& vertex = material.vertices[i];
        EXPECT_EQ((std::vector<float>{vertex.x, vertex.y, vertex.screenX, vertex.screenY}),
                  (std::vector<float>{expected[i].x, expected[i].y, expected[i].screenX, expected[i].screenY}));
        EXPECT_FLOAT_EQ(vertex.u, expected[i].u);
        EXPECT_FLOAT_EQ(vertex.v, expected[i].v);
        EXPECT_EQ(vertex.index[0], 3);
        EXPECT_EQ(vertex.index[1], 0);
    }
    EXPECT_EQ(material.vertices[4].index[0], 4);
    // Each quad is two triangles, (0,1,3) and (0,3,2). The second quad's indices are offset by its
    // first vertex, 4.
    EXPECT_EQ(material.indices, (std::vector<uint32_t>{0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6}));
}

TEST_F(DeferredDrawTest, CanvasDataAndQuadsInBothForms)
{
    add(0, {0, 0, 1920, 1152}, 480, 1.0f);
    add(1, {1920, 0, 960, 1152}, 240, 2.2f);
    sprite.texture = bgfx::TextureHandle{5};
    for (const MaterialKey single : {MaterialKey(0), FEAT_SINGLEDRAWCALL}) {
        SpriteMaterialDeferred material(withMaterialType(single, MaterialTypeDeferred), "Deferred");
        material.canvases = &map;
        EXPECT_TRUE(material.draw({17, 0}, sprite, nullptr));
        // One entry per canvas: width, height, 0.5 and gamma. Both radii are a quarter of their
        // canvas's width (480 of 1920 and 240 of 960), and both give 0.5.
        EXPECT_EQ(material.slmData, (std::vector<std::array<float, 4>>{{1920, 1152, 0.5f, 1.0f}, {960, 1152, 0.5f, 2.2f}}));
        // One draw holds both quads; one draw per canvas leaves the last canvas's.
        ASSERT_EQ(material.vertices.size(), single ? 8u : 4u);
        EXPECT_EQ(material.vertices.back().index[0], 1);
        EXPECT_EQ(material.vertices.back().x, 2880.0f);
        // The first vertex tells the forms apart: x is 0 when both quads are kept, and 1920 when
        // only the second canvas's quad is left.
        EXPECT_EQ(material.vertices.front().x, single ? 0.0f : 1920.0f);
    }
}

TEST_F(DeferredDrawTest, EveryCanvasThatCanExistHasItsEntry)
{
    // The ids are 0, 7, 14 and so on, not contiguous, while gamma grows as 1 + position.
    for (int32_t id = 0; id < SpriteMaterialDeferred::CanvasLimit; ++id)
        add(id * 7, {id * 10, 0, 10, 10}, 5, 1.0f + float(id));
    sprite.texture = bgfx::TextureHandle{5};
    SpriteMaterialDeferred material(withMaterialType(FEAT_SINGLEDRAWCALL, MaterialTypeDeferred), "Deferred");
    material.canvases = &map;
    EXPECT_TRUE(material.draw({17, 0}, sprite, nullptr));
    ASSERT_EQ(material.slmData.size(), 17u);
    // The last canvas's gamma is 1 + 16 = 17.
    EXPECT_EQ(material.slmData.back()[3], 17.0f);
    ASSERT_EQ(material.vertices.size(), 17u * 4);
    // The vertex index is the canvas's position in the draw, 16, not its id of 112.
    EXPECT_EQ(material.vertices.back().index[0], 16);
}

TEST_F(DeferredDrawTest, NothingWithoutCanvasesOrTexture)
{
    add(0, {0, 0, 10, 10}, 5, 1);
    SpriteMaterialDeferred material(0x20000000, "Deferred");
    EXPECT_FALSE(material.draw({17, 0}, sprite, nullptr)); // no canvases
    material.canvases = &map;
    EXPECT_FALSE(material.draw({17, 0}, sprite, nullptr)); // no texture
    sprite.texture = bgfx::TextureHandle{5};
    EXPECT_TRUE(material.draw({17, 0}, sprite, nullptr));
    const SLMCanvasMap::Map none;
    material.canvases = &none;
    // An empty map still draws successfully, with nothing per canvas, so slmData stays empty.
    EXPECT_TRUE(material.draw({17, 0}, sprite, nullptr)); // the view is only cleared
    EXPECT_TRUE(material.slmData.empty());
}

TEST(SlmMaterialDraw, OnlyCanvasesAreDrawn)
{
    SpriteMaterialSLM material(0x10000000, "SLM");
    SpriteSLMDeferred notACanvas(17, "SLM Window", {0, 0, 10, 10});
    // The SLM material draws only canvases: any other sprite is refused.
    EXPECT_FALSE(material.draw({17, 0}, notACanvas, nullptr));
    SLMCanvas canvas(0, 0, {0, 0, 10, 10});
    // A canvas without a data handle still returns true, but adds no quad.
    EXPECT_TRUE(material.draw({0, 0}, canvas, nullptr)); // no handle: cleared only
    EXPECT_TRUE(material.vertices.empty());
}

} // namespace
