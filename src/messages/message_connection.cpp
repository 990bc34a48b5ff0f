/*
 * Maps a message id read from the wire to the connection's one preallocated object of that type.
 * Most objects are reset first, so the next deserialize starts from defaults. Because each type
 * has a single instance, a message's fields last only until the next message with the same id
 * arrives. An unknown id yields null.
 */
#include "message_connection.h"

namespace {

template <typename Message>
::message* reset_for_next_frame(Message& instance)
{
    // Returned as the base type, so the caller can deserialize and execute any message through the
    // same pointer.
    instance.reset();
    return &instance;
}

} // namespace

::message* connection::message_for_id(uint32_t id)
{
    switch (id) {
    case message_load_filename_v1::message_id:
        return reset_for_next_frame(load_filename);
    case message_config_slm_v1::message_id:
        return reset_for_next_frame(config_slm);
    case message_process_action_v1::message_id:
        return reset_for_next_frame(process_action);
    case message_preview_window_v1::message_id:
        return reset_for_next_frame(preview_window);
    case message_load_data_v1::message_id:
        return reset_for_next_frame(load_data);
    case message_slm_info_v1::message_id:
        return reset_for_next_frame(slm_info);
    case message_color_matrix_v1::message_id:
        return reset_for_next_frame(color_matrix);
    case message_rendering_mode_v1::message_id:
        return reset_for_next_frame(rendering_mode);
    case message_zernike_values_v1::message_id:
        return reset_for_next_frame(zernike_values);
    case message_datahandle_release_v1::message_id:
        return reset_for_next_frame(datahandle_release);
    case message_datahandle_update_v1::message_id:
        return reset_for_next_frame(datahandle_update);
    // The instance's own reset is called through its static type, so message 120 gets the data
    // class's reset, which overrides the update's.
    case message_datahandle_update_data_v1::message_id:
        return reset_for_next_frame(datahandle_update_data);
    case message_datahandle_show_v1::message_id:
        return reset_for_next_frame(datahandle_show);
    case message_sync_time_v1::message_id:
        return reset_for_next_frame(sync_time);
    // The time request and quit messages are returned as they stand, with no reset before reuse.
    case message_sync_time_request_v1::message_id:
        return &sync_time_request;
    case message_process_quit_v1::message_id:
        return &process_quit;
    case message_canvas_data_v1::message_id:
        return reset_for_next_frame(canvas_data);
    case message_canvas_update_v1::message_id:
        return reset_for_next_frame(canvas_update);
    case message_datahandle_clone_v1::message_id:
        return reset_for_next_frame(datahandle_clone);
    case message_overlayfunc_set_v1::message_id:
        return reset_for_next_frame(overlayfunc_set);
    case message_overlayfunc_setdata_v1::message_id:
        return reset_for_next_frame(overlayfunc_setdata);
    case message_overlayfunc_remove_v1::message_id:
        return reset_for_next_frame(overlayfunc_remove);
    default:
        // Null leaves it to the caller to handle an id outside this list.
        return nullptr;
    }
}
