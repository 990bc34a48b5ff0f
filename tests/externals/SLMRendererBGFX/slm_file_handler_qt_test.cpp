/*
 * Tests the Qt image file handler: loads of files written by QImage::save into a temporary folder,
 * conversion of QImage formats into SLMImageData, refused loads and saves, and round trips from
 * save to load. Every load goes through the fixture's `load`, which passes `keep` as the callback
 * so the pixels are copied into a Loaded during the call. It also checks that the callback ran
 * exactly once when the handler answers Done and never otherwise. Paths are handed over as wide
 * strings because the handler takes wchar_t names.
 */
#include "data/color_table.h"
#include "slm_file_handler_qt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// What a load delivered, copied while the pixels were valid.
struct Loaded {
    // Callback runs; the fixture's load expects 1 after Done and 0 after any refusal.
    int calls = 0;
    SLMImageData data;
    std::vector<uint8_t> bytes;
};

// Load callback with `user` pointing at a Loaded: it copies the struct and pitch × height bytes,
// so row padding comes along and readers must index rows by data.pitch, not by width.
void keep(const wchar_t*, SLMImageData* data, void* user)
{
    auto& loaded = *static_cast<Loaded*>(user);
    ++loaded.calls;
    loaded.data = *data;
    const auto* pixels = static_cast<const uint8_t*>(data->pixels);
    // Both factors are widened to size_t before multiplying, so the byte count is not computed in
    // 32-bit int.
    loaded.bytes.assign(pixels, pixels + size_t(data->pitch) * size_t(data->height));
}

class FileHandlerQtTest : public ::testing::Test {
protected:
    // The file need not exist, which the refusal test relies on for missing.png.
    std::wstring path(const QString& name) const { return folder.filePath(name).toStdWString(); }

    // QImage::save picks the format from the suffix, ".png" everywhere here; a failed save is
    // reported but the path is still returned.
    std::wstring saved(const QImage& image, const QString& name) const
    {
        EXPECT_TRUE(image.save(folder.filePath(name))) << name.toStdString();
        return path(name);
    }

    // Checks the returned code and the callback count together, and returns the copy even after a
    // refusal, when it is empty.
    Loaded load(const std::wstring& name, int32_t expectedResult = SLMFileHandler::Done)
    {
        Loaded loaded;
        EXPECT_EQ(handler.load(name.c_str(), keep, &loaded), expectedResult);
        EXPECT_EQ(loaded.calls, expectedResult == SLMFileHandler::Done ? 1 : 0);
        return loaded;
    }

    // QTemporaryDir removes the folder and every file written into it when the fixture is
    // destroyed.
    QTemporaryDir folder;
    SLMFileHandlerQt handler;
};

// One-row Format_Indexed8 image in which pixel i holds index i, so kept indices come back as 0, 1,
// 2…; three colours give the bytes 0, 1, 2.
QImage indexed(const QVector<QRgb>& colors)
{
    QImage image(colors.size(), 1, QImage::Format_Indexed8);
    image.setColorTable(colors);
    for (int i = 0; i < colors.size(); ++i)
        image.setPixel(i, 0, uint(i));
    return image;
}

TEST_F(FileHandlerQtTest, ImageFilesByTheirDepth)
{
    // Only pixel (1, 0) is set, and it maps to white, so the first loaded bytes are 0, 255, 0: one
    // bit becomes a 0-or-255 grey level. A width of 9 leaves each row short of a whole number of
    // bytes.
    QImage mono(9, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(1, 0, 1);
    // The ramp's entry i is grey i, so index and grey level agree; the case expects its table
    // dropped, while the three-colour palette keeps all 3 entries.
    QVector<QRgb> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.push_back(qRgb(i, i, i));
    // Filled with r 10, g 20, b 30, a 40; the case expects exactly those bytes first, which is R,
    // G, B, A order in RGBA32.
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 40));
    QImage deep(4, 4, QImage::Format_Grayscale16);
    deep.fill(Qt::gray);
    QImage wide(4, 4, QImage::Format_RGBX64);
    wide.fill(Qt::red);

    struct Case {
        const char* name;
        std::wstring file;
        int32_t result;
        int32_t format;
        int32_t colors;               // entries of the colour table; 0 = none
        std::vector<uint8_t> firstBytes;
    };
    const Case cases[] = {
        {"1-bit", saved(mono, "mono.png"), 0, SLMData::Grayscale8, 0, {0, 255, 0}},
        {"8-bit palette", saved(indexed({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}), "palette.png"), 0,
         SLMData::Grayscale8, 3, {0, 1, 2}},
        {"8-bit grey ramp", saved(indexed(ramp), "ramp.png"), 0, SLMData::Grayscale8, 0, {0, 1, 2}},
        {"32-bit ARGB", saved(argb, "argb.png"), 0, SLMData::RGBA32, 0, {10, 20, 30, 40}},
        {"16-bit", saved(deep, "deep.png"), SLMFileHandler::UnsupportedFormat, 0, 0, {}},
        {"48-bit", saved(wide, "wide.png"), SLMFileHandler::UnsupportedFormat, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper already checks the code and the callback count, so refused cases skip the
        // content checks.
        const Loaded loaded = load(c.file, c.result);
        if (c.result != SLMFileHandler::Done)
            continue;
        EXPECT_EQ(loaded.data.format, c.format);
        // A missing table counts as 0 entries, matching the 0 of the table-less cases.
        EXPECT_EQ(loaded.data.colorTable ? loaded.data.colorTable->count : 0, c.colors);
        // Asserted first so the slice below cannot read past the loaded bytes.
        ASSERT_GE(loaded.bytes.size(), c.firstBytes.size());
        EXPECT_EQ(std::vector<uint8_t>(loaded.bytes.begin(), loaded.bytes.begin() + long(c.firstBytes.size())),
                  c.firstBytes);
    }
}

// Calls toImageData directly: every 8-bit image becomes Grayscale8, and only the ramp with a
// translucent entry keeps its table.
TEST_F(FileHandlerQtTest, EightBitImagesAndTheirTables)
{
    QVector<QRgb> ramp;
    for (int i = 0; i < 4; ++i)
        ramp.push_back(qRgb(i, i, i));
    QVector<QRgb> translucentRamp = ramp;
    // Alpha 128 on entry 2 makes the table more than a plain opaque grey ramp, and the case
    // expects all 4 entries kept.
    translucentRamp[2] = qRgba(2, 2, 2, 128);
    // Pixel 1 holds 77; the check after the loop shows the alpha value arrives unchanged as a grey
    // level.
    QImage alpha(2, 1, QImage::Format_Alpha8);
    alpha.fill(0);
    alpha.bits()[1] = 77;

    struct Case {
        const char* name;
        QImage image;
        int32_t colors;
    };
    const Case cases[] = {
        {"grey ramp", indexed(ramp), 0},
        {"ramp with a translucent grey", indexed(translucentRamp), 4},
        {"alpha", alpha, 0},
        {"grey", QImage(3, 1, QImage::Format_Grayscale8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage kept;
        SLMImageData data;
        ASSERT_EQ(SLMFileHandlerQt::toImageData(c.image, kept, data), SLMFileHandler::Done);
        EXPECT_EQ(data.format, SLMData::Grayscale8);
        EXPECT_EQ(data.colorTable ? data.colorTable->count : 0, c.colors);
    }
    // Reused for two more conversions, each of which overwrites kept and data.
    QImage kept;
    SLMImageData data;
    ASSERT_EQ(SLMFileHandlerQt::toImageData(alpha, kept, data), SLMFileHandler::Done);
    EXPECT_EQ(static_cast<const uint8_t*>(data.pixels)[1], 77);

    // Channels become floats of value / 255: 51 gives 0.2, 102 gives 0.4, 255 gives 1.0.
    ASSERT_EQ(SLMFileHandlerQt::toImageData(indexed({qRgb(51, 102, 255)}), kept, data), SLMFileHandler::Done);
    const SLMData::ColorTable::Entry entry = data.colorTable->entries()[0];
    EXPECT_FLOAT_EQ(entry.red, 0.2f);
    EXPECT_FLOAT_EQ(entry.green, 0.4f);
    EXPECT_FLOAT_EQ(entry.blue, 1.0f);
}

TEST_F(FileHandlerQtTest, FilesThatCannotBeLoaded)
{
    // A .png suffix on text: the handler must look at the contents to answer NotAnImage.
    QFile text(folder.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image\n");
    text.close();
    struct Case {
        const wchar_t* name;
        int32_t result;
    };
    const std::wstring directory = folder.path().toStdWString();
    const std::wstring textFile = path("notes.png");
    const std::wstring missing = path("missing.png");
    // Null and empty names are both NoFileName; a directory is answered like a missing file.
    const Case cases[] = {
        {nullptr, SLMFileHandler::NoFileName},
        {L"", SLMFileHandler::NoFileName},
        {directory.c_str(), SLMFileHandler::FileNotFound},
        {missing.c_str(), SLMFileHandler::FileNotFound},
        {textFile.c_str(), SLMFileHandler::NotAnImage},
    };
    for (const Case& c : cases) {
        Loaded loaded;
        EXPECT_EQ(handler.load(c.name, keep, &loaded), c.result) << (c.name ? QString::fromWCharArray(c.name).toStdString() : "null");
        // No refusal may reach the callback.
        EXPECT_EQ(loaded.calls, 0);
    }
}

TEST_F(FileHandlerQtTest, SavingRefusals)
{
    // 16 bytes cover the largest case read, the float one: 2 rows at pitch 8.
    uint8_t pixels[16] = {};
    // A two-entry table, only to show that RGB24 with a table is refused.
    const auto table = SLMData::ColorTable::create(2);
    struct Case {
        const char* name;
        std::wstring file;
        SLMImageData data;
        int32_t result;
    };
    // Fields in order: width, height, format, pitch, pixels, colour table. Only the unknown folder
    // fails after the arguments are checked.
    const Case cases[] = {
        {"no name", L"", {2, 2, SLMData::Grayscale8, 2, pixels, nullptr}, SLMFileHandler::NoFileName},
        {"no pixels", path("a.png"), {2, 2, SLMData::Grayscale8, 2, nullptr, nullptr}, SLMFileHandler::NoPixels},
        {"width 0", path("a.png"), {0, 2, SLMData::Grayscale8, 2, pixels, nullptr}, SLMFileHandler::InvalidWidth},
        {"height 0", path("a.png"), {2, 0, SLMData::Grayscale8, 2, pixels, nullptr}, SLMFileHandler::InvalidHeight},
        {"float", path("a.png"), {2, 2, SLMData::GrayscaleFloat, 8, pixels, nullptr}, SLMFileHandler::UnsupportedFormat},
        {"RGB24 with a table", path("a.png"), {2, 2, SLMData::RGB24, 6, pixels, table}, SLMFileHandler::UnsupportedFormat},
        {"no such folder", path("missing/a.png"), {2, 2, SLMData::Grayscale8, 2, pixels, nullptr}, SLMFileHandler::NoFileName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handler.save(c.file.c_str(), &c.data, false, false), c.result) << c.name;
    // Five cases name a.png; its absence shows a refusal writes no file, not even a partial one.
    EXPECT_FALSE(QFile::exists(folder.filePath("a.png"))) << "nothing written";
    // cases[1] has no pixels yet the answer is NoFileName, so the name is checked before the
    // pixels.
    EXPECT_EQ(handler.save(nullptr, &cases[1].data, false, false), SLMFileHandler::NoFileName);
}

TEST_F(FileHandlerQtTest, OddWidthsRoundTripAtTheirOwnPitch)
{
    // 101 x 64 RGB24 rows without a gap: Qt's own rows would be 304 bytes.
    struct Case {
        int32_t format, width, pitch;
        bool flip;
    };
    // RGB24 at pitch 303 = 101 × 3 has no gap; pitch 310 leaves 7 padding bytes per row; the
    // 7-wide grey image is saved flipped.
    for (const Case& c : {Case{SLMData::RGB24, 101, 303, false}, Case{SLMData::RGB24, 101, 310, false},
                          Case{SLMData::Grayscale8, 7, 7, true}}) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " pitch " << c.pitch);
        const int32_t height = 64;
        const int32_t bytesPerPixel = SLMData::formatBytesPerPixel(c.format);
        // Padding is filled with 0xEE and only the first width × bytesPerPixel bytes of each row
        // get the pattern, so any padding written out would show as wrong pixels.
        std::vector<uint8_t> pixels(size_t(c.pitch) * height, 0xEE);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t i = 0; i < c.width * bytesPerPixel; ++i)
                pixels[size_t(y * c.pitch + i)] = uint8_t(y * 31 + i * 7);
        const SLMImageData data{c.width, height, c.format, c.pitch, pixels.data(), nullptr};
        const std::wstring file = path("round.png");
        // The third argument mirrors the rows horizontally, as the sourceX check below shows.
        ASSERT_EQ(handler.save(file.c_str(), &data, c.flip, false), SLMFileHandler::Done);

        const Loaded loaded = load(file);
        ASSERT_EQ(loaded.data.width, c.width);
        ASSERT_EQ(loaded.data.height, height);
        // PNG keeps colour images as 32-bit ones: every pixel comes back, opaque.
        const int32_t loadedBytes = c.format == SLMData::RGB24 ? 4 : 1;
        // Counts every mismatch but reports only the first three.
        int wrong = 0;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                // With flip and width 7, loaded x = 0 is compared with source x = 6.
                const int32_t sourceX = c.flip ? c.width - 1 - x : x;
                for (int32_t b = 0; b < bytesPerPixel; ++b) {
                    // Loaded rows are read at the loaded pitch and 4 bytes per pixel for RGB24,
                    // while the source uses its own pitch and 3.
                    const uint8_t got = loaded.bytes[size_t(y * loaded.data.pitch + x * loadedBytes + b)];
                    if (got != pixels[size_t(y * c.pitch + sourceX * bytesPerPixel + b)] && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " byte " << b;
                }
                // The fourth byte of each loaded colour pixel is alpha and must be 255.
                if (loadedBytes == 4 && loaded.bytes[size_t(y * loaded.data.pitch + x * 4 + 3)] != 255 && ++wrong <= 3)
                    ADD_FAILURE() << "alpha of " << x << "," << y;
            }
        }
    }
}

TEST_F(FileHandlerQtTest, GreyLevelsWithATableAreSavedAsAPalette)
{
    const auto table = SLMData::ColorTable::create(3);
    // Entries run red, green, blue, alpha: entry 1 is red and entry 2 blue; entry 0 stays as
    // created.
    table->entries()[1] = {1.0f, 0.0f, 0.0f, 0.0f};
    table->entries()[2] = {0.0f, 0.0f, 1.0f, 0.0f};
    const uint8_t indices[4] = {0, 1, 2, 1};
    const SLMImageData data{4, 1, SLMData::Grayscale8, 4, indices, table};
    const std::wstring file = path("indexed.png");
    ASSERT_EQ(handler.save(file.c_str(), &data, false, false), SLMFileHandler::Done);
    const Loaded loaded = load(file);
    EXPECT_EQ(loaded.data.format, SLMData::Grayscale8);
    ASSERT_TRUE(loaded.data.colorTable);
    ASSERT_EQ(loaded.data.colorTable->count, 3);
    EXPECT_EQ(loaded.data.colorTable->entries()[1].red, 1.0f);
    EXPECT_EQ(loaded.data.colorTable->entries()[2].blue, 1.0f);
    // The indices, not the colours, come back as the pixel bytes.
    EXPECT_EQ(std::vector<uint8_t>(loaded.bytes.begin(), loaded.bytes.begin() + 4),
              (std::vector<uint8_t>{0, 1, 2, 1}));
}

} // namespace
