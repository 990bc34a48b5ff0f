/*
 * Runs the process from device selection to shut-down. choose_device fills the selection.
 * serve_with_device then initialises the renderer, opens the manager and serves on a
 * ProcessLoopThread while run_main_loop keeps Qt going on the main thread. After that it tears
 * down in a fixed order: handles, preview window, SLM, devices. serve_no_device serves on the main
 * thread instead, and in both paths a detected_devices guard ties the release of the devices to
 * the end of the function.
 */
#include "device_startup.h"

#include "edid_device_library/device_detection.h"
#include "exit_codes.h"
#include "exit_guard.h"
#include "moniselect/src/lib/ui/device_selection.h"
#include "process/support/log.h"
#include "process_loop_thread.h"
#include "process_server.h"
#include "process_texts.h"
#include "slm_manager_process.h"
#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "SLMRendererBGFX/loading/data_handle_creation.h"
#include "SLMRendererBGFX/slm_file_handler_qt.h"
#include "startup.h"
#include "ui/tray/tray_icon.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace {

// Releases the detected devices in the shut-down's place, and at the latest
// when start-up leaves by another way.
class detected_devices {
public:
    // Keeps a reference to the selection's detection handle, so the selection must outlive the
    // guard.
    explicit detected_devices(DeviceDetectionHandle& detection) : detection_(detection) {}
    detected_devices(const detected_devices&) = delete;
    detected_devices& operator=(const detected_devices&) = delete;
    // Covers the early return when the renderer fails to initialise, and serve_no_device, which
    // never calls release itself.
    ~detected_devices() { release(); }

    // A second release finds no list and does nothing.
    void release() { DeviceDetectionRelease(&detection_, 1); }

private:
    DeviceDetectionHandle& detection_;
};

// Handles the client did not release go with it, so that the renderer's
// shut-down deletes them. Nobody serves any more.
void release_handles_left()
{
    DataHandleRegistry::releaseAll();
}

} // namespace

bool choose_device(const process_options& options, DeviceSelectionResult& selection, TrayIcon& tray)
{
    log_debug(log_level::information, L"Show device selection.");
    // The selection counts as made only when SelectDevice returns 1; "-nogui" is passed inverted,
    // as whether the dialog may show.
    const bool chosen =
        SelectDevice(process_texts::product_name().c_str(), process_texts::version().c_str(),
                     process_texts::build().c_str(), process_texts::full_version().c_str(),
                     options.device_query.c_str(), !options.no_gui, options.adapter_selector.c_str(), selection) == 1;
    if (!chosen)
        return false;
    if (debug_logging) {
        // A device without a name is logged with an empty one.
        log_entry(log_level::information)
            .append(L"Set up device ")
            .append(selection.device->name ? selection.device->name : L"")
            .append(L" (")
            .append(selection.device->serial)
            .append(L") ...");
    }
    tray.setDevice(selection.detection, selection.device);
    DeviceDetectionWait(&selection.detection);
    log_debug(log_level::information, L"Open the SLM renderer.");
    return true;
}

int serve_with_device(DeviceSelectionResult& selection, SLMRenderer3D& renderer, const process_options& options,
                      TrayIcon& tray)
{
    detected_devices devices(selection.detection);
    RendererAdapterInfo adapter;
    adapter.description = selection.adapterDescription;
    adapter.luidLowPart = selection.adapterLuidLowPart;
    adapter.luidHighPart = uint32_t(selection.adapterLuidHighPart);
    // A nonzero "-gapi" overrides the selection: with "-gapi opengl" the renderer starts on OpenGL
    // whatever the selection chose.
    const int32_t kind = options.graphics_api != 0 ? options.graphics_api : selection.graphicsApi;
    // A failed initialise returns here, before the exit guard exists, and the devices' guard
    // releases them.
    if (const auto code = exit_code_for_initialize(renderer.initialize(kind, adapter)))
        return *code;
    const exit_guard guard;
    renderer.addFileHandler(new SLMFileHandlerQt(largestSide(textureSupport(renderer))), -1);

    SLMManagerProcess manager(&renderer, selection.detection, selection.device, tray);
    manager.open(); // Without the SLM screen the link is served all the same.
    tray.setManager(&manager);
    tray.setRenderer(&renderer);

    // The server runs on its own thread so that the main thread can keep Qt's events and the
    // tray's dialogs going in run_main_loop.
    ProcessLoopThread serving(manager, options.port, tray);
    serving.start(quorvel::threadex::normal, "process-loop");
    run_main_loop(serving, tray);

    log_debug(log_level::information, L"Quitting process, waiting for message loop.");
    // The result is read only after the join, once the thread can no longer change it.
    serving.join();
    const int exit_code = serving.result;
    release_handles_left();
    log_debug(log_level::information, L"Close preview window.");
    tray.destroyPreviewWindow();
    log_debug(log_level::information, L"Close SLM.");
    // The SLM is closed before the devices it was opened on are released.
    manager.close();
    log_debug(log_level::information, L"Release devices.");
    devices.release();
    return exit_code;
}

int serve_no_device(DeviceSelectionResult& selection, SLMRenderer3D& renderer, uint16_t port, TrayIcon& tray)
{
    detected_devices devices(selection.detection);
    SLMManagerProcess manager(&renderer, tray);
    // The result of serve_without_device is dropped, because this path always ends with
    // exit_no_device.
    serve_without_device(manager, port, tray);
    release_handles_left();
    return exit_no_device;
}

void run_main_loop(const ProcessLoopThread& thread, TrayIcon& tray)
{
    // The thread is polled rather than joined, so that Qt's events keep flowing while the server
    // runs.
    while (!thread.finished()) {
        QCoreApplication::processEvents();
        tray.checkDeviceInfoClosed();
        tray.checkAboutClosed();
        tray.checkUpdateDialogClosed();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
