/*
 * Builds a Windows icon file in memory. Each image is first encoded as a bottom-up 32-bit bitmap
 * with a BITMAPINFOHEADER and an empty AND mask. Then a 6-byte header, one 16-byte directory entry
 * per image and the bitmaps are written in the same order. The bitmaps are built first because
 * every directory offset depends on the sizes of the bitmaps before it.
 */
#include "ico_file.h"

#include <QDataStream>

namespace {

constexpr quint32 bitmapInfoHeaderSize = 40;
constexpr quint32 directoryEntrySize = 16;
constexpr quint32 fileHeaderSize = 6;

// Rows of the 1-bit AND mask are padded to 32 bits; the mask stays clear,
// the alpha channel carries the shape.
quint32 maskRowBytes(int width)
{
    // For example, width 16 gives (16+31)/32*4 = 4 bytes and width 48 gives 8.
    return quint32((width + 31) / 32 * 4);
}

QByteArray bitmapData(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // Only the width is read, so each image must be square.
    const int size = image.width();
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 pixelBytes = quint32(size) * quint32(size) * 4;
    const quint32 maskBytes = maskRowBytes(size) * quint32(size);
    // The height is doubled because the format counts colour rows and mask rows together; the size
    // field covers both, e.g. 16 pixels give 1024 + 64 = 1088 bytes.
    out << bitmapInfoHeaderSize << qint32(size) << qint32(size * 2) << quint16(1) << quint16(32) << quint32(0)
        << (pixelBytes + maskBytes) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Bottom row first, blue, green, red, alpha.
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x])) << quint8(qAlpha(row[x]));
    }
    data.append(QByteArray(int(maskBytes), '\0'));
    return data;
}

} // namespace

QByteArray icoFileData(const QList<QImage>& images)
{
    QList<QByteArray> bitmaps;
    for (const QImage& image : images)
        bitmaps.append(bitmapData(image));

    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Reserved 0, type 1 for an icon, then the image count.
    out << quint16(0) << quint16(1) << quint16(images.size());
    // The first bitmap starts after the header and all the entries: with four images, 6 + 64 = 70.
    quint32 offset = fileHeaderSize + directoryEntrySize * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        // A size of 256 is written as 0.
        const quint8 sizeByte = quint8(size >= 256 ? 0 : size);
        // The colour count and reserved bytes are 0, with one plane and 32 bits per pixel.
        out << sizeByte << sizeByte << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(bitmaps[i].size()) << offset;
        offset += quint32(bitmaps[i].size());
    }
    for (const QByteArray& bitmap : bitmaps)
        out.writeRawData(bitmap.constData(), bitmap.size());
    return file;
}
