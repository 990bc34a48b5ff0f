// Handles made through the renderer's create operations appear on the SLM
// screen pixel for pixel: a grey pattern from memory and a colour image file.

#include "renderer_fixture.h"

#include "slm_file_handler_qt.h"

#include <QImage>

#include <filesystem>

namespace {

using RendererCreatedPixelsTest = RendererFixture;

// The screen (RGB24, top row first) with `image` (RGB24) centred on black.
std::vector<uint8_t> centredOnScreen(const std::vector<uint8_t>& image, int32_t width, int32_t height)
{
    std::vector<uint8_t> screen(size_t(RendererFixture::kWidth) * RendererFixture::kHeight * 3, 0);
    const int32_t left = (RendererFixture::kWidth - width) / 2, top = (RendererFixture::kHeight - height) / 2;
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(&image[size_t(y) * width * 3], size_t(width) * 3,
                    &screen[(size_t(top + y) * RendererFixture::kWidth + size_t(left)) * 3]);
    return screen;
}

TEST_F(RendererCreatedPixelsTest, AGreyPatternFromMemory)
{
    std::vector<uint8_t> grey(32 * 32), rgb;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            grey[size_t(y * 32 + x)] = uint8_t(x * 7 + y * 3 + 1);
    for (uint8_t value : grey)
        rgb.insert(rgb.end(), 3, value);
    SLMDataRef handle;
    // Memory mode 0: the pixels are used in place and given back before the call returns.
    renderer->createDataHandle(handle, grey.data(), 32, 32, SLMData::Grayscale8, 32, 0, 0.0f, 0, 21,
                               SLMData::CallerOwnsPixels, 1, nullptr, nullptr);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(handle->pixelMemoryReleased.load());
    ASSERT_EQ(show(handle), SLMData::NoError);
    settle();
    EXPECT_EQ(capture(), centredOnScreen(rgb, 32, 32));
}

TEST_F(RendererCreatedPixelsTest, AColourImageFile)
{
    renderer->addFileHandler(new SLMFileHandlerQt, -1);
    constexpr int32_t kFileWidth = 101, kFileHeight = 64;
    QImage image(kFileWidth, kFileHeight, QImage::Format_RGB888);
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < kFileHeight; ++y)
        for (int32_t x = 0; x < kFileWidth; ++x) {
            const QRgb colour = qRgb(x * 2 + 3, y * 4 + 1, (x + y) % 256);
            image.setPixel(x, y, colour);
            rgb.insert(rgb.end(), {uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour))});
        }
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "renderer_created_pixels.png";
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));

    SLMDataRef handle;
    renderer->createDataHandleFromFile(handle, file.wstring(), SLMData::ShowAfterLoading, 0.0f, 0, 22, 1);
    std::filesystem::remove(file);
    ASSERT_TRUE(handle);
    ASSERT_EQ(handle->errorCode.load(), SLMData::NoError);
    // Shown at creation: on the screen once the render thread has drawn it.
    settle();
    renderer->repaint(0);
    settle();
    EXPECT_EQ(capture(), centredOnScreen(rgb, kFileWidth, kFileHeight));
}

} // namespace
