// Shader and program creation: compiler and linker logs as error texts,
// warnings that are no errors, shared equal binaries.

#include "gl_test_support.h"

#include <epoxy/gl.h>

namespace {

using ShaderTest = GlTest;

// Asking GLSL to enable an extension the implementation does not support yields a warning rather
// than an error, so this source compiles but leaves an info log.
const char* kWarningFragmentShader = R"(#version 110
#extension GL_PIXOLUNE_not_an_extension : enable
void main()
{
    gl_FragColor = vec4(1.0);
}
)";

TEST_F(ShaderTest, CompileErrorComesBackAsText)
{
    std::string error;
    // The body uses a name that was never declared. The check below expects that name inside the
    // returned text, so the compiler's own log must reach the caller.
    const bgfx::ShaderHandle shader = makeShader('F', "#version 130\nvoid main() { undeclared = 1.0; }\n", &error);
    EXPECT_FALSE(bgfx::isValid(shader));
    EXPECT_NE(error.find("undeclared"), std::string::npos) << error;
}

TEST_F(ShaderTest, WarningsOfASuccessfulCompileAreNoError)
{
    // The compiler does warn about this source ...
    const GLuint probe = glCreateShader(GL_FRAGMENT_SHADER);
    // The probe goes straight to GL, past the layer, to prove that this driver really writes a log
    // for the source. It is deleted before the assertion, so a failing assertion leaks nothing.
    glShaderSource(probe, 1, &kWarningFragmentShader, nullptr);
    glCompileShader(probe);
    GLint logLength = 0;
    glGetShaderiv(probe, GL_INFO_LOG_LENGTH, &logLength);
    glDeleteShader(probe);
    // GL counts the terminating null in the log length, so 0 or 1 means an empty log and only a
    // value above 1 shows a real warning.
    ASSERT_GT(logLength, 1);
    // ... and the shader is made without an error text.
    std::string error;
    const bgfx::ShaderHandle shader = makeShader('F', kWarningFragmentShader, &error);
    EXPECT_TRUE(bgfx::isValid(shader));
    EXPECT_EQ(error, "");
    bgfx::destroy(shader);
}

TEST_F(ShaderTest, LinkErrorComesBackAsText)
{
    std::string error;
    const bgfx::ShaderHandle vsh = makeShader('V', kQuadVertexShader, &error);
    const bgfx::ShaderHandle fsh =
        makeShader('F', "#version 130\nin vec3 uv;\nout vec4 c;\nvoid main() { c = vec4(uv, 1.0); }\n", &error);
    // Both calls write into the same error string. Empty here means the stages compiled, so the
    // failure below comes from linking.
    ASSERT_EQ(error, "");
    // With true the program would take the shaders. The check after this shows that a failed link
    // leaves them with the caller, who can link them again.
    const bgfx::ProgramHandle program = bgfx::createProgram(vsh, fsh, true, &error);
    EXPECT_FALSE(bgfx::isValid(program));
    EXPECT_NE(error, "");
    // The shaders stayed with the caller.
    EXPECT_TRUE(bgfx::isValid(bgfx::createProgram(vsh, makeShader('F', kColorFragmentShader), true)));
}

TEST_F(ShaderTest, RefusedInputsSayWhy)
{
    const std::vector<uint8_t> compute = shaderBinary('C', "#version 430\nvoid main() {}\n");
    // Only the first 20 bytes are kept, so parsing runs out of data. The compute binary must be at
    // least that long.
    const std::vector<uint8_t> truncated(compute.begin(), compute.begin() + 20);
    struct Case {
        const char* what;
        std::vector<uint8_t> binary;
    } cases[] = {{"compute stage", compute}, {"cut short", truncated}, {"no binary", {'x', 'y'}}};
    for (const Case& each : cases) {
        std::string error;
        EXPECT_FALSE(bgfx::isValid(bgfx::createShader(
            bgfx::copy(each.binary.data(), uint32_t(each.binary.size())), &error)))
            << each.what;
        EXPECT_NE(error, "") << each.what;
    }
    std::string error;
    const bgfx::ShaderHandle vertex = makeShader('V', kQuadVertexShader);
    // One vertex shader given for both stages is refused; with false, the handle stays the
    // caller's.
    EXPECT_FALSE(bgfx::isValid(bgfx::createProgram(vertex, vertex, false, &error)));
    EXPECT_NE(error, "");
}

// An equal binary gives the same shader, which lives until each creation
// has been matched by a destruction.
TEST_F(ShaderTest, EqualBinariesShareOneShader)
{
    const bgfx::ShaderHandle first = makeShader('F', kColorFragmentShader);
    const bgfx::ShaderHandle second = makeShader('F', kColorFragmentShader);
    ASSERT_TRUE(bgfx::isValid(first));
    // Equal bytes give the same index, so the layer matches shaders by their content.
    EXPECT_EQ(first.idx, second.idx);
    const bgfx::ShaderHandle vertex = makeShader('V', kQuadVertexShader);
    bgfx::destroy(first);
    // The frame lets the destroy take effect. The second creation still counts, so the shader
    // lives on for the program below.
    bgfx::frame();
    std::string error;
    const bgfx::ProgramHandle program = bgfx::createProgram(vertex, second, false, &error);
    EXPECT_TRUE(bgfx::isValid(program)) << error;
    bgfx::destroy(second);
    bgfx::frame();
    // After the last destroy and a frame, the index no longer names a shader, so linking fails.
    EXPECT_FALSE(bgfx::isValid(bgfx::createProgram(vertex, second, false, &error)));
}

} // namespace
