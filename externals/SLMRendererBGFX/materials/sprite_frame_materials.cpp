/*
 * Fills a FrameMaterials for sprite drawing with four entries. The factory is makeSpriteMaterial.
 * The SLM key callback uses the canvas's own overlay slots. A second callback gives a sprite's
 * overlay mode codes alone. The last hands the canvas map and the zoom state to deferred materials
 * before they draw.
 */
#include "sprite_frame_materials.h"

#include "canvas/slm_canvas.h"
#include "slm_material_key.h"
#include "sprite_material_deferred.h"
#include "sprite_material_factory.h"

FrameMaterials spriteFrameMaterials()
{
    FrameMaterials materials;
    materials.factory = &makeSpriteMaterial;
    materials.slmKey = [](SLMCanvas& canvas, SLMDataBGFX& handle, bool wireframe, bool deferred) {
        return computeSLMMaterialKey(canvas, handle, wireframe, deferred, canvas.overlays, canvas.overlayCount);
    };
    materials.overlayModeCodes = [](const SpriteSLMBase& sprite) {
        MaterialKey key = 0;
        appendOverlayModeCodes(key, sprite.overlays, sprite.overlayCount);
        return key;
    };
    materials.prepareDeferred = [](SpriteMaterial& material, const SLMCanvasMap::Map& canvases, bool zoomed) {
        // Only deferred materials receive these values, and others are left alone. The stored
        // pointer refers to the caller's map and holds only while that map exists.
        if (auto* deferred = dynamic_cast<SpriteMaterialDeferred*>(&material)) {
            deferred->canvases = &canvases;
            deferred->zoomed = zoomed;
        }
    };
    return materials;
}
