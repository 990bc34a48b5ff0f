#pragma once
// Image files read and written through Qt's image classes. Kept apart from
// the renderer library so that only start-up, which adds the handler to the
// renderer, links Qt's GUI module for it.

#include "slm_file_handler.h"

#include <QImage>

class SLMFileHandlerQt : public SLMFileHandler {
public:
    // Images wider or higher than `largestSide` are refused before decoding.
    explicit SLMFileHandlerQt(uint32_t largestSide = SLMData::MaxSide) : largestSide_(largestSide) {}

    // The image read as Grayscale8 (1- and 8-bit images; an 8-bit palette
    // that is not a plain grey ramp becomes a colour table), RGB24 (24-bit)
    // or RGBA32 (32-bit, bytes red, green, blue, alpha in memory); other
    // depths give UnsupportedFormat. The size the file declares is checked
    // before anything is decoded (TooLarge); a file that does not declare
    // its size, or decodes to more pixels than it declared, is not an image.
    int32_t load(const wchar_t* fileName, LoadCallback callback, void* user) override;
    // Written in the format the name's extension asks for; Grayscale8 with a
    // colour table as an 8-bit palette image.
    int32_t save(const wchar_t* fileName, const SLMImageData* data, bool flipHorizontal, bool flipVertical) override;

    // `image` converted as load converts it into `kept`, which `data` points
    // into; Done or UnsupportedFormat.
    static int32_t toImageData(const QImage& image, QImage& kept, SLMImageData& data);
    // The Qt format of Grayscale8, RGB24 and RGBA32 pixels; Format_Invalid for others.
    static QImage::Format qtFormatOf(int32_t format);

private:
    // Reads the image only when its declared size is allowed.
    int32_t decode(const QString& name, QImage& image) const;

    uint32_t largestSide_;
};
