#pragma once
// Image file loaders and savers. The renderer asks its handlers in turn; a
// handler that reads the file hands the pixels to the caller's callback,
// which prepares what it needs before the pixels go.

#include "data/color_table.h"

#include <cstdint>
#include <memory>

// Pixels read from or written to an image file.
struct SLMImageData {
    int32_t width = 0;
    int32_t height = 0;
    // An SLMData::Format.
    int32_t format = 0;
    // Bytes from one row to the next.
    int32_t pitch = 0;
    // Valid only during the call that delivers them.
    const void* pixels = nullptr;
    // May be empty.
    std::shared_ptr<SLMData::ColorTable> colorTable;
};

class SLMFileHandler {
public:
    // Results of load and save.
    enum Result : int32_t {
        Done = 0,
        NoFileName = 2,     // load and save; save: also the file could not be written
        FileNotFound = 3,
        NotAnImage = 4,     // also: this handler declines the file, ask the next one
        NoPixels = 5,
        InvalidWidth = 6,
        InvalidHeight = 7,
        UnsupportedFormat = 8,
        TooLarge = 22,      // load: the image declares more pixels a side than a texture takes
    };

    using LoadCallback = void (*)(const wchar_t* fileName, SLMImageData* data, void* user);

    // Reads the file (null or empty: NoFileName) and calls `callback` on this
    // thread before returning Done; the callback is not called otherwise.
    virtual int32_t load(const wchar_t* fileName, LoadCallback callback, void* user) = 0;
    virtual int32_t save(const wchar_t* fileName, const SLMImageData* data, bool flipHorizontal,
                         bool flipVertical) = 0;
    virtual ~SLMFileHandler() = default;
};
