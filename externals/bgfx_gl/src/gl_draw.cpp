/*
 * Turns one recorded draw into OpenGL calls. draw looks up the program and the vertex range, binds
 * the vertex attributes, the program, the fixed-function state from the packed state word, the
 * projection and other uniforms, and the textures with their samplers. It then issues an array
 * draw or an indexed draw. The helpers map fields of the state word and vertex attribute types to
 * GL enums. applyState writes every state it covers on each call, so those states never carry over
 * from the previous draw.
 */
#include "gl_renderer.h"

#include <algorithm>

namespace bgfx::detail {

namespace {

GLenum primitive(uint64_t state)
{
    // The primitive field picks the mode. For example, 2 gives GL_LINES, while 0 and any value
    // above 4 give GL_TRIANGLES.
    switch ((state & BGFX_STATE_PT_MASK) >> BGFX_STATE_PT_SHIFT) {
    case 1:
        return GL_TRIANGLE_STRIP;
    case 2:
        return GL_LINES;
    case 3:
        return GL_LINE_STRIP;
    case 4:
        return GL_POINTS;
    default:
        return GL_TRIANGLES;
    }
}

GLenum depthFunction(uint64_t code)
{
    static const GLenum kFunctions[] = {GL_ALWAYS, GL_LESS,     GL_LEQUAL, GL_EQUAL, GL_GEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_NEVER,  GL_ALWAYS};
    // Index 0 is GL_ALWAYS, but applyState only calls this with a nonzero code. Codes past the
    // table's end also fall back to GL_ALWAYS.
    return code < std::size(kFunctions) ? kFunctions[code] : GL_ALWAYS;
}

// A missing factor leaves that side as without blending.
GLenum blendFactor(uint64_t code, GLenum missing)
{
    static const GLenum kFactors[] = {0,
                                      GL_ZERO,
                                      GL_ONE,
                                      GL_SRC_COLOR,
                                      GL_ONE_MINUS_SRC_COLOR,
                                      GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA,
                                      GL_DST_ALPHA,
                                      GL_ONE_MINUS_DST_ALPHA,
                                      GL_DST_COLOR,
                                      GL_ONE_MINUS_DST_COLOR,
                                      GL_SRC_ALPHA_SATURATE,
                                      GL_CONSTANT_COLOR,
                                      GL_ONE_MINUS_CONSTANT_COLOR};
    // Index 0 and codes 14 and 15, which a 4-bit field can hold, return the caller's fallback.
    return code > 0 && code < std::size(kFactors) ? kFactors[code] : missing;
}

GLenum attribType(AttribType::Enum type)
{
    // Only Uint8 and Int16 get their own GL type; any other type is passed as GL_FLOAT.
    switch (type) {
    case AttribType::Uint8:
        return GL_UNSIGNED_BYTE;
    case AttribType::Int16:
        return GL_SHORT;
    default:
        return GL_FLOAT;
    }
}

} // namespace

// Returns without drawing when the program handle is unknown or the vertex source cannot be
// resolved. If the index source fails later, attributes, program, state and uniforms have already
// been set.
void GlRenderer::draw(const Draw& draw, const ViewState& view)
{
    const GlProgram* program = programs_.get(draw.program.idx);
    VertexRange vertices;
    if (!program || !vertexRange(draw.vertices, vertices))
        return;
    bindVertices(*program, vertices);
    glUseProgram(program->id);
    applyState(draw.state, draw.blendFactor);
    // projLocation stays -1 when the program has no projection uniform.
    if (program->projLocation >= 0)
        glUniformMatrix4fv(program->projLocation, 1, GL_FALSE, view.proj);
    uploadUniforms(*program, draw);
    bindTextures(*program, draw);

    const GLenum mode = primitive(draw.state);
    // The array draw starts at vertex 0 because bindVertices already added the first vertex into
    // each attribute's byte offset.
    if (draw.indices.source == Source::None) {
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.count));
        return;
    }
    IndexRange indices;
    if (!indexRange(draw.indices, indices))
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.buffer);
    // The byte offset into the element buffer is first times index size: first 6 with 2-byte
    // indices starts at byte 12. An index size of 4 reads unsigned ints and any other size reads
    // unsigned shorts.
    glDrawElements(mode, static_cast<GLsizei>(indices.count),
                   indices.indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(uintptr_t(indices.first) * indices.indexBytes));
}

void GlRenderer::bindVertices(const GlProgram& program, const VertexRange& vertices)
{
    // vertexRange must have set the layout pointer on success; it is dereferenced unchecked.
    const VertexLayout& layout = *vertices.layout;
    const uint32_t stride = layout.getStride();
    glBindBuffer(GL_ARRAY_BUFFER, vertices.buffer);
    for (const ProgramAttribute& attribute : program.attributes) {
        const GLuint location = static_cast<GLuint>(attribute.location);
        const VertexLayout::Element& element = layout.element(attribute.attrib);
        // The program reads this input but the layout lacks it. Disabling the array and feeding
        // constant (0,0,0,1) keeps a pointer set by an earlier draw from being read.
        if (element.num == 0) {
            glDisableVertexAttribArray(location);
            glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
            continue;
        }
        // The first vertex is baked into the offset: first 10, stride 32 and element offset 12
        // give byte 332.
        const auto* offset = reinterpret_cast<const void*>(uintptr_t(vertices.first) * stride + element.offset);
        glEnableVertexAttribArray(location);
        // The shader's declaration decides: integer inputs must be fed integers.
        if (attribute.integer && element.type != AttribType::Float)
            glVertexAttribIPointer(location, element.num, attribType(element.type), GLsizei(stride), offset);
        else
            glVertexAttribPointer(location, element.num, attribType(element.type), element.normalized,
                                  GLsizei(stride), offset);
    }
    // Unbinding is harmless for the draw, since each attribute pointer already recorded the buffer
    // bound when it was set.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlRenderer::applyState(uint64_t state, uint32_t blendColor)
{
    glColorMask((state & BGFX_STATE_WRITE_R) != 0, (state & BGFX_STATE_WRITE_G) != 0,
                (state & BGFX_STATE_WRITE_B) != 0, (state & BGFX_STATE_WRITE_A) != 0);
    glDepthMask((state & BGFX_STATE_WRITE_Z) != 0);

    // A depth-test field of 0 turns the test off; any other value picks the compare function.
    const uint64_t depthTest = (state & BGFX_STATE_DEPTH_TEST_MASK) >> BGFX_STATE_DEPTH_TEST_SHIFT;
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(depthFunction(depthTest));
    } else {
        glDisable(GL_DEPTH_TEST);
    }

    const uint64_t blend = (state & BGFX_STATE_BLEND_MASK) >> BGFX_STATE_BLEND_SHIFT;
    if (blend) {
        glEnable(GL_BLEND);
        // The 16-bit blend field holds four 4-bit factors in glBlendFuncSeparate's argument order:
        // source RGB, destination RGB, source alpha, destination alpha. For example, 0x6565 gives
        // SRC_ALPHA and ONE_MINUS_SRC_ALPHA for both colour and alpha. A zero source falls back to
        // ONE and a zero destination to ZERO.
        glBlendFuncSeparate(blendFactor(blend & 0xF, GL_ONE), blendFactor((blend >> 4) & 0xF, GL_ZERO),
                            blendFactor((blend >> 8) & 0xF, GL_ONE), blendFactor((blend >> 12) & 0xF, GL_ZERO));
        glBlendEquation(GL_FUNC_ADD);
        // The constant colour is packed as 0xRRGGBBAA: 0xFF000080 gives (1, 0, 0, about 0.502).
        glBlendColor(((blendColor >> 24) & 0xFF) / 255.0f, ((blendColor >> 16) & 0xFF) / 255.0f,
                     ((blendColor >> 8) & 0xFF) / 255.0f, (blendColor & 0xFF) / 255.0f);
    } else {
        glDisable(GL_BLEND);
    }

    // Clockwise as seen in the image is clockwise in OpenGL's window space too.
    const uint64_t cull = state & BGFX_STATE_CULL_MASK;
    if (cull) {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        // With the front face fixed as counterclockwise, CULL_CW removes back faces and any other
        // nonzero cull value removes front faces.
        glCullFace(cull == BGFX_STATE_CULL_CW ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

// Matches the draw's values to the program by uniform name. Handles unknown to the pool and names
// the program lacks are skipped.
void GlRenderer::uploadUniforms(const GlProgram& program, const Draw& draw)
{
    for (const UniformValue& value : draw.uniforms) {
        const GlUniform* uniform = uniforms_.get(value.handle.idx);
        if (!uniform)
            continue;
        const auto found = program.uniforms.find(uniform->name);
        if (found == program.uniforms.end())
            continue;
        const ProgramUniform& target = found->second;
        // The count is clamped to the program's array size: 5 values for an array of 3 upload 3.
        const GLsizei count = std::min<GLsizei>(value.num, target.size);
        const float* data = value.values.data();
        // A value is uploaded only when the declared type and the GL type agree; any other pairing
        // uploads nothing.
        if (uniform->type == UniformType::Vec4 && target.type == GL_FLOAT_VEC4)
            glUniform4fv(target.location, count, data);
        else if (uniform->type == UniformType::Mat3 && target.type == GL_FLOAT_MAT3)
            glUniformMatrix3fv(target.location, count, GL_FALSE, data);
        else if (uniform->type == UniformType::Mat4 && target.type == GL_FLOAT_MAT4)
            glUniformMatrix4fv(target.location, count, GL_FALSE, data);
    }
}

// Each bound stage uses the texture unit of the same number. An unknown texture binds texture 0
// and sampler 0. A flags value of UINT32_MAX means the texture's own flags are used. The sampler
// uniform is then pointed at that unit.
void GlRenderer::bindTextures(const GlProgram& program, const Draw& draw)
{
    for (GLuint stage = 0; stage < kMaxTextureStages; ++stage) {
        const TextureBinding& binding = draw.textures[stage];
        if (!binding.bound)
            continue;
        const GlTexture* texture = textures_.get(binding.texture.idx);
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(GL_TEXTURE_2D, texture ? texture->id : 0);
        const uint32_t flags = binding.flags == UINT32_MAX && texture ? uint32_t(texture->flags) : binding.flags;
        glBindSampler(stage, texture ? sampler(flags) : 0);
        const GlUniform* uniform = uniforms_.get(binding.sampler.idx);
        const auto found = uniform ? program.uniforms.find(uniform->name) : program.uniforms.end();
        if (found != program.uniforms.end())
            glUniform1i(found->second.location, GLint(stage));
    }
    // Leaves unit 0 active after the loop has switched units.
    glActiveTexture(GL_TEXTURE0);
}

} // namespace bgfx::detail
