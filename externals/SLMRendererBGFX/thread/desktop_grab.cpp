/*
 * Copies the SLM screen rectangle, as the desktop shows it, into a grab request's buffer. It
 * checks the buffer, its size and the format before capturing, and logs any part of the screen
 * that could not be read.
 */
#include "desktop_grab.h"

#include "data/slm_data.h"
#include "platform/desktop_capture.h"
#include "process/support/log.h"

#include <algorithm>

bool grabFromDesktop(const SLMRenderer::ScreenRect& screen, GrabDataRequest& request)
{
    if (!request.buffer)
        return false;
    // Negative sides count as 0, and the product is taken in 64 bits so that it cannot overflow;
    // e.g. 1920x1080 at 3 bytes per pixel needs 6220800 bytes.
    const uint64_t pixels = uint64_t(std::max(screen.width, 0)) * uint64_t(std::max(screen.height, 0));
    const uint64_t bytesPerPixel = uint64_t(SLMData::formatBytesPerPixel(request.format));
    if (request.bufferSize < pixels * bytesPerPixel)
        return false;
    if (request.format != SLMData::RGB24 && request.format != SLMData::RGBA32)
        return false;
    // The size is written back before the area check, so a caller also learns of a 0x0 screen
    // whose grab fails.
    request.width = screen.width;
    request.height = screen.height;
    if (pixels == 0)
        return false;
    const DesktopCapture capture = captureDesktopPicture(screen.x, screen.y, screen.width, screen.height,
                                                         request.format == SLMData::RGBA32,
                                                         static_cast<uint8_t*>(request.buffer));
    // A partial capture is logged with its shortfall and reported as a failure.
    if (!capture.whole())
        log_entry(log_level::warning)
            .append("The SLM screen at ")
            .append(screen.x)
            .append(",")
            .append(screen.y)
            .append(" ")
            .append(screen.width)
            .append("x")
            .append(screen.height)
            .append(" could not be captured from the desktop: ")
            .append(capture.shortfall())
            .append(".");
    return capture.whole();
}
