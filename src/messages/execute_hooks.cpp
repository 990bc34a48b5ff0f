// What the client's messages do in the process. The process server gives
// each its action; until it does, a decoded message does nothing.

#include "message_connection.h"

// Every definition here returns false, reporting the message as not carried out, and sends
// nothing. They define the same functions as the execute files of the process, so the two sets
// cannot be linked into one program.
bool message_load_filename_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_config_slm_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_process_action_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_preview_window_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_load_data_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_color_matrix_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_zernike_values_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_datahandle_release_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
// Message 120 is executed the same way.
bool message_datahandle_update_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_datahandle_show_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_sync_time_request_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_canvas_update_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
// A client waiting for an answer that the process's version would send, such as the clone's
// message 120, gets none from these.
bool message_datahandle_clone_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_overlayfunc_set_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_overlayfunc_setdata_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
bool message_overlayfunc_remove_v1::execute(connection_process&, std::atomic<uint8_t>&) { return false; }
