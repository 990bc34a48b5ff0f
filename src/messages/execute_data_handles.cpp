// What the messages that create, change, show, clone and release data
// handles do. A handle looked up by its id is held by a reference for the
// duration of the execution.

#include "connection_process.h"
#include "process/support/utilities.h"
#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "SLMRendererBGFX/data/time_base.h"
#include "SLMRendererBGFX/slm_renderer.h"
#include "ui/tray/tray_icon.h"

#include <string>

namespace {

// A release with this id empties the whole registry instead of releasing one handle.
constexpr uint32_t every_handle = 0xFFFFFFFF;

// Issue times are nanoseconds on the process's clock; handles count
// milliseconds since the time base in 32 bits.
uint32_t handle_time(uint64_t issue_time)
{
    // Only the low 32 bits of the millisecond count are kept, so a time 2^32 ms (about 49.7 days)
    // after the time base wraps back to 0.
    return static_cast<uint32_t>(toMillisecondsSinceStart(static_cast<int64_t>(issue_time)));
}

bool shows_after_loading(uint32_t flags)
{
    // ShowAfterLoading shares the flags word with the show flags; no other bit counts here.
    return (flags & SLMData::ShowAfterLoading) != 0;
}

// Serving was stopped while a show waited (a close of the process, which
// ended the show): the client hears nothing more.
bool closed(const std::atomic<uint8_t>& quit)
{
    // Any nonzero value counts as stopped.
    return quit != 0;
}

// The flagged display parameters, each stored atomically; every one but the
// duration counts as a change of the display parameters.
void apply_parts(const message_datahandle_update_v1& update, SLMData& handle)
{
    using update_message = message_datahandle_update_v1;
    // Bits of the parts word outside the seven parts match none of the branches below and are
    // ignored.
    const auto has = [&update](uint32_t part) { return (update.parts & part) != 0; };
    if (has(update_message::duration_part))
        handle.durationInFrames = update.duration;
    if (has(update_message::show_flags_part))
        handle.setShowFlags(update.show_flags);
    if (has(update_message::phase_wrap_part))
        handle.setPhaseWrap(update.phase_wrap);
    if (has(update_message::transform_part))
        handle.setTransform(SLMData::Transform{update.shift_x, update.shift_y, update.scale});
    // The beam is stored before the change is marked, so whatever reads the mark sees the new
    // beam.
    if (has(update_message::beam_part)) {
        handle.setBeam(SLMData::Beam{update.steer_x, update.steer_y, update.lens});
        handle.markDisplayParametersChanged();
    }
    if (has(update_message::gamma_part))
        handle.setGamma(update.gamma);
    if (has(update_message::cyclic_shift_part))
        handle.setCyclicShift(update.cyclic_shift);
}

} // namespace

// An invalid message returns false before anything is created. After that it returns true even
// when the name cannot be converted, and a requested show is then answered with a null handle.
bool message_load_filename_v1::execute(connection_process& link, std::atomic<uint8_t>& quit)
{
    if (!valid())
        return false;
    SLMDataRef handle;
    std::wstring wide_name;
    // The UTF-8 name is widened for the renderer; if that fails, no handle is created.
    if (multibyte_to_wide(file_name, wide_name, true))
        link.renderer.createDataHandleFromFile(handle, wide_name, flags, phase_wrap, canvas_id, handle_id,
                                               handle_time(issue_time));
    // The properties button appears after every valid load, whether or not a handle resulted.
    emit link.tray.setPreviewWindowPropertiesButtonVisibleThreadSafe(true);
    if (shows_after_loading(flags) && !closed(quit))
        link.send_shown_state(handle.get(), handle_id, SLMData::NoError);
    return true;
}

bool message_load_data_v1::execute(connection_process& link, std::atomic<uint8_t>& quit)
{
    if (!valid())
        return false;
    SLMDataRef handle;
    // valid() demands height x pitch bytes, so the pixels are empty only with pitch 0. No handle
    // is created then, though a requested show is still answered.
    if (!pixels.empty()) {
        // message_for_id clears and reuses the message's pixel vector for the next message 50, so
        // the handle must not keep pointing into it.
        constexpr int32_t renderer_copies_pixels = 1;
        link.renderer.createDataHandle(handle, pixels.data(), width, height, format, pitch, flags, phase_wrap,
                                       canvas_id, handle_id, renderer_copies_pixels, handle_time(issue_time), nullptr,
                                       nullptr);
    }
    // Unlike the file load, this load shows the properties button only when the handle is to be
    // shown.
    if (shows_after_loading(flags)) {
        emit link.tray.setPreviewWindowPropertiesButtonVisibleThreadSafe(true);
        if (!closed(quit))
            link.send_shown_state(handle.get(), handle_id, SLMData::NoError);
    }
    return true;
}

bool message_datahandle_release_v1::execute(connection_process&, std::atomic<uint8_t>&)
{
    // Any other id, even one that is not registered, goes to release, and the message always
    // answers true.
    if (handle_id == every_handle)
        DataHandleRegistry::releaseAll();
    else
        DataHandleRegistry::release(handle_id);
    return true;
}

bool message_datahandle_update_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    // The handle is held for the whole execution, across the wait below.
    const SLMDataRef handle = DataHandleRegistry::find(handle_id);
    if (handle)
        apply_parts(*this, *handle);
    // The parts are applied before the wait, so the state being waited for already sees the new
    // parameters. A missing handle skips them, but a reply is still sent, with a null handle.
    if (reply) {
        // Example: with wait_state 255 the answer is sent at once with NoError; any other value
        // blocks this connection for up to timeout_ms (4000 by default) until the handle reaches
        // that state.
        const int32_t code = !handle || wait_state == no_wait
                                 ? SLMData::NoError
                                 : handle->waitForState(static_cast<SLMData::State>(wait_state),
                                                        std::chrono::milliseconds(timeout_ms));
        link.send_datahandle_state(handle.get(), handle_id, code);
    }
    return true;
}

bool message_datahandle_show_v1::execute(connection_process& link, std::atomic<uint8_t>& quit)
{
    for (const HandleData& element : elements) {
        const uint32_t id = static_cast<uint32_t>(element.handle_id);
        const SLMDataRef handle = DataHandleRegistry::find(id);
        // An unknown id is skipped with no answer, even when reply is set.
        if (!handle)
            continue;
        SLMDataStateWaiter waiter(handle.get());
        const SLMData::ErrorCode code =
            link.renderer.showDataHandle(element.canvas_id, waiter, static_cast<uint32_t>(element.show_value), true);
        emit link.tray.setPreviewWindowPropertiesButtonVisibleThreadSafe(true);
        // The rest of the list is not shown.
        if (closed(quit))
            break;
        // Each element that is shown gets its own message 120 carrying that show's code.
        if (reply)
            link.send_shown_state(handle.get(), id, code);
    }
    return true;
}

bool message_datahandle_clone_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    SLMDataRef copy;
    int32_t code = SLMData::ErrorInvalidHandle;
    if (const SLMDataRef source = DataHandleRegistry::find(source_id)) {
        // The source must reach ReadyToRender within timeout_ms before it is cloned; an unknown
        // source keeps ErrorInvalidHandle.
        code = source->waitForState(SLMData::ReadyToRender, std::chrono::milliseconds(timeout_ms));
        if (code == SLMData::NoError)
            code = source->clone(copy, copy_display_parameters, new_id, handle_time(issue_time));
    }
    // Every outcome is answered under new_id, with a null copy when the clone did not happen.
    link.send_datahandle_state(copy.get(), new_id, code);
    return true;
}
