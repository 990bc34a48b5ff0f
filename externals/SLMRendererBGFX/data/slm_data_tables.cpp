// The fixed tables of data handles: error texts, state names, formats, and the
// packing of the size word.

#include "slm_data.h"

#include <iterator>

namespace {

// Indexed by code; null where a code has no text. The texts travel to clients
// as they are.
const char* const errorTexts[] = {
    "No Error",
    "The given SLM instance does not exist.",
    "The given file name is either zero or too long.",
    "The given file path does not exist.",
    "The given file format that is not supported.",
    "The given data is either zero or too long.",
    "The data width has to be greater than one.",
    "The data height has to be greater than one.",
    "The provided data format is not supported.",
    "An internal error occured when displaying the data.",
    "There is no more system memory available.",
    "There is no more video memory available.",
    "The given handle is invalid. It was already released or never loaded any data.",
    "The given duration in frames must be at least one and less than 256.",
    "The given phase wrap must be greater than zero.",
    "Waiting for the handle to reach the desired state timed out.",
    nullptr,
    nullptr,
    nullptr,
    "The number of Zernike values is invalid.",
    "The scale needs to be greater than zero.",
    "The value of a given enum is invalid.",
    "One of the arguments is invalid.",
    "The specified canvas does not exist.",
    "The data is locked to another canvas.",
    "The specified custom shader could not be found.",
    "The specified custom shader ha no data function.",
    "The custom shader could not be compiled.",
    "Failed to connect to host.",
    nullptr,
    "There was an internal error during the connection.",
    "The handle does not belong to the given instance.",
    "The canvas does not belong to the given instance.",
};

// Entry i names state value i, so the order must follow the state values; stateName bounds its
// index by StateCount.
const char* const stateNames[SLMData::StateCount] = {
    "Issued",
    "WaitingForProcessing",
    "LoadingFile",
    "ConvertingData",
    "ProcessingData",
    "WaitingForTransfer",
    "TransferringData",
    "ReadyToRender",
    "WaitingForRendering",
    "Rendering",
    "WaitingToBecomeVisible",
    "Visible",
    "Finished",
    "Error",
};

// Maps a format value to its name and its bytes per pixel, for example RGB24 to 3.
struct FormatEntry {
    int32_t format;
    const char* name;
    int32_t bytesPerPixel;
};

const FormatEntry formats[] = {
    {SLMData::Undefined, "Undefined", 0},
    {SLMData::Grayscale8, "Grayscale8", 1},
    {SLMData::GrayscaleFloat, "GrayscaleFloat", 4},
    {SLMData::GrayscaleDouble, "GrayscaleDouble", 8},
    {SLMData::RGB24, "RGB24", 3},
    {SLMData::RGBA32, "RGBA32", 4},
};

// Linear search over the six entries; an unknown format gives null.
const FormatEntry* findFormat(int32_t format)
{
    for (const FormatEntry& entry : formats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

} // namespace

const char* SLMData::errorText(int32_t code)
{
    // Negative codes and codes past the table give null, as do codes whose slot is null.
    if (code < 0 || code >= int32_t(std::size(errorTexts)))
        return nullptr;
    return errorTexts[code];
}

const char* SLMData::stateName(int32_t state)
{
    if (state < 0 || state >= StateCount)
        return nullptr;
    return stateNames[state];
}

void SLMData::formatName(int32_t format, std::string& name)
{
    // An unknown format leaves `name` as the caller passed it.
    if (const FormatEntry* entry = findFormat(format))
        name = entry->name;
}

int32_t SLMData::formatBytesPerPixel(int32_t format)
{
    const FormatEntry* entry = findFormat(format);
    // Unknown formats count 0 bytes per pixel.
    return entry ? entry->bytesPerPixel : 0;
}

int32_t SLMData::timeSpan(uint32_t a, uint32_t b)
{
    // A zero time on either side, or b earlier than a, gives -1; otherwise the difference, for
    // example a = 100 and b = 250 give 150.
    if (a == 0 || b == 0 || b < a)
        return -1;
    return int32_t(b - a);
}

uint64_t SLMData::packSize(Size size)
{
    // Width sits in bits 0-15, height in 16-31, pitch in 32-47 and format in 48-63; 1920 x 1080
    // with pitch 0 and format 0 packs to 70780800.
    return uint64_t(size.width) | uint64_t(size.height) << 16 | uint64_t(size.pitch) << 32 |
           uint64_t(size.format) << 48;
}

SLMData::Size SLMData::unpackSize(uint64_t word)
{
    // Each shift moves one field into the low 16 bits, and the uint16_t cast drops the rest, which
    // reverses packSize.
    return Size{uint16_t(word), uint16_t(word >> 16), uint16_t(word >> 32), uint16_t(word >> 48)};
}
