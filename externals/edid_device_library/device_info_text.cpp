// A device described as text, for the log and the system information report.

#include "device_detection.h"
#include "latin1.h"
#include "process/support/log.h"

#include <locale>
#include <sstream>

namespace {

std::string narrow(const wchar_t* text)
{
    // A null name becomes an empty string instead of being passed to the conversion.
    return text ? wide_to_latin1_low_bytes(text) : std::string();
}

} // namespace

void DeviceGetInfoText(DeviceDetectionHandle* handle, const DeviceInfo* info, std::string& out)
{
    if (!handle || !info)
        return;
    std::ostringstream text;
    // The classic locale keeps numbers free of grouping marks whatever the global locale is, so a
    // width of 1920 prints as 1920, never 1,920.
    text.imbue(std::locale::classic());
    text << "Screen X:   " << info->x << "\nScreen Y:   " << info->y << "\nScreen PX:  " << info->pixelsX
         << "\nScreen PY:  " << info->pixelsY << "\nScreen RR:  " << info->refreshRate;
    if (info->flags & DeviceFlagMosaic)
        text << "\nScreen Rows:" << int(info->rows) << "\nScreen Cols:" << int(info->cols);
    // std::hex stays on the stream until std::dec, so every hex field is followed by std::dec to
    // keep the later numbers decimal.
    text << "\nDevice ID:  0x" << std::hex << info->model << std::dec << "\nSerial:     " << info->serial
         << "\nPixel Size: " << info->pixelSize << "\nName:       " << narrow(info->name) << "\nFlags:      0x"
         << std::hex << info->flags << std::dec << "\nMode Count: " << info->modeCount
         << "\nMode Curr:  " << info->currentMode;
    for (int i = 0; i < info->modeCount; ++i) {
        const DeviceMode& mode = info->modes[i];
        text << "\nMode " << i << "     : " << mode.width << 'x' << mode.height << '@' << mode.refreshRate
             << "Hz  Flags: 0x" << std::hex << int(mode.flags) << "  Adapters: 0x" << int(mode.adapters) << std::dec;
    }
    if (const DeviceInfo* mirror = info->mirror) {
        text << "\nMirror: " << narrow(mirror->name) << "  Pos: " << mirror->x << 'x' << mirror->y << "  Res: "
             << mirror->width << 'x' << mirror->height << '@' << mirror->refreshRate << "Hz";
    }
    if (debug_logging) {
        // FindDevice waits for a running pass and matches by address. Only a block handed out from
        // this handle's own list yields these names; a copied block finds nothing.
        if (const DetectedDevice* device = DeviceDetectionFindDevice(handle, info)) {
            text << "\nDev Name:  " << wide_to_latin1_low_bytes(device->devName)
                 << "\nDev UID:   " << wide_to_latin1_low_bytes(device->devUid)
                 << "\nGPU Name:  " << wide_to_latin1_low_bytes(device->gpuName)
                 << "\nGPU UID:   " << wide_to_latin1_low_bytes(device->gpuUid);
        }
    }
    out = text.str();
}
