#pragma once
// Small stand-ins for the SLM and deferred materials, for drawing through
// the whole renderer: the SLM one lays a handle out as the real one does and
// puts its texture's values out unchanged (a grey handle's one channel in
// red, green and blue); the deferred one copies the offscreen image. So a
// shown Grayscale8 pattern reaches the screen byte for byte, and the
// offscreen image holds the texture's values.

#include "materials/frame_materials.h"

#include <atomic>

struct CopyMaterialCounts {
    std::atomic<int> slmDraws{0};
    std::atomic<int> deferredDraws{0};
    // Colour handles' SLM materials fail to build.
    std::atomic<bool> failColourBuilds{false};
};

// `counts` outlives the renderer.
FrameMaterials copyMaterials(CopyMaterialCounts& counts);
