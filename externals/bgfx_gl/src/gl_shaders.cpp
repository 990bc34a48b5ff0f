/*
 * Builds GL shader objects, linked programs and named uniforms, each kept in a handle pool with a
 * reference count or an ownership flag. createShader compiles a parsed binary once and gives
 * byte-identical binaries the same handle; createProgram links one vertex and one fragment shader,
 * then introspect fills the program's uniform and attribute tables from the driver. destroyProgram
 * releases the shaders only when the program owns them, and releaseShader and releaseUniform free
 * an object when its last reference goes. Shader and program failures return an invalid handle
 * and, when the caller passes a string, put the reason in it.
 */
#include "gl_renderer.h"
#include "memory_block.h"
#include "shader_binary.h"

#include <algorithm>
#include <cstring>

namespace bgfx::detail {

namespace {

constexpr ShaderHandle kNoShader = BGFX_INVALID_HANDLE;
constexpr ProgramHandle kNoProgram = BGFX_INVALID_HANDLE;

// A null errorText is allowed; those callers see only the invalid handle.
void setError(std::string* errorText, std::string text)
{
    if (errorText)
        *errorText = std::move(text);
}

// Whether compiling or linking `id` succeeded; when it failed, the
// compiler's or linker's log becomes the error text. Warnings of a success
// are no error.
template <typename GetInt, typename GetLog>
bool succeeded(GLuint id, GLenum status, GetInt getInt, GetLog getLog, std::string* errorText)
{
    // Starts as GL_FALSE, so a query that writes nothing counts as a failure.
    GLint result = GL_FALSE;
    getInt(id, status, &result);
    if (result == GL_TRUE)
        return true;
    GLint length = 0;
    getInt(id, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the log's terminating null. A zero or negative length gives an
    // empty text, and the loop below trims trailing nulls so the message ends at its last
    // character.
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        getLog(id, length, nullptr, text.data());
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    setError(errorText, std::move(text));
    return false;
}

bool isIntegerType(GLenum type)
{
    switch (type) {
    case GL_INT:
    case GL_INT_VEC2:
    case GL_INT_VEC3:
    case GL_INT_VEC4:
    case GL_UNSIGNED_INT:
    case GL_UNSIGNED_INT_VEC2:
    case GL_UNSIGNED_INT_VEC3:
    case GL_UNSIGNED_INT_VEC4:
        return true;
    default:
        return false;
    }
}

// Maps a vertex input name to the Attrib slot at its position in the table. Names not in the table
// return false and leave attrib unchanged.
bool attribFromName(const std::string& name, Attrib::Enum& attrib)
{
    static const char* const kNames[Attrib::Count] = {"a_position", "a_color0", "a_texcoord0", "a_texcoord1",
                                                      "a_texcoord2"};
    for (int i = 0; i < Attrib::Count; ++i)
        if (name == kNames[i]) {
            attrib = Attrib::Enum(i);
            return true;
        }
    return false;
}

// The program's active uniforms by name ("colortable", not "colortable[0]")
// and the a_* inputs with their locations.
void introspect(GlProgram& program)
{
    GLint count = 0, longest = 0;
    glGetProgramiv(program.id, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program.id, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // One byte more than the longest name leaves room for the null the driver writes.
    std::string name(static_cast<size_t>(longest) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program.id, GLuint(i), longest + 1, &length, &size, &type, name.data());
        // The written length excludes the null, so key holds just the name.
        std::string key(name.data(), static_cast<size_t>(length));
        // The location is looked up with the full name, before any "[0]" is cut, so array uniforms
        // resolve under the name the driver reported.
        const GLint location = glGetUniformLocation(program.id, key.c_str());
        // An array reported as colortable[0] is stored as colortable, with element 0's location.
        if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0)
            key.resize(key.size() - 3);
        // Negative locations, which the driver gives for built-in gl_ names and block members, are
        // left out of the table.
        if (location >= 0)
            program.uniforms[key] = {location, type, size};
    }
    // projLocation stays -1 unless u_proj exists and is a 4x4 float matrix, so a u_proj of any
    // other type is never written as the projection.
    auto proj = program.uniforms.find("u_proj");
    program.projLocation = proj != program.uniforms.end() && proj->second.type == GL_FLOAT_MAT4
                               ? proj->second.location
                               : -1;

    glGetProgramiv(program.id, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(program.id, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    name.assign(static_cast<size_t>(longest) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program.id, GLuint(i), longest + 1, &length, &size, &type, name.data());
        const std::string key(name.data(), static_cast<size_t>(length));
        Attrib::Enum attrib;
        const GLint location = glGetAttribLocation(program.id, key.c_str());
        // Only inputs named in attribFromName's table are kept, each with whether its GLSL type is
        // integer.
        if (location >= 0 && attribFromName(key, attrib))
            program.attributes.push_back({location, attrib, isIntegerType(type)});
    }
}

} // namespace

ShaderHandle GlRenderer::createShader(const Memory* mem, std::string* errorText)
{
    // The guard is made before the first return, so every exit below goes through it.
    MemoryGuard guard(mem);
    if (!mem) {
        setError(errorText, "No shader binary was given.");
        return kNoShader;
    }
    // The whole binary is the sharing key: a byte-identical binary gets the existing handle with
    // one more reference, and nothing is parsed or compiled.
    const std::string binary(reinterpret_cast<const char*>(mem->data), mem->size);
    ShaderHandle existing = kNoShader;
    shaders_.forEach([&](uint16_t idx, GlShader& shader) {
        if (!isValid(existing) && shader.binary == binary)
            existing = {idx};
    });
    if (isValid(existing)) {
        ++shaders_.get(existing.idx)->references;
        return existing;
    }

    ShaderBinary parsed;
    std::string error;
    if (!parseShaderBinary(mem->data, mem->size, parsed, error)) {
        setError(errorText, error);
        return kNoShader;
    }
    // Stage 'C' is refused; 'V' makes a vertex shader, and any other parsed stage makes a fragment
    // shader.
    if (parsed.stage == 'C') {
        setError(errorText, "Compute shaders are not supported.");
        return kNoShader;
    }
    GlShader shader;
    shader.stage = parsed.stage;
    shader.binary = binary;
    shader.id = glCreateShader(parsed.stage == 'V' ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const GLchar* source = parsed.code.data();
    const GLint length = static_cast<GLint>(parsed.code.size());
    // Passing the length means the code need not end in a null.
    glShaderSource(shader.id, 1, &source, &length);
    glCompileShader(shader.id);
    // On a failed compile the GL object is deleted, and the compiler log becomes the error text.
    if (!succeeded(shader.id, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, errorText)) {
        glDeleteShader(shader.id);
        return kNoShader;
    }
    const GLuint id = shader.id;
    // A full pool returns UINT16_MAX. The GL shader is then deleted, and that value goes back in
    // the handle as the invalid one.
    const uint16_t idx = shaders_.add(std::move(shader));
    if (idx == UINT16_MAX) {
        glDeleteShader(id);
        setError(errorText, "Too many shaders.");
    }
    return {idx};
}

ProgramHandle GlRenderer::createProgram(ShaderHandle vsh, ShaderHandle fsh, bool destroyShaders,
                                        std::string* errorText)
{
    GlShader* vertex = shaders_.get(vsh.idx);
    GlShader* fragment = shaders_.get(fsh.idx);
    // Both handles must name live shaders of the right stages. Swapped or stale handles are
    // refused before any GL object is made.
    if (!vertex || !fragment || vertex->stage != 'V' || fragment->stage != 'F') {
        setError(errorText, "A program needs a vertex shader and a fragment shader.");
        return kNoProgram;
    }
    GlProgram program;
    program.id = glCreateProgram();
    glAttachShader(program.id, vertex->id);
    glAttachShader(program.id, fragment->id);
    glLinkProgram(program.id);
    // Detaching right after the link leaves the linked program usable. Deleting a shader later is
    // then not held back by this program.
    glDetachShader(program.id, vertex->id);
    glDetachShader(program.id, fragment->id);
    if (!succeeded(program.id, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, errorText)) {
        glDeleteProgram(program.id);
        return kNoProgram;
    }
    // Introspection runs only after a successful link and before the program is moved into the
    // pool.
    introspect(program);
    program.vsh = vsh;
    program.fsh = fsh;
    // With destroyShaders set, destroyProgram releases one reference of each shader; otherwise the
    // caller keeps both.
    program.ownsShaders = destroyShaders;
    // The fresh serial lets view records tell this program from an earlier one that held the same
    // pool index.
    program.serial = newSerial();
    const GLuint id = program.id;
    const uint16_t idx = programs_.add(std::move(program));
    if (idx == UINT16_MAX) {
        glDeleteProgram(id);
        setError(errorText, "Too many programs.");
    }
    return {idx};
}

UniformHandle GlRenderer::createUniform(const char* name, UniformType::Enum type, uint16_t num)
{
    // Any refused argument yields an invalid handle with no error text, unlike shaders and
    // programs.
    if (!name || !*name || std::strlen(name) >= 256 || num == 0 ||
        (type != UniformType::Sampler && type != UniformType::Vec4 && type != UniformType::Mat3 &&
         type != UniformType::Mat4))
        return BGFX_INVALID_HANDLE;
    UniformHandle handle = BGFX_INVALID_HANDLE;
    // Names are unique in the pool, since a new uniform is added only when none matches.
    uniforms_.forEach([&](uint16_t idx, GlUniform& uniform) {
        if (uniform.name == name)
            handle = {idx};
    });
    // An invalid handle indexes nothing, so get returns null and a new uniform is made below.
    if (GlUniform* uniform = uniforms_.get(handle.idx)) {
        if (uniform->type != type)
            return BGFX_INVALID_HANDLE;
        ++uniform->references;
        // The count only grows. A uniform created with 4 and asked for again with 8 has 8; a later
        // request for 2 leaves it at 8.
        uniform->num = std::max(uniform->num, num);
        return handle;
    }
    // A new uniform starts with one reference and its own serial.
    return {uniforms_.add(GlUniform{name, type, num, 1, newSerial()})};
}

void GlRenderer::releaseShader(uint16_t idx)
{
    GlShader* shader = shaders_.get(idx);
    // Because createShader shares shaders, the GL object is deleted only when the last reference
    // is released. An unknown index does nothing.
    if (shader && --shader->references == 0) {
        glDeleteShader(shader->id);
        shaders_.remove(idx);
    }
}

void GlRenderer::destroyProgram(uint16_t idx)
{
    if (GlProgram* program = programs_.get(idx)) {
        // The program's GL object goes first. Owned shaders each lose one reference and can
        // outlive it when other programs share them.
        glDeleteProgram(program->id);
        if (program->ownsShaders) {
            releaseShader(program->vsh.idx);
            releaseShader(program->fsh.idx);
        }
        programs_.remove(idx);
    }
}

void GlRenderer::releaseUniform(uint16_t idx)
{
    GlUniform* uniform = uniforms_.get(idx);
    if (uniform && --uniform->references == 0)
        uniforms_.remove(idx);
}

} // namespace bgfx::detail
