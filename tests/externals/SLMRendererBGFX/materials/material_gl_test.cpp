// Run-time shaders and material builds on Mesa: compile results and logs,
// the build's result codes with their log lines, the preambles compiling in
// both GLSL versions, a drawn layout, and uniforms across two renderers.

#include "externals/bgfx_gl/gl_test_support.h"
#include "externals/SLMRendererBGFX/log_capture.h"

#include "materials/backend_preamble.h"
#include "materials/material_map.h"
#include "materials/shader_compiler.h"
#include "materials/slm_quad_layout.h"
#include "materials/uniform_table.h"

#include <epoxy/gl.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class MaterialGlTest : public GlTest {
protected:
    // The shared uniform handles are destroyed before the base tear-down. This is the same order
    // UniformsAreCreatedAgainForASecondRenderer uses before bgfx::shutdown.
    void TearDown() override
    {
        destroyUniforms();
        GlTest::TearDown();
    }
};

// Stage is 'V' or 'F'. The size counts the terminating null, hence the + 1. The request holds
// pointers into source and infos, which both live until compileShader returns. On failure it
// returns an invalid handle and the reason is left in error.
bgfx::ShaderHandle compile(char stage, const std::string& source, int version, std::string& error,
                           const std::vector<UniformId>& uniforms = {})
{
    const UniformInfoList infos = collectUniformInfo(uniforms);
    ShaderCompileRequest request;
    request.stage = stage;
    request.source = source.c_str();
    request.sourceSize = uint32_t(source.size() + 1);
    request.uniforms = infos.infos.data();
    request.uniformCount = uint16_t(infos.infos.size());
    request.version = version;
    return compileShader(request, error);
}

TEST_F(MaterialGlTest, CompileResultsAndMesasLog)
{
    // Version 99 is the case named as having no version line. The warning-only case must still
    // count as valid with an empty error, so a warning never fills the error text.
    const struct {
        const char* name;
        char stage;
        int version;
        std::string source;
        std::vector<UniformId> uniforms;
        bool valid;
    } cases[] = {
        {"fragment", 'F', 110, "void main() { gl_FragColor = vec4(1.0); }", {}, true},
        {"no version line", 'V', 99, "void main() { gl_Position = vec4(0.0); }", {}, true},
        {"version 130", 'F', 130, "out vec4 color;\nvoid main() { color = vec4(1.0); }", {}, true},
        {"with a uniform table", 'F', 110,
         "uniform sampler2D datatex;\nuniform mat4 clrmat;\nuniform vec4 colortable[256];\n"
         "void main() { gl_FragColor = texture2D(datatex, vec2(0.0)) * clrmat + colortable[255]; }",
         {UniformId::datatex, UniformId::clrmat, UniformId::colortable},
         true},
        {"warning only", 'F', 130,
         "#extension GL_ARB_no_such_extension : warn\nout vec4 color;\nvoid main() { color = vec4(1.0); }", {}, true},
        {"syntax error", 'F', 110, "void main() { gl_FragColor = vec4(1.0) }", {}, false},
        {"undeclared name", 'V', 110, "void main() { gl_Position = position; }", {}, false},
    };
    for (const auto& each : cases) {
        std::string error;
        const bgfx::ShaderHandle shader = compile(each.stage, each.source, each.version, error, each.uniforms);
        EXPECT_EQ(bgfx::isValid(shader), each.valid) << each.name;
        // A valid shader is destroyed straight away so none outlive the case.
        if (each.valid) {
            EXPECT_EQ(error, "") << each.name;
            bgfx::destroy(shader);
        } else {
            // Mesa's message for a rejected shader contains the word error.
            EXPECT_NE(error.find("error"), std::string::npos) << each.name << ": " << error;
        }
    }
}

// var_out and proj are not GLSL built-ins; the backend preamble appended in generateDefines must
// supply them.
const char* const kVertexText = R"(attribute vec2 a_position;
attribute vec4 a_color0;
attribute vec2 a_texcoord0;
attribute vec2 a_texcoord1;
var_out vec4 vertex_color;
var_out vec2 vertex_uv;
var_out vec2 vertex_uv_screen;
uniform mat4 u_proj;
void main()
{
  gl_Position = proj(u_proj, a_position);
  vertex_color = a_color0;
  vertex_uv = a_texcoord0;
  vertex_uv_screen = a_texcoord1;
}
)";

// Shows the texture coordinate in red and green and the screen x in blue,
// and uses every helper of the preamble (contributing nothing).
const char* const kFragmentText = R"(var_in vec4 vertex_color;
var_in vec2 vertex_uv;
var_in vec2 vertex_uv_screen;
#if VERSION > 120
out vec4 out_color;
#else
#define out_color gl_FragColor
#endif
uniform sampler2D datatex;
uniform mat4 clrmat;
void main()
{
  vec4 helpers = pow1(mod_glsl(sample_data(datatex, vertex_uv), 1.0), 1.0);
  helpers = lerp(helpers, mul(helpers, clrmat), 0.5) + vec4(int2(1, 2).xyxy);
  out_color = vec4(vertex_uv, vertex_uv_screen.x * 0.5 + 0.5, 1.0) * vertex_color + helpers * 0.0;
}
)";

// Each flag is what the matching generate step returns, so setting one to false makes that step
// fail. The texts can be edited to make compiling or linking fail.
struct Script {
    int version = 110;
    bool defines = true, vertex = true, fragment = true, attributes = true;
    std::string vertexText = kVertexText;
    std::string fragmentText = kFragmentText;
};

// A material of the test's own on the layout's vertices.
class ScriptedMaterial : public SLMQuadMaterial {
public:
    explicit ScriptedMaterial(Script script = {}, MaterialKey key = 0x10000001, std::string name = "SLM test")
        : SLMQuadMaterial(key, std::move(name)), script(std::move(script))
    {
    }

    // Counts calls so a test can tell whether the build ran again. It then sets the version from
    // the script and appends the preamble after the test's own define.
    bool generateDefines(int kind, ShaderText& text, int& version) override
    {
        ++generated;
        version = script.version;
        text.append("#define FEAT_TEST 1\n");
        appendBackendPreamble(kind, version, text);
        return script.defines;
    }
    // Direct3D kinds also need an attribute list. Without one the build fails at the vertex step
    // with "No DXBC data.", as the kind-0 case expects.
    bool generateVertex(int kind, int, ShaderText& text, std::vector<UniformId>& uniforms,
                        std::vector<bgfx::Attrib::Enum>& attributes) override
    {
        uniforms.push_back(UniformId::u_proj);
        if (isDirect3DKind(kind) && script.attributes)
            attributes = {bgfx::Attrib::Position, bgfx::Attrib::Color0, bgfx::Attrib::TexCoord0,
                          bgfx::Attrib::TexCoord1};
        text.append(script.vertexText.c_str());
        return script.vertex;
    }
    // These two uniforms match the ones declared in kFragmentText.
    bool generateFragment(int, const SLMCustomShader*, int, ShaderText& text, std::vector<UniformId>& uniforms) override
    {
        uniforms = {UniformId::datatex, UniformId::clrmat};
        text.append(script.fragmentText.c_str());
        return script.fragment;
    }
    bool draw(const MaterialRenderState&, SpriteSLMBase&, SLMDataBGFX*) override { return true; }

    Script script;
    int generated = 0;
};

// Takes a plain function pointer, so only lambdas without captures can be passed.
Script with(void (*change)(Script&))
{
    Script script;
    change(script);
    return script;
}

TEST_F(MaterialGlTest, BuildResultsAndTheirLogLines)
{
    // Both the log line and the key's type bits use the material's name and script version.
    const std::string failed = "[ERR] Failed to build material SLM test - version: 110";
    // Result codes by step: 1 no renderer kind, 2 defines, 3 vertex text, 4 fragment text, 5
    // vertex compile, 6 fragment compile, 7 link. Only 5 to 7 carry a compiler or linker message
    // in errorText. The link case reads a varying that no vertex stage writes.
    const struct {
        const char* name;
        int kind;
        Script script;
        bool debug;
        int result;
        std::vector<std::string> lines; // logged; of a compiler's message only its start
    } cases[] = {
        {"built", 2, {}, true, 0, {}},
        {"built for OpenGL ES", 3, {}, true, 0, {}},
        {"built in version 130", 2, with([](Script& s) { s.version = 130; }), true, 0, {}},
        {"no renderer kind", -1, {}, true, 1, {}},
        {"defines", 2, with([](Script& s) { s.defines = false; }), true, 2, {failed, "[ERR] Generate Defines: "}},
        {"vertex text", 2, with([](Script& s) { s.vertex = false; }), true, 3, {failed, "[ERR] Generate Vertex: "}},
        {"Direct3D without attributes", 0, with([](Script& s) { s.attributes = false; }), true, 3,
         {failed, "[ERR] Generate Vertex: No DXBC data."}},
        {"fragment text", 2, with([](Script& s) { s.fragment = false; }), true, 4,
         {failed, "[ERR] Generate Fragment: "}},
        {"vertex compile", 2, with([](Script& s) { s.vertexText += "}"; }), true, 5, {failed, "[ERR] Vertex: 0:"}},
        {"fragment compile", 2, with([](Script& s) { s.fragmentText += "}"; }), true, 6,
         {failed, "[ERR] Fragment: 0:"}},
        {"link", 2, with([](Script& s) { s.fragmentText = "varying vec4 unwritten;\nvoid main() { gl_FragColor = unwritten; }"; }),
         true, 7, {failed, "[ERR] Linker: "}},
        {"without debug logging", 2, with([](Script& s) { s.fragmentText += "}"; }), false, 6, {failed}},
    };
    for (const auto& each : cases) {
        LogCapture log;
        // Turned off right after the build, before any ASSERT can leave the case, so the global
        // flag never leaks into the next case.
        debug_logging = each.debug;
        ScriptedMaterial material(each.script);
        EXPECT_EQ(material.build(each.kind, nullptr), each.result) << each.name;
        debug_logging = false;
        EXPECT_EQ(bgfx::isValid(material.program), each.result == 0) << each.name;
        EXPECT_EQ(material.errorText.empty(), each.result < 5) << each.name << ": " << material.errorText;

        const std::vector<std::string> lines = log.lines();
        // Without debug logging only the "Failed to build" line is logged, however far the build
        // got.
        if (each.result < 5 || !each.debug) {
            EXPECT_EQ(lines, each.lines) << each.name;
        } else {
            // The compiler's or linker's log follows the stage's name.
            ASSERT_GE(lines.size(), 2u) << each.name;
            EXPECT_EQ(lines[0], each.lines[0]) << each.name;
            EXPECT_EQ(lines[1].substr(0, each.lines[1].size()), each.lines[1]) << each.name;
            EXPECT_NE(lines[1].find("error"), std::string::npos) << each.name << ": " << lines[1];
        }
    }
}

TEST_F(MaterialGlTest, EachBuildStartsWithoutTheLastMessage)
{
    LogCapture log;
    debug_logging = true;
    ScriptedMaterial material(with([](Script& s) { s.fragmentText += "}"; }));
    EXPECT_EQ(material.build(2, nullptr), 6);
    EXPECT_NE(material.errorText, "");
    // The second build fails earlier, at fragment generation. errorText must then be empty rather
    // than still holding the compiler's message from the first build.
    material.script.fragment = false;
    EXPECT_EQ(material.build(2, nullptr), 4);
    debug_logging = false;
    EXPECT_EQ(material.errorText, "");
    EXPECT_EQ(log.count("[ERR] Generate Fragment: "), 1u);
}

TEST_F(MaterialGlTest, AFailedMaterialIsNeverRebuiltAndKeepsMesasMessage)
{
    LogCapture log;
    ScriptedMaterial* made = nullptr;
    // The factory makes materials whose fragment never compiles, and records the last one made.
    MaterialMap map{[&](uint32_t, MaterialKey key, std::string name) {
        auto material = std::make_unique<ScriptedMaterial>(with([](Script& s) { s.fragmentText += "}"; }), key,
                                                           std::move(name));
        made = material.get();
        return material;
    }};
    EXPECT_EQ(map.lookup(2, nullptr, MaterialTypeSLM, 0x7), nullptr);
    EXPECT_EQ(map.lookup(2, nullptr, MaterialTypeSLM, 0x7), nullptr);
    ASSERT_NE(made, nullptr);
    // One generateDefines call across both lookups: the failed material was built once and the
    // second lookup did not build it again.
    EXPECT_EQ(made->generated, 1);
    // The name comes from the key with its type bits set, so lookup key 0x7 is logged as
    // 0x10000007.
    EXPECT_EQ(log.count("[ERR] Failed to build material SLM 0x0000000010000007 - version: 110"), 1u);
    MaterialMap::BuildState state;
    ASSERT_TRUE(map.buildState(0x10000007, state));
    EXPECT_EQ(state.result, 6);
    EXPECT_NE(state.errorText.find("error"), std::string::npos);
}

// The OpenGL programs alive in the layer's context, found by name; the
// layer frees destroyed objects at the end of a frame.
int liveGlPrograms()
{
    // The frame comes first so objects destroyed earlier are really freed. Only program names 1 to
    // 4095 are probed.
    bgfx::frame();
    int count = 0;
    for (GLuint name = 1; name < 4096; ++name)
        count += glIsProgram(name) == GL_TRUE;
    return count;
}

TEST_F(MaterialGlTest, AMaterialHoldsOneProgramAndFreesItWithItself)
{
    const int before = liveGlPrograms();
    {
        ScriptedMaterial material;
        ASSERT_EQ(material.build(2, nullptr), 0);
        EXPECT_EQ(liveGlPrograms(), before + 1);
        ASSERT_EQ(material.build(2, nullptr), 0);
        // Still one more than before, so the program being replaced was freed.
        EXPECT_EQ(liveGlPrograms(), before + 1) << "a rebuild keeps the program it replaces";
        material.script.fragmentText += "}";
        EXPECT_EQ(material.build(2, nullptr), 6);
        EXPECT_FALSE(bgfx::isValid(material.program));
        // A failed rebuild leaves no program at all: the handle is invalid and the count is back
        // to where it started.
        EXPECT_EQ(liveGlPrograms(), before) << "a failed rebuild keeps the last program";
        material.script.fragmentText = kFragmentText;
        ASSERT_EQ(material.build(2, nullptr), 0);
    }
    EXPECT_EQ(liveGlPrograms(), before) << "a deleted material keeps its program";
}

TEST_F(MaterialGlTest, TheRunningRendererPutsTheBottomLeftLineFirst)
{
    ShaderText text;
    appendBackendPreamble(2, 110, text);
    // 23 is the length of "#define BOTTOM_LEFT 1" plus two newlines.
    EXPECT_EQ(text.view().substr(0, 23), "#define BOTTOM_LEFT 1\n\n");
}

TEST_F(MaterialGlTest, ALaidOutImageIsDrawnWithItsCoordinatesAndBlackBars)
{
    ScriptedMaterial material;
    ASSERT_EQ(material.build(2, nullptr), 0);
    // The clear colour is not black, so black outside the image shows the bars were drawn rather
    // than left over from the clear.
    bgfx::setViewClear(0, BGFX_CLEAR_COLOR, 0xFF0000FF);
    setPixelProjection(0, kWidth, kHeight);
    bgfx::touch(0);
    const QuadRect image{16, 12, 32, 24};
    ASSERT_TRUE(layoutSLMQuads(material, {0, BGFX_STATE_WRITE_RGB | BGFX_STATE_WRITE_A}, {kWidth, kHeight},
                               {32, 24}, {32, 24}, 0, 1, false, false, {}, true));
    bgfx::frame();

    const std::vector<Rgb> pixels = grabWindow();
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb pixel = pixels[size_t(y * kWidth + x)];
            const bool inside = x >= image.x && x < image.x + image.width && y >= image.y && y < image.y + image.height;
            if (!inside) {
                ASSERT_EQ(pixel, Rgb{}) << x << ", " << y;
                continue;
            }
            // Pixel centres are sampled. Expected red at x = 16 is (16.5 - 16) / 32 = 0.015625,
            // about 4 of 255, within the tolerance of 2. Blue is the screen x over the whole
            // window.
            const float expected[3] = {(x + 0.5f - image.x) / image.width, (y + 0.5f - image.y) / image.height,
                                       (x + 0.5f) / kWidth};
            const uint8_t channels[3] = {pixel.r, pixel.g, pixel.b};
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(channels[c], expected[c] * 255.0f, 2.0f) << x << ", " << y << " channel " << c;
        }
}

TEST_F(MaterialGlTest, UniformsAreCreatedAgainForASecondRenderer)
{
    const bgfx::UniformHandle first = uniformHandle(UniformId::colortable);
    ASSERT_TRUE(bgfx::isValid(first));
    // A second call for the same id gives back the same handle rather than a new one.
    EXPECT_EQ(uniformHandle(UniformId::colortable).idx, first.idx);
    destroyUniforms();
    bgfx::shutdown();

    bgfx::Init init;
    init.platformData.ndt = display;
    init.platformData.nwh = reinterpret_cast<void*>(window);
    init.resolution.width = kWidth;
    init.resolution.height = kHeight;
    ASSERT_TRUE(bgfx::init(init));
    // The probe takes a slot in the new renderer before colortable is asked for again.
    const bgfx::UniformHandle probe = bgfx::createUniform("probe", bgfx::UniformType::Vec4);
    const bgfx::UniformHandle again = uniformHandle(UniformId::colortable);
    ASSERT_TRUE(bgfx::isValid(again));
    // bgfx hands back the existing handle for a uniform name it already has. Matching indices
    // therefore show that uniformHandle created colortable in this renderer. The destroy then
    // drops the extra reference.
    const bgfx::UniformHandle existing = bgfx::createUniform("colortable", bgfx::UniformType::Vec4, 256);
    EXPECT_EQ(existing.idx, again.idx); // it exists in the new renderer
    bgfx::destroy(existing);
    bgfx::destroy(probe);
}

} // namespace
