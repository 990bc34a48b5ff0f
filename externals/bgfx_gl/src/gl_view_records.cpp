/*
 * Decides which offscreen views of a frame can be skipped. Each view's work becomes a byte record,
 * which is compared with the history its target frame buffer holds from earlier frames.
 * RecordWriter appends raw values: recordView writes the target, rectangle, clears and projection,
 * and recordDraw writes each draw's program, state, vertex and index bytes, texture bindings and
 * uniform values. Objects go in by serial or version rather than pool index, so a recreated object
 * changes the record. A view that blends or samples a texture written this frame is marked not
 * repeatable, and blittedInto clears histories whose texture changed outside the views.
 */
#include "gl_renderer.h"

#include "frame_stages.h"

#include <map>
#include <type_traits>
#include <utility>

namespace bgfx::detail {

namespace {

// Appends values to a record as their bytes.
class RecordWriter {
public:
    explicit RecordWriter(std::string& out) : out_(out) {}

    template <typename T>
    RecordWriter& add(const T& value)
    {
        static_assert(std::is_arithmetic_v<T>);
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    RecordWriter& bytes(const void* data, size_t size)
    {
        // The length prefix keeps concatenations apart: "ab" then "c" gives a different record
        // from "a" then "bc".
        add(uint64_t(size));
        out_.append(static_cast<const char*>(data), size);
        return *this;
    }

private:
    std::string& out_;
};

void addLayout(RecordWriter& out, const VertexLayout& layout)
{
    // Every attribute slot is written, used or not, so layouts that differ in any element field
    // give different records.
    out.add(layout.getStride());
    for (int attrib = 0; attrib < Attrib::Count; ++attrib) {
        const VertexLayout::Element& element = layout.element(Attrib::Enum(attrib));
        out.add(element.num).add(int(element.type)).add(element.normalized).add(element.asInt).add(element.offset);
    }
}

} // namespace

std::array<bool, kMaxViews> GlRenderer::offscreenViewsToSkip(const Recorder& recorder)
{
    // What this frame writes besides its views' targets: sampling it makes a
    // view's record stale by the time the view runs.
    std::set<uint16_t> written, blitted;
    std::map<uint16_t, std::vector<ViewId>> viewsByTarget;
    for (ViewId id = 0; id < kMaxViews; ++id) {
        const ViewState& view = recorder.views[id];
        const ViewFrame& frame = recorder.frames[id];
        // Disabled views add neither blits nor targets. Blits of every enabled view count as
        // writes, even when the view draws nothing.
        if (!view.enabled)
            continue;
        for (const Blit& each : frame.blits)
            blitted.insert(each.dst.idx);
        if (!drawsIn(view, frame) || kindOf(view) != TargetKind::Offscreen)
            continue;
        // std::map orders targets by pool index, so histories are updated in the same order every
        // frame.
        viewsByTarget[view.frameBuffer.idx].push_back(id);
        // Each drawn offscreen target's color texture counts as written, so a view that samples it
        // is not repeatable.
        written.insert(frameBuffers_.get(view.frameBuffer.idx)->color.idx);
    }
    written.insert(blitted.begin(), blitted.end());

    std::array<bool, kMaxViews> skipped{};
    uint32_t count = 0;
    for (const auto& [idx, ids] : viewsByTarget) {
        GlFrameBuffer& target = *frameBuffers_.get(idx);
        std::vector<ViewExecution> now;
        for (ViewId id : ids) {
            const Rect rect = viewRect(recorder.views[id], Target{target.width, target.height, target.height});
            // An empty view writes nothing.
            if (rect.width != 0 && rect.height != 0)
                now.push_back(recordView(id, recorder, target, written));
        }
        // A blit into the target's texture makes its earlier history useless, so nothing from
        // earlier frames can match.
        if (blitted.count(target.color.idx))
            target.held.clear();
        // The first prefix views of this target are marked skipped, and historyAfter turns the new
        // records into the target's history.
        const size_t prefix = skippablePrefix(target.held, now);
        for (size_t i = 0; i < prefix; ++i)
            skipped[now[i].view] = true;
        count += uint32_t(prefix);
        target.held = historyAfter(std::move(now));
    }
    if (measuringStages())
        countSkippedViews(count);
    return skipped;
}

ViewExecution GlRenderer::recordView(ViewId id, const Recorder& recorder, const GlFrameBuffer& target,
                                     const std::set<uint16_t>& writtenTextures)
{
    const ViewState& view = recorder.views[id];
    const ViewFrame& frame = recorder.frames[id];
    // The record starts repeatable; only recordDraw clears the flag.
    ViewExecution execution{id, {}, true};
    RecordWriter out(execution.record);
    const Rect rect = viewRect(view, Target{target.width, target.height, target.height});
    // The target serial comes first, so a recreated frame buffer at the same index never matches
    // the old history.
    out.add(target.serial).add(rect.x).add(rect.y).add(rect.width).add(rect.height).add(view.clearFlags);
    // Clear values are written only for the buffers being cleared, so unused values cannot change
    // the record.
    if (view.clearFlags & BGFX_CLEAR_COLOR)
        out.add(view.clearRgba);
    if (view.clearFlags & BGFX_CLEAR_DEPTH)
        out.add(view.clearDepth);
    if (view.clearFlags & BGFX_CLEAR_STENCIL)
        out.add(view.clearStencil);
    for (float value : view.proj)
        out.add(value);
    out.add(frame.touched).add(uint64_t(frame.draws.size()));
    for (const Draw& each : frame.draws)
        recordDraw(each, writtenTextures, execution);
    return execution;
}

void GlRenderer::recordDraw(const Draw& draw, const std::set<uint16_t>& writtenTextures, ViewExecution& execution)
{
    RecordWriter out(execution.record);
    const GlProgram* program = programs_.get(draw.program.idx);
    // A missing program writes 0 in place of a serial.
    out.add(program ? program->serial : 0).add(draw.state).add(draw.blendFactor);
    // Blending reads what the target holds: run again, it gives another result.
    if (draw.state & BGFX_STATE_BLEND_MASK)
        execution.repeatable = false;

    VertexRange vertices;
    const bool drawsVertices = vertexRange(draw.vertices, vertices);
    out.add(drawsVertices);
    if (drawsVertices) {
        addLayout(out, *vertices.layout);
        const uint32_t stride = vertices.layout->getStride();
        out.bytes(vertices.bytes + size_t(vertices.first) * stride, size_t(vertices.count) * stride);
    }
    IndexRange indices;
    const bool indexed = draw.indices.source != Source::None;
    // Both flags are written, so a failed index lookup gives a different record from a draw with
    // no indices.
    const bool hasIndices = indexed && indexRange(draw.indices, indices);
    out.add(indexed).add(hasIndices);
    if (hasIndices)
        out.add(indices.indexBytes)
            .bytes(indices.bytes + size_t(indices.first) * indices.indexBytes, size_t(indices.count) * indices.indexBytes);

    for (uint8_t stage = 0; stage < kMaxTextureStages; ++stage) {
        const TextureBinding& binding = draw.textures[stage];
        if (!binding.bound)
            continue;
        const GlTexture* texture = textures_.get(binding.texture.idx);
        const GlUniform* sampler = uniforms_.get(binding.sampler.idx);
        // Flags of UINT32_MAX with a live texture mean the texture's own flags are used; otherwise
        // the binding's flags are written.
        const uint32_t flags = binding.flags == UINT32_MAX && texture ? uint32_t(texture->flags) : binding.flags;
        out.add(stage).add(sampler ? sampler->serial : 0).add(texture ? texture->version : 0).add(flags);
        // Sampling a texture written this frame makes the result depend on work outside this
        // record.
        if (texture && writtenTextures.count(binding.texture.idx))
            execution.repeatable = false;
    }
    for (const UniformValue& value : draw.uniforms) {
        const GlUniform* uniform = uniforms_.get(value.handle.idx);
        // Each uniform is written as its serial, count and raw float values.
        out.add(uniform ? uniform->serial : 0).add(value.num).bytes(value.values.data(),
                                                                    value.values.size() * sizeof(float));
    }
}

void GlRenderer::blittedInto(uint16_t idx)
{
    GlTexture* texture = textures_.get(idx);
    if (!texture)
        return;
    // The new version changes every record that samples this texture.
    texture->version = newSerial();
    frameBuffers_.forEach([idx](uint16_t, GlFrameBuffer& frameBuffer) {
        // Only offscreen frame buffers, which have window 0, lose their history; swap chains keep
        // theirs.
        if (!frameBuffer.window && frameBuffer.color.idx == idx)
            frameBuffer.held.clear();
    });
}

} // namespace bgfx::detail
