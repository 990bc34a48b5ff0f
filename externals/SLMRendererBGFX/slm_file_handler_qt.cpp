// Before any Qt header, whose emit macro would break log_entry::emit.
#include "process/support/log.h"

#include "slm_file_handler_qt.h"

#include "data/color_table.h"

#include <QColor>
#include <QFileInfo>
#include <QImageReader>
#include <QString>
#include <QVector>

#include <algorithm>
#include <limits>

namespace {

// Null and the empty string both count as no name, so load and save answer NoFileName for either.
bool hasName(const wchar_t* fileName)
{
    return fileName && *fileName;
}

// An Indexed8 palette whose entry i is the opaque grey (i, i, i).
bool isPlainGreyRamp(const QImage& image)
{
    // The palette is read before the format test; any image that is not Indexed8, or has an empty
    // palette, is not a ramp.
    const QVector<QRgb> colors = image.colorTable();
    if (image.format() != QImage::Format_Indexed8 || colors.isEmpty())
        return false;
    // A palette shorter than 256 entries still passes when each entry matches its index: for
    // example 4 entries (0,0,0,255) to (3,3,3,255) pass, while one entry of (0,0,1,255) fails.
    for (int i = 0; i < colors.size(); ++i) {
        if (colors[i] != qRgba(i, i, i, 255))
            return false;
    }
    return true;
}

std::shared_ptr<SLMData::ColorTable> colorTableOf(const QImage& image)
{
    const QVector<QRgb> colors = image.colorTable();
    // When create gives no table, the loop's `table &&` test stops it before the first entry and
    // null is returned. Each channel maps 0..255 to 0..1, so 128 becomes about 0.502; the
    // palette's alpha is dropped.
    std::shared_ptr<SLMData::ColorTable> table = SLMData::ColorTable::create(colors.size());
    for (int i = 0; table && i < colors.size(); ++i) {
        SLMData::ColorTable::Entry& entry = table->entries()[i];
        entry.red = float(qRed(colors[i])) / 255.0f;
        entry.green = float(qGreen(colors[i])) / 255.0f;
        entry.blue = float(qBlue(colors[i])) / 255.0f;
    }
    return table;
}

} // namespace

QImage::Format SLMFileHandlerQt::qtFormatOf(int32_t format)
{
    switch (format) {
    case SLMData::Grayscale8:
        return QImage::Format_Grayscale8;
    case SLMData::RGB24:
        return QImage::Format_RGB888;
    case SLMData::RGBA32:
        return QImage::Format_RGBA8888;
    default:
        return QImage::Format_Invalid;
    }
}

int32_t SLMFileHandlerQt::toImageData(const QImage& image, QImage& kept, SLMImageData& data)
{
    // 1-bit images are converted to Grayscale8 so that they take the 8-bit path. Every other image
    // is assigned to `kept` as it is. The table is reset so that a reused `data` never keeps an
    // earlier image's table.
    kept = image.depth() == 1 ? image.convertToFormat(QImage::Format_Grayscale8) : image;
    data.colorTable.reset();
    switch (kept.depth()) {
    case 8:
        data.format = SLMData::Grayscale8;
        // Alpha8, Grayscale8 and an Indexed8 grey ramp hand their bytes over as grey levels. Any
        // other 8-bit palette keeps its bytes as indices and sends its colours along as a colour
        // table.
        if (kept.format() != QImage::Format_Alpha8 && kept.format() != QImage::Format_Grayscale8 &&
            !isPlainGreyRamp(kept))
            data.colorTable = colorTableOf(kept);
        break;
    case 24:
        // Other 24-bit layouts are repacked so that each pixel's bytes are red, green, blue.
        if (kept.format() != QImage::Format_RGB888)
            kept = kept.convertToFormat(QImage::Format_RGB888);
        data.format = SLMData::RGB24;
        break;
    case 32:
        // These three formats already lay out red, green, blue, alpha bytes in memory. Others,
        // such as 0xAARRGGBB word formats, are converted.
        if (kept.format() != QImage::Format_RGBX8888 && kept.format() != QImage::Format_RGBA8888 &&
            kept.format() != QImage::Format_RGBA8888_Premultiplied)
            kept = kept.convertToFormat(QImage::Format_RGBA8888);
        data.format = SLMData::RGBA32;
        break;
    default:
        // For other depths, such as 16-bit, the image is dropped so that no pixels are handed out.
        kept = QImage();
        return UnsupportedFormat;
    }
    data.width = kept.width();
    data.height = kept.height();
    data.pitch = kept.bytesPerLine();
    // The pointer is into `kept`'s buffer, so it stays valid only while `kept` lives unchanged.
    data.pixels = kept.constBits();
    return Done;
}

int32_t SLMFileHandlerQt::load(const wchar_t* fileName, LoadCallback callback, void* user)
{
    if (!hasName(fileName))
        return NoFileName;
    const QString name = QString::fromWCharArray(fileName);
    if (!QFileInfo(name).isFile())
        return FileNotFound;
    QImage image;
    const int32_t decoded = decode(name, image);
    if (decoded != Done)
        return decoded;
    // `kept` lives in this frame until after the callback, which is what keeps `data.pixels` valid
    // during the call.
    QImage kept;
    SLMImageData data;
    const int32_t converted = toImageData(image, kept, data);
    if (converted != Done)
        return converted;
    // Without a callback the file is still read and converted, and the answer is Done.
    if (callback)
        callback(fileName, &data, user);
    return Done;
}

int32_t SLMFileHandlerQt::decode(const QString& name, QImage& image) const
{
    // A file of a few bytes may declare billions of pixels, which a decoder
    // would allocate and fill before any later check.
    QImageReader reader(name);
    // The size comes from the file's header alone. A format that declares no size, or a file no
    // reader recognises, answers NotAnImage, so the renderer goes on to the next handler.
    const QSize declared = reader.size();
    if (!declared.isValid())
        return NotAnImage;
    // The unsigned casts turn a negative declared side into a huge one, which is refused too. For
    // example, with a largest side of 8192, a file declaring 10000 x 10 answers TooLarge.
    if (uint32_t(declared.width()) > largestSide_ || uint32_t(declared.height()) > largestSide_) {
        log_debug(log_level::error, L"SLMFileHandlerQt::load: ", name.toStdWString(), L" declares ",
                  declared.width(), L"x", declared.height(), L" pixels; not decoded.");
        return TooLarge;
    }
    if (!reader.read(&image))
        return NotAnImage;
    // A decoder that produces more pixels than the header declared would escape the size check
    // above, so such a file is treated as not an image.
    if (image.width() > declared.width() || image.height() > declared.height())
        return NotAnImage;
    return Done;
}

int32_t SLMFileHandlerQt::save(const wchar_t* fileName, const SLMImageData* data, bool flipHorizontal,
                               bool flipVertical)
{
    if (!hasName(fileName))
        return NoFileName;
    if (!data || !data->pixels)
        return NoPixels;
    if (data->width < 1)
        return InvalidWidth;
    if (data->height < 1)
        return InvalidHeight;
    QImage::Format format = qtFormatOf(data->format);
    if (format == QImage::Format_Invalid)
        return UnsupportedFormat;
    // A non-empty colour table makes the save an 8-bit palette image, and only Grayscale8 pixels
    // can be indices into it.
    const bool indexed = data->colorTable && data->colorTable->count > 0;
    if (indexed) {
        if (data->format != SLMData::Grayscale8)
            return UnsupportedFormat;
        format = QImage::Format_Indexed8;
    }

    // Rows as the data lay them out, so that any width keeps its pixels.
    const int64_t pitch =
        std::max<int64_t>(data->pitch, int64_t(data->width) * SLMData::formatBytesPerPixel(data->format));
    // QImage takes the row length as an int, so a longer row cannot be wrapped.
    if (pitch > std::numeric_limits<int>::max())
        return UnsupportedFormat;
    // The wrapped image reads the caller's buffer in place. The flips and the palette are applied
    // to the image that mirrored returns.
    const QImage wrapped(static_cast<const uchar*>(data->pixels), data->width, data->height, int(pitch), format);
    QImage image = wrapped.mirrored(flipHorizontal, flipVertical);
    if (indexed) {
        QVector<QRgb> colors;
        colors.reserve(data->colorTable->count);
        const SLMData::ColorTable::Entry* entries = data->colorTable->entries();
        for (int32_t i = 0; i < data->colorTable->count; ++i) {
            QColor color;
            // Each table colour becomes an opaque palette entry, with its 0..1 floats scaled back
            // to 0..255.
            color.setRgbF(entries[i].red, entries[i].green, entries[i].blue, 1.0);
            colors.push_back(color.rgba());
        }
        image.setColorTable(colors);
    }
    // QImage::save picks the file format from the extension. Any failure to write answers
    // NoFileName, as the result codes document.
    return image.save(QString::fromWCharArray(fileName)) ? Done : NoFileName;
}
