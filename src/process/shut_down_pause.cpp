// Before any Qt header, whose emit macro would break log_entry::emit.
#include "process/support/log.h"

#include "shut_down_pause.h"

#include <QObject>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Reads the seam's length on each call; a missing variable, text that strtol reads as zero or
// less, or a value above 60000 gives zero, which turns the seam off, so "250" pauses 250 ms and
// "90000" not at all.
std::chrono::milliseconds pause_length()
{
    const char* seam = std::getenv("PIXOLUNE_SHUT_DOWN_PAUSE_MS");
    const long value = seam ? std::strtol(seam, nullptr, 10) : 0;
    return std::chrono::milliseconds(value > 0 && value <= 60000 ? value : 0);
}

} // namespace

void shut_down_pause(const char* point)
{
    const std::chrono::milliseconds length = pause_length();
    if (length.count() == 0)
        return;
    log_entry(log_level::information).append(L"Shut-down paused: ").append(point).append(L".");
    std::this_thread::sleep_for(length);
}

// Connects only when the seam is on; the lambda keeps the `point` pointer itself, so the text it
// points to must outlive `object`.
void shut_down_pause_in_destruction(QObject& object, const char* point)
{
    if (pause_length().count() != 0)
        QObject::connect(&object, &QObject::destroyed, [point] { shut_down_pause(point); });
}
