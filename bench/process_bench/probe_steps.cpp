/*
 * Client steps the probes share. preload loads a grayscale pattern and waits with an update until
 * it is ready to render. preloadSequence loads many such patterns within a bound. showSequence
 * sends them in one show without reply. preview opens or closes the window and confirms with a
 * ping. notVisible words a failed answer.
 */
#include "probe_steps.h"

#include "served.h"

#include "SLMRendererBGFX/data/slm_data.h"

#include <thread>
#include <vector>

using namespace std::chrono_literals;

std::string notVisible(const std::optional<sdk_client::handle_state>& state)
{
    // No answer means the client's patience ran out.
    if (!state)
        return "not answered within " + std::to_string(int(seconds(patience))) + " s";
    return "answered state " + std::to_string(int(state->state)) + ", error " + std::to_string(int(state->error_code));
}

bool preload(sdk_client& sdk, uint32_t id, int width, int height, uint8_t level, uint8_t frames)
{
    // One byte a pixel, so the pitch passed below equals the width.
    const std::vector<uint8_t> pixels(size_t(width) * size_t(height), level);
    if (!sdk.load_from_memory(id, SLMData::Grayscale8, width, height, width, pixels))
        return false;
    message_datahandle_update_v1 wait;
    wait.handle_id = id;
    wait.wait_state = SLMData::ReadyToRender;
    // Only when `frames` is not 1 is the duration part set; otherwise the update just waits for
    // ReadyToRender.
    if (frames != 1) {
        wait.parts = message_datahandle_update_v1::duration_part;
        wait.duration = frames;
    }
    const auto state = sdk.update(wait);
    return state && state->error_code == SLMData::NoError;
}

std::string preloadSequence(sdk_client& sdk, uint32_t firstId, int count, uint8_t frames, const ProbeBound& bound)
{
    for (int i = 0; i < count; ++i) {
        if (bound.passed())
            return "only " + std::to_string(i) + " of " + std::to_string(count) + " handles loaded " + bound.within();
        // The level wraps in uint8_t: handle 7 gets 259, which becomes 3.
        if (!preload(sdk, firstId + uint32_t(i), 256, 256, uint8_t(i * 37), frames))
            return "handle " + std::to_string(i + 1) + " was not ready to render within " +
                   std::to_string(int(seconds(patience))) + " s";
    }
    return {};
}

bool showSequence(sdk_client& sdk, uint32_t firstId, int count)
{
    std::vector<quorvel::network::HandleData> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({int32_t(firstId) + i, 0, 0});
    return sdk.show_without_reply(entries);
}

bool preview(sdk_client& sdk, bool open)
{
    if (!(open ? sdk.show_preview_at(100, 100, 640, 400) : sdk.show_preview(false)))
        return false;
    // The window comes and goes on the process's main thread; give it time to.
    std::this_thread::sleep_for(2s);
    // The ping is answered only after the preview message before it has been executed.
    return sdk.ping().has_value();
}
