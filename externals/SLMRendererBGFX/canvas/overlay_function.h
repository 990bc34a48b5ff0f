#pragma once
// Overlay functions: layers that the materials mix into the image over a
// rectangle of the SLM image, with four weights, a mode, optionally the
// texture of a data handle with a colour matrix, and a mask of the drawings
// they take part in. The client defines, fills and removes them; the render
// thread hands each sprite up to four of them.
//
// Threads: the operations take the list's mutex. An overlay in the list is
// never changed: a change puts a changed copy in its place. The render
// thread holds the mutex only while it selects overlays for its sprites or
// has them take the overlays' current copies; a pass then builds and draws
// from the copies it took, while the client changes the list.

#include "data/render_command.h"
#include "data/slm_data_bgfx.h"
#include "slm_renderer_records.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct OverlayFunction {
    int32_t id = 0;
    // Kept for the client's records only; it never reaches a shader.
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Row-major; all 0 until data is set.
    std::array<float, 16> colorMatrix{};
    std::array<float, 4> weights{};
    // The texture of the data handle given as data; none until then.
    std::shared_ptr<SLMDataBGFX::TextureReference> texture;
    int32_t mode = 0;
    // OverlayFunctionDesc::TargetBit values.
    uint8_t targetMask = 0;
};

class OverlayFunctionList {
public:
    using Functions = std::vector<std::shared_ptr<const OverlayFunction>>;

    std::mutex& mutex() const { return mutex_; }
    // In order of definition; hold mutex().
    const Functions& functions() const { return functions_; }

    // Defines the overlay, or changes the rectangle, weights, mode and mask of
    // the one with that id (its text stays). OverlaysChanged when it is new or
    // its rectangle or mask changed, else OverlayDataChanged; the id is the
    // command's payload word.
    RenderCommand define(const OverlayFunctionDesc& desc);
    // False when no overlay has the id.
    bool remove(int32_t id);
    // The overlay takes the handle's texture and the matrix (16 values), or
    // for none the identity for RGB24 and RGBA32 handles and the red channel
    // for every other format. False when no overlay has the id.
    bool setData(int32_t id, const SLMDataBGFX& handle, const float* matrix);
    // One description per overlay, in order of definition.
    void describe(std::vector<OverlayFunctionDesc>& out) const;

    // The command of a change of overlay `id`, and the id of such a command.
    static RenderCommand command(RenderCommand::Type type, int32_t id);
    static int32_t idOf(const RenderCommand& command);

private:
    // Hold mutex_.
    Functions::iterator find(int32_t id);
    // The overlay in `place` as `change` leaves a copy of it.
    template <typename Change>
    static void replace(Functions::iterator place, Change change);

    mutable std::mutex mutex_;
    Functions functions_;
};
