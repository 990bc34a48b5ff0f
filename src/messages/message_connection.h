#pragma once
// The SDK link's connection with one object for every message id, built once
// and reused for every frame of its id.

#include "canvas_messages.h"
#include "color_matrix_message.h"
#include "config_messages.h"
#include "datahandle_messages.h"
#include "datahandle_update_messages.h"
#include "load_messages.h"
#include "network/connection.h"
#include "overlay_messages.h"
#include "preview_window_message.h"
#include "process_messages.h"
#include "time_messages.h"
#include "zernike_values_message.h"

#include <cstddef>
#include <cstdint>

class connection : public quorvel::network::connection {
public:
    static constexpr size_t message_buffer_bytes = 1u << 20;

    connection() : quorvel::network::connection(message_buffer_bytes) {}

    // The id's object with its fields reset for the next frame; null for an
    // id without a message.
    ::message* message_for_id(uint32_t id) override;

protected:
    message_load_filename_v1 load_filename;
    message_config_slm_v1 config_slm;
    message_process_action_v1 process_action;
    message_preview_window_v1 preview_window;
    message_load_data_v1 load_data;
    message_slm_info_v1 slm_info;
    message_color_matrix_v1 color_matrix;
    message_rendering_mode_v1 rendering_mode;
    message_zernike_values_v1 zernike_values;
    message_datahandle_release_v1 datahandle_release;
    message_datahandle_update_v1 datahandle_update;
    message_datahandle_update_data_v1 datahandle_update_data;
    message_datahandle_show_v1 datahandle_show;
    message_sync_time_v1 sync_time;
    message_sync_time_request_v1 sync_time_request;
    message_process_quit_v1 process_quit;
    message_canvas_data_v1 canvas_data;
    message_canvas_update_v1 canvas_update;
    message_datahandle_clone_v1 datahandle_clone;
    message_overlayfunc_set_v1 overlayfunc_set;
    message_overlayfunc_setdata_v1 overlayfunc_setdata;
    message_overlayfunc_remove_v1 overlayfunc_remove;
};
