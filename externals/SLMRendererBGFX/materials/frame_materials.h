#pragma once
// What frame drawing needs of the concrete materials: how to make them, the
// SLM material's key of a handle on a canvas, the overlay part of a deferred
// key, and what the deferred material reads at each draw. Render thread,
// except slmKey, which the custom-shader query also calls (holding the
// canvas and overlay mutexes).

#include "canvas/slm_canvas_map.h"
#include "material_key.h"
#include "material_map.h"

#include <functional>

class SLMCanvas;
class SLMDataBGFX;
class SpriteMaterial;
class SpriteSLMBase;

struct FrameMaterials {
    MaterialMap::Factory factory;
    // Type bits 0; overlay mode codes of the canvas's slots in bytes 4-7.
    std::function<MaterialKey(SLMCanvas& canvas, SLMDataBGFX& handle, bool wireframe, bool deferred)> slmKey;
    // The overlay mode codes of the sprite's slots in bytes 4-7.
    std::function<MaterialKey(const SpriteSLMBase& sprite)> overlayModeCodes;
    // Before each deferred draw: the canvases it draws and whether the
    // preview is zoomed.
    std::function<void(SpriteMaterial& material, const SLMCanvasMap::Map& canvases, bool zoomed)> prepareDeferred;
};
