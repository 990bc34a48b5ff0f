/*
 * Keeps the overlay list under one mutex as shared pointers to const overlays. define and setData
 * build a changed copy and put it in the old one's place, so a pass holding an earlier pointer
 * keeps an unchanged overlay. define reports through a render command whose payload is the overlay
 * id, and picks the command by whether the rectangle or mask changed. remove and setData return
 * false for an unknown id.
 */
#include "overlay_function.h"

#include <algorithm>

namespace {

// The identity keeps every channel. The red-to-grey matrix, read row by row, copies the red input
// into red, green and blue and gives alpha 0.
constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr std::array<float, 16> kRedToGrey{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

} // namespace

RenderCommand OverlayFunctionList::command(RenderCommand::Type type, int32_t id)
{
    // The id is stored in the pointer-sized payload itself and is not pointed to; idOf casts it
    // back, so a negative id such as -1 survives the round trip.
    return RenderCommand{reinterpret_cast<void*>(static_cast<intptr_t>(id)), type};
}

int32_t OverlayFunctionList::idOf(const RenderCommand& command)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(command.payload));
}

OverlayFunctionList::Functions::iterator OverlayFunctionList::find(int32_t id)
{
    return std::find_if(functions_.begin(), functions_.end(), [id](const auto& overlay) { return overlay->id == id; });
}

template <typename Change>
void OverlayFunctionList::replace(Functions::iterator place, Change change)
{
    // The copy is changed before it takes the slot, and the old object lives on as long as any
    // pass still holds it.
    auto changed = std::make_shared<OverlayFunction>(**place);
    change(*changed);
    *place = std::move(changed);
}

RenderCommand OverlayFunctionList::define(const OverlayFunctionDesc& desc)
{
    bool geometryChanged = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = find(desc.id);
        if (found == functions_.end()) {
            auto made = std::make_shared<OverlayFunction>();
            made->id = desc.id;
            // A missing function text is kept as an empty string; describe turns an empty text
            // back into none.
            made->text = desc.function.value_or(std::string());
            made->x = desc.x;
            made->y = desc.y;
            made->width = desc.width;
            made->height = desc.height;
            made->weights = desc.weights;
            made->mode = desc.mode;
            made->targetMask = desc.targetMask;
            functions_.push_back(std::move(made));
            geometryChanged = true;
        } else {
            replace(found, [&](OverlayFunction& overlay) {
                if (overlay.x != desc.x || overlay.y != desc.y || overlay.width != desc.width ||
                    overlay.height != desc.height) {
                    overlay.x = desc.x;
                    overlay.y = desc.y;
                    overlay.width = desc.width;
                    overlay.height = desc.height;
                    geometryChanged = true;
                }
                // Weights and mode need only the data refreshed, so they never set
                // geometryChanged.
                overlay.weights = desc.weights;
                overlay.mode = desc.mode;
                if (overlay.targetMask != desc.targetMask) {
                    overlay.targetMask = desc.targetMask;
                    geometryChanged = true;
                }
            });
        }
    }
    // The command is built after the lock is released; it carries only the id.
    return command(geometryChanged ? RenderCommand::OverlaysChanged : RenderCommand::OverlayDataChanged, desc.id);
}

bool OverlayFunctionList::remove(int32_t id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = find(id);
    if (found == functions_.end())
        return false;
    functions_.erase(found);
    return true;
}

bool OverlayFunctionList::setData(int32_t id, const SLMDataBGFX& handle, const float* matrix)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = find(id);
    if (found == functions_.end())
        return false;
    replace(found, [&](OverlayFunction& overlay) {
        overlay.texture = handle.texture();
        if (matrix) {
            std::copy(matrix, matrix + 16, overlay.colorMatrix.begin());
        } else {
            const int32_t format = handle.size().format;
            // Without a matrix, RGB24 and RGBA32 keep their channels, and any other format, such
            // as Grayscale8, has its red channel read as grey.
            overlay.colorMatrix = format == SLMData::RGB24 || format == SLMData::RGBA32 ? kIdentity : kRedToGrey;
        }
    });
    return true;
}

void OverlayFunctionList::describe(std::vector<OverlayFunctionDesc>& out) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The resize overwrites entries left from an earlier call and drops any extra ones.
    out.resize(functions_.size());
    for (size_t i = 0; i < functions_.size(); ++i) {
        const OverlayFunction& overlay = *functions_[i];
        OverlayFunctionDesc& desc = out[i];
        desc.id = overlay.id;
        desc.function = overlay.text.empty() ? std::nullopt : std::optional<std::string>(overlay.text);
        desc.x = overlay.x;
        desc.y = overlay.y;
        desc.width = overlay.width;
        desc.height = overlay.height;
        desc.weights = overlay.weights;
        desc.mode = overlay.mode;
        desc.targetMask = overlay.targetMask;
    }
}
