// The display process: started by the SDK library with "-port N", it shows
// the client's patterns on the SLM and answers on that port. The exit code
// tells the client how it ended.

// Before any Qt header, whose emit macro would break log_entry::emit.
#include "process/support/log.h"

#include "device_startup.h"
#include "moniselect/src/lib/ui/platform/gdk_backend.h"
#include "process_texts.h"
#include "session_bus_address.h"
#include "shut_down_pause.h"
#include "SLMRendererBGFX/slm_renderer_bgfx.h"
#include "startup.h"
#include "termination_watch.h"
#include "ui/tray/tray_icon.h"

#include <bgfx_gl/x11.h>

#include <QApplication>

#include <optional>

int main(int argc, char** argv)
{
    // Before Qt opens its X connection.
    bgfx_gl::prepareX11(log_line);
    install_process_handlers();
    return_large_blocks_to_system();
    start_logging();
    // One X display for every window, also the threads' and the children's.
    if (const auto code = settle_x_display(argc, argv))
        return *code;
    settle_session_bus();
    const QString folder = executable_folder();
    force_library_path(folder, default_library_paths_label);
    // Qt takes its own options out of these.
    qt_arguments qt = arguments_for_qt(argc, argv);
    // Qt's GTK theme (GNOME's, XFCE's and the like, or QT_QPA_PLATFORMTHEME's)
    // starts GTK as the application is made.
    std::optional<GtkStartOnX11> gtk_on_x11(std::in_place);
    QApplication application(qt.count(), qt.values());
    gtk_on_x11.reset();
    shut_down_pause_in_destruction(application, "Qt");
    force_library_path(folder, updated_library_paths_label);
    log_debug(log_level::information, L"Set up the trayicon.");
    TrayIcon tray(process_texts::tray_tool_tip());
    shut_down_pause_in_destruction(tray, "tray");
    const termination_watch termination(tray);
    const process_options options = read_options(qt.count(), qt.values());
    if (const auto code = exit_code_for_options(options))
        return *code;

    DeviceSelectionResult selection{};
    const bool chosen = choose_device(options, selection, tray);
    // Also without a device: the reduced server answers through it.
    SLMRendererBGFX renderer;
    const int exit_code = chosen ? serve_with_device(selection, renderer, options, tray)
                                 : serve_no_device(selection, renderer, options.port, tray);
    shut_down_pause("serving ended");
    return exit_code;
}
