// What the messages about the process, the client and the preview window do.

#include "connection_process.h"
#include "process/support/log.h"
#include "SLMRendererBGFX/platform/monotonic_clock.h"
#include "SLMRendererBGFX/slm_manager.h"
#include "ui/tray/tray_icon.h"

#include <QCoreApplication>
#include <QRect>

#include <array>

namespace {

// The short names of API ids 1 to 6.
constexpr std::array<const char*, 6> api_short_names = {"ansic", "cpp", "python", "matlab", "octave", "labview"};

// How much of a text that a client chose is logged: a name of megabytes
// would fill the log.
constexpr size_t logged_client_text_bytes = 1024;

const char* api_short_name(uint8_t api_id)
{
    return api_id >= 1 && api_id <= api_short_names.size() ? api_short_names[api_id - 1] : "unknown";
}

} // namespace

bool message_config_slm_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    // Written whatever the debug switch says.
    log_entry(log_level::information).append(L"Configuration:");
    log_entry(log_level::information).append(L"  API ID:   ").append(int(api_id));
    log_entry(log_level::information).append(L"  API Name: ").append_cut(api_name, logged_client_text_bytes);
    log_entry(log_level::information).append(L"  API Bits: ").append(int(bits));
    // The tray's fields belong to the main thread: handed over there.
    link.tray.setClientFacts(instance, api_id, api_short_name(api_id), api_name);

    message_slm_info_v1 answer;
    if (const DeviceInfo* device = link.manager.device) {
        answer.width = device->width;
        answer.height = device->height;
        answer.refresh_rate = device->refreshRate;
        answer.pixel_size = device->pixelSize;
    }
    link.send(answer);
    return true;
}

bool message_process_action_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    switch (action) {
    case 0:
        // Posted unless this is the tray's own thread: neither is thread-safe.
        // The dialogs go first, as their Cancel does: Qt's quit would end
        // their loops with no answer, which a question whether to replace a
        // file takes for a yes. Serving itself is stopped by the message handler.
        QMetaObject::invokeMethod(&link.tray, [&tray = link.tray] {
            tray.endDialogs();
            QCoreApplication::quit();
        }, Qt::AutoConnection);
        break;
    case 1:
        link.manager.close();
        break;
    case 2:
        link.announce_quit = true;
        break;
    default:
        break;
    }
    return true;
}

bool message_preview_window_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    if (has(settings_part))
        emit link.tray.setPreviewWindowSettingsThreadSafe(static_cast<int>(settings), zoom);
    if (has(geometry_part))
        emit link.tray.setPreviewWindowGeometryThreadSafe(QRect(x, y, width, height));
    if (has(visibility_part)) {
        if (show)
            emit link.tray.showPreviewWindowThreadSafe();
        else
            emit link.tray.closePreviewWindowThreadSafe();
    }
    return true;
}

bool message_sync_time_request_v1::execute(connection_process& link, std::atomic<uint8_t>&)
{
    message_sync_time_v1 answer;
    answer.time = static_cast<uint64_t>(monotonicNanoseconds());
    link.send(answer);
    return true;
}
