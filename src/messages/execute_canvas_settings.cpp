// What the messages that set up the canvases, their colour matrices and
// Zernike values, and the overlay functions do.

#include "connection_process.h"
#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "SLMRendererBGFX/slm_renderer.h"
#include "ui/tray/tray_icon.h"

#include <algorithm>
#include <vector>

namespace {

// The wavefront compensation overlay, which has a button of its own in the preview.
constexpr uint8_t wavefront_compensation_overlay = 250;

constexpr uint32_t overlay_matrix_values = 16;

} // namespace

bool message_color_matrix_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    return link.renderer.setColorMatrix(canvas_id, target, values.values.data(), static_cast<int32_t>(values.count));
}

bool message_zernike_values_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    const bool set = link.renderer.setZernikeValues(canvas_id, values.values.data(), static_cast<int32_t>(values.count));
    // Only coefficients past the first shape the wavefront; a NaN counts as set.
    const float* const first = values.values.data();
    const bool shaped = values.count > 1 && std::any_of(first + 1, first + values.count, [](float v) { return v != 0.0f; });
    emit link.tray.setPreviewWindowZernikeButtonVisibleThreadSafe(shaped);
    return set;
}

bool message_canvas_update_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    std::vector<SLMCanvasInfo> requested;
    for (const QUORVEL::Canvas& canvas : canvases)
        requested.push_back(SLMCanvasInfo{canvas.id, canvas.x, canvas.y, canvas.width, canvas.height, 0});
    const bool set =
        link.renderer.setCanvases(requested.data(), static_cast<int32_t>(requested.size()), mode == replace_mode);
    std::vector<SLMCanvasInfo> current;
    link.renderer.getCanvases(current);

    message_canvas_data_v1 answer;
    answer.failed = !set;
    for (const SLMCanvasInfo& canvas : current)
        answer.canvases.push_back(QUORVEL::Canvas{static_cast<uint8_t>(canvas.id), static_cast<int16_t>(canvas.x),
                                                  static_cast<int16_t>(canvas.y), static_cast<int16_t>(canvas.width),
                                                  static_cast<int16_t>(canvas.height)});
    // Without canvases (no device, no SLM window) the answer could not be
    // sent, and the client would wait for it: it gets its own list, refused.
    if (answer.canvases.empty()) {
        answer.canvases = canvases;
        answer.failed = true;
    }
    link.send(answer);
    return set;
}

bool message_overlayfunc_set_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    OverlayFunctionDesc overlay;
    overlay.id = overlay_id;
    if (!function.empty())
        overlay.function = function;
    overlay.x = x;
    overlay.y = y;
    overlay.width = width;
    overlay.height = height;
    // All four weights or none.
    if (weights.count == overlay.weights.size())
        std::copy_n(weights.values.begin(), overlay.weights.size(), overlay.weights.begin());
    overlay.mode = mode;
    overlay.targetMask = target_mask;
    return link.renderer.setOverlayFunction(overlay);
}

bool message_overlayfunc_setdata_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    bool set = false;
    if (const SLMDataRef handle = DataHandleRegistry::find(handle_id))
        set = link.renderer.setOverlayFunctionData(overlay_id, handle,
                                                   values.count == overlay_matrix_values ? values.values.data() : nullptr);
    if (overlay_id == wavefront_compensation_overlay)
        emit link.tray.setPreviewWindowWavefrontCompensationButtonVisibleThreadSafe(true);
    return set;
}

bool message_overlayfunc_remove_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    const bool removed = link.renderer.removeOverlayFunction(overlay_id);
    if (overlay_id == wavefront_compensation_overlay)
        emit link.tray.setPreviewWindowWavefrontCompensationButtonVisibleThreadSafe(false);
    return removed;
}
