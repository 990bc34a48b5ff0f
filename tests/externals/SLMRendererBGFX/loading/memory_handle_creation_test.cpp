/*
 * Checks createMemoryDataHandle and allocateImage: when client pixels are uploaded in place,
 * copied, converted to other formats or turned into a colour table, and how each memory mode gives
 * the pixels back. MemoryHandleTest::create passes a Pixels buffer, and optionally an Owner whose
 * giveBack callback records which memory came back and how often. Calls that block, either waiting
 * for the pixels to be released or waiting for a show's answer, run through std::async while the
 * test acts as render thread on the fixture's queue. unblock() sets pixelMemoryReleased after a
 * timeout so that the future's destructor does not wait forever.
 */
#include "creation_fixture.h"
#include "data/color_table.h"
#include "loading/pixel_conversion.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Client pixels: height rows `pitch` bytes apart, cycling through five colours.
struct Pixels {
    // pitch = width * bytes per pixel + extraPerRow. The pattern runs over the whole buffer, row
    // gaps included: each pixel's bytes are one of 0, 40, 80, 120 or 160 plus the channel index.
    // For RGB24 that gives 0,1,2 then 40,41,42.
    Pixels(int32_t width, int32_t height, int32_t format, int32_t extraPerRow = 0)
        : width(width), height(height), format(format),
          pitch(width * SLMData::formatBytesPerPixel(format) + extraPerRow), bytes(size_t(height) * size_t(pitch))
    {
        const int32_t bytesPerPixel = SLMData::formatBytesPerPixel(format);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i / size_t(bytesPerPixel) % 5 * 40 + i % size_t(bytesPerPixel));
    }
    // The value goes to byte x * sizeof(Value) of row y. memcpy copies its bytes whatever the
    // alignment of that address.
    template <typename Value>
    void setValue(int32_t x, int32_t y, Value value)
    {
        std::memcpy(bytes.data() + size_t(y) * size_t(pitch) + size_t(x) * sizeof(Value), &value, sizeof(Value));
    }

    int32_t width, height, format, pitch;
    std::vector<uint8_t> bytes;
};

// The counters are atomic because giveBack can run on the thread std::async started for create().
struct Owner {
    std::atomic<int> calls{0};
    std::atomic<void*> memory{nullptr};
};

void giveBack(void* memory, void* user)
{
    auto& owner = *static_cast<Owner*>(user);
    owner.memory = memory;
    ++owner.calls;
}

class MemoryHandleTest : public CreationTest {
protected:
    // giveBack is passed only when an owner is given, and the owner becomes the callback's user
    // pointer.
    SLMDataRef create(Pixels& pixels, int32_t memoryMode, uint32_t showFlags = 0, uint32_t id = 0,
                      int32_t canvas = SLMData::NoCanvas, Owner* owner = nullptr, float phaseWrap = 1.0f)
    {
        SLMDataRef out;
        createMemoryDataHandle(textures, out, pixels.bytes.data(), pixels.width, pixels.height, pixels.format,
                               pixels.pitch, showFlags, phaseWrap, canvas, id, memoryMode, 10,
                               owner ? giveBack : nullptr, owner);
        return out;
    }

    // Ends a creating call that waits for pixels nobody gives back.
    static void unblock(uint32_t id)
    {
        if (SLMDataRef handle = DataHandleRegistry::find(id))
            handle->pixelMemoryReleased = true;
    }
};

TEST_F(MemoryHandleTest, OnlyLargeImagesInANativeFormatTakeTheDirectPath)
{
    struct Case {
        int32_t format, width, height;
        uint32_t showFlags;
        bool floatTextures;
        bool direct;
    };
    // An 8-bit image goes direct only with both sides at least 64 and multiples of 4. RGB24 at 65
    // x 65 goes direct, so other formats need only the minimum size. A colour table, a float image
    // without float textures, or a double image always go through processing.
    const Case cases[] = {
        {SLMData::Grayscale8, 64, 64, 0, false, true},
        {SLMData::Grayscale8, 68, 64, 0, false, true},
        {SLMData::Grayscale8, 66, 64, 0, false, false}, // 8-bit sides must be multiples of 4
        {SLMData::Grayscale8, 64, 63, 0, false, false},
        {SLMData::RGB24, 65, 65, 0, false, true},
        {SLMData::RGBA32, 63, 64, 0, false, false},
        {SLMData::RGBA32, 64, 64, SLMData::CreateColorTable, false, false},
        {SLMData::GrayscaleFloat, 64, 64, 0, true, true},
        {SLMData::GrayscaleFloat, 64, 64, 0, false, false},
        {SLMData::GrayscaleDouble, 64, 64, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height);
        // The fixture's texture support starts without float textures; each case sets it.
        textures.floatTextures = c.floatTextures;
        Pixels pixels(c.width, c.height, c.format);
        SLMDataRef handle = create(pixels, SLMData::HandleOwnsPixels, c.showFlags);
        EXPECT_EQ(handle->state.load(), SLMData::WaitingForTransfer);
        EXPECT_EQ(entered(handle, SLMData::WaitingForProcessing), !c.direct);
        // On the direct path the texture image is the handle's pixel memory itself, with no
        // allocator to free it.
        if (c.direct) {
            EXPECT_EQ(bgfx(handle).image.data, bgfx(handle).pixels.load());
            EXPECT_EQ(bgfx(handle).image.allocator, nullptr);
        }
        // Both paths end in exactly one upload command for the handle.
        const std::vector<RenderCommand> commands = takeCommands();
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].type, RenderCommand::UploadDataHandle);
        EXPECT_EQ(commands[0].payload, handle.get());
    }
}

TEST_F(MemoryHandleTest, ModeOneCopiesOnceTheOthersUseThePixelsInPlace)
{
    // Rows four bytes longer than their pixels.
    Pixels pixels(200, 200, SLMData::RGB24, 4);
    Owner owner;
    for (int32_t mode : {SLMData::HandleOwnsPixels, SLMData::CallerIsToldOfRelease}) {
        SCOPED_TRACE(mode);
        SLMDataRef handle = create(pixels, mode, 0, 0, SLMData::NoCanvas, &owner);
        const SLMDataBGFX& data = bgfx(handle);
        const bool copied = mode == SLMData::HandleOwnsPixels;
        // HandleOwnsPixels copies the pixels, while CallerIsToldOfRelease keeps the client's
        // buffer.
        EXPECT_EQ(data.pixels.load() != pixels.bytes.data(), copied);
        EXPECT_EQ(data.image.data, data.pixels.load()) << "the texture is made from the pixels as they are";
        EXPECT_EQ(data.imagePitch, 604u);
        EXPECT_EQ(data.image.width, 200u);
        // The comparison covers the whole buffer, row gaps included, so the copy must be byte for
        // byte.
        EXPECT_EQ(std::memcmp(data.image.data, pixels.bytes.data(), pixels.bytes.size()), 0);
        // Neither mode has given the pixels back by the time create() returns.
        EXPECT_EQ(owner.calls.load(), 0);
        EXPECT_EQ(takeCommands().size(), 1u);
    }
}

TEST_F(MemoryHandleTest, ImageContainers)
{
    // 3 x 2 RGB24 rows 11 bytes apart.
    uint8_t pixels[22];
    for (uint8_t i = 0; i < 22; ++i)
        pixels[i] = i;
    SLMDataRef handle = memoryHandle(0);
    SLMDataBGFX& data = bgfx(handle);

    // With copying on, rows are packed: 3 * 3 = 9 bytes per row and 18 bytes in all. Bytes 9 and
    // 10 of the first source row are skipped.
    ASSERT_EQ(allocateImage(data, pixels, 3, 2, SLMData::RGB24, 11, true), SLMData::NoError);
    EXPECT_EQ(data.image.allocator, &imageAllocator());
    EXPECT_EQ(data.image.format, bgfx::TextureFormat::RGB8);
    EXPECT_EQ(data.image.size, 18u);
    EXPECT_EQ(data.image.depth, 1u);
    EXPECT_EQ(data.image.numLayers, 1);
    EXPECT_EQ(data.image.numMips, 1);
    EXPECT_EQ(data.imagePitch, 9u) << "copied rows follow each other";
    EXPECT_EQ(data.imageBytesPerPixel, 3u);
    const auto* copied = static_cast<const uint8_t*>(data.image.data);
    EXPECT_EQ(std::vector<uint8_t>(copied, copied + 18),
              (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

    // Without copying, the container is a view over the caller's bytes and keeps their 11-byte
    // pitch.
    ASSERT_EQ(allocateImage(data, pixels, 3, 2, SLMData::RGB24, 11, false), SLMData::NoError);
    EXPECT_EQ(data.image.data, pixels);
    EXPECT_EQ(data.image.allocator, nullptr) << "a view frees nothing";
    EXPECT_EQ(data.imagePitch, 11u);

    // With no pixels and pitch 0, the container is sized for packed rows: 2 * 4 = 8 bytes per row
    // and 16 bytes in all.
    ASSERT_EQ(allocateImage(data, nullptr, 2, 2, SLMData::GrayscaleFloat, 0, false), SLMData::NoError);
    EXPECT_EQ(data.image.format, bgfx::TextureFormat::R32F);
    EXPECT_EQ(data.imagePitch, 8u);
    EXPECT_EQ(data.image.size, 16u);

    EXPECT_EQ(allocateImage(data, nullptr, 2, 2, SLMData::Grayscale8, 2, true), SLMData::ErrorUnsupportedFormat);
    EXPECT_EQ(allocateImage(data, pixels, 1, 1, SLMData::GrayscaleDouble, 8, false), SLMData::ErrorUnsupportedFormat);
    // 65535 * 65535 * 4 is about 17.2 billion bytes.
    EXPECT_EQ(allocateImage(data, nullptr, 65535, 65535, SLMData::RGBA32, 0, false), SLMData::ErrorOutOfSystemMemory)
        << "more than an image container can hold";
}

TEST_F(MemoryHandleTest, ModeZeroReturnsOnlyAfterThePixelsAreGivenBack)
{
    Pixels pixels(64, 64, SLMData::Grayscale8);
    // In CallerOwnsPixels mode, create() only returns once the pixel memory has been released, so
    // it runs on its own thread.
    auto created = std::async(std::launch::async, [&] { return create(pixels, SLMData::CallerOwnsPixels, 0, 9); });
    // takeUpload() stands in for the render thread picking up the upload. If it fails, unblock()
    // lets the creating call finish before the assertion ends the test.
    SLMDataRef uploaded = takeUpload();
    if (!uploaded)
        unblock(9);
    ASSERT_TRUE(uploaded);
    EXPECT_EQ(bgfx(uploaded).image.data, pixels.bytes.data());
    // After 20 ms without a result, the call is taken to be still waiting for the pixels.
    EXPECT_EQ(created.wait_for(20ms), std::future_status::timeout) << "returned while the pixels were in use";
    // What the render thread does once the texture is made.
    uploaded->releasePixelMemoryOnce();
    ASSERT_EQ(created.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(created.get().get(), uploaded.get());

    // Converted pixels are given back by the conversion: the call returns at once.
    Pixels doubles(64, 64, SLMData::GrayscaleDouble);
    auto converted =
        std::async(std::launch::async, [&] { return create(doubles, SLMData::CallerOwnsPixels, 0, 10); });
    const bool returned = converted.wait_for(10s) == std::future_status::ready;
    if (!returned)
        unblock(10);
    ASSERT_TRUE(returned);
    EXPECT_EQ(converted.get()->size().format, SLMData::Grayscale8);
}

TEST_F(MemoryHandleTest, ModeTwoHandsThePixelsBackOnce)
{
    struct Case {
        const char* name;
        int32_t format;
        uint32_t showFlags;
        int32_t canvas;
        int callsOnReturn;
    };
    // callsOnReturn is 0 while the client buffer is still in use (in place, or a handle that never
    // got bound) and 1 once the pixels are converted or refused.
    const Case cases[] = {
        {"used in place until uploaded", SLMData::Grayscale8, 0, SLMData::NoCanvas, 0},
        {"converted", SLMData::GrayscaleDouble, 0, SLMData::NoCanvas, 1},
        {"refused", 2, 0, SLMData::NoCanvas, 1},
        {"not bound", SLMData::Grayscale8, SLMData::ShowAfterLoading, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is built as Grayscale8 so that its size is valid, then relabelled with the
        // unsupported format 2.
        Pixels pixels(64, 64, c.format == 2 ? SLMData::Grayscale8 : c.format);
        pixels.format = c.format;
        Owner owner;
        SLMDataRef handle = create(pixels, SLMData::CallerIsToldOfRelease, c.showFlags, 0, c.canvas, &owner);
        EXPECT_EQ(owner.calls.load(), c.callsOnReturn);
        // Plays the render thread: each uploaded handle releases its pixels once. takeCommands()
        // has already made the payload a raw handle pointer.
        for (const RenderCommand& command : takeCommands())
            static_cast<SLMData*>(command.payload)->releasePixelMemoryOnce();
        // Some handles give the memory back only when they are deleted, so the handle is dropped
        // and released handles are deleted before the final count.
        handle.reset();
        deleteReleasedDataHandles();
        // Whatever path was taken, the callback has run exactly once, and with the client's own
        // buffer.
        EXPECT_EQ(owner.calls.load(), 1);
        EXPECT_EQ(owner.memory.load(), pixels.bytes.data());
    }
}

TEST_F(MemoryHandleTest, FloatAndDoublePixelsAreConverted)
{
    constexpr float wrap = 2.0f;
    // Row gaps of 8 and 12 bytes give pitches of 520 and 268, so the conversion must honour the
    // pitch.
    Pixels doubles(64, 64, SLMData::GrayscaleDouble, 8);
    Pixels floats(64, 64, SLMData::GrayscaleFloat, 12);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            // Values run from -7.3 up to 4095 * 0.0137 - 7.3 = 48.8015, across many wraps of 2.
            // NaN and infinity test the edge cases.
            const double value = (x + 64 * y) * 0.0137 - 7.3;
            doubles.setValue(x, y, value);
            floats.setValue(x, y, float(value));
        }
    }
    doubles.setValue(0, 0, std::numeric_limits<double>::quiet_NaN());
    doubles.setValue(1, 0, std::numeric_limits<double>::infinity());
    floats.setValue(0, 0, std::numeric_limits<float>::quiet_NaN());

    struct Case {
        Pixels* pixels;
        bool floatTextures;
        int32_t format;
    };
    // Without float textures both doubles and floats become 8-bit levels. With float textures,
    // doubles become 32-bit floats at pitch 64 * 4 = 256.
    for (const Case& c : {Case{&doubles, false, SLMData::Grayscale8}, Case{&floats, false, SLMData::Grayscale8},
                          Case{&doubles, true, SLMData::GrayscaleFloat}}) {
        SCOPED_TRACE(testing::Message() << "format " << c.pixels->format << " float textures " << c.floatTextures);
        textures.floatTextures = c.floatTextures;
        SLMDataRef handle = create(*c.pixels, SLMData::CallerIsToldOfRelease, 0, 0, SLMData::NoCanvas, nullptr, wrap);
        const SLMDataBGFX& data = bgfx(handle);
        EXPECT_TRUE(entered(handle, SLMData::ConvertingData));
        EXPECT_EQ(handle->state.load(), SLMData::WaitingForTransfer);
        EXPECT_TRUE(handle->pixelMemoryReleased.load());
        const SLMData::Size size = handle->size();
        EXPECT_EQ(size.format, c.format);
        EXPECT_EQ(size.pitch, c.format == SLMData::Grayscale8 ? 64 : 256);
        // 8-bit levels carry the wrap: the handle has none left, and says it changed.
        EXPECT_EQ(handle->phaseWrap.load(), c.format == SLMData::Grayscale8 ? 0.0f : wrap);
        EXPECT_EQ(handle->changeCount.load(), c.format == SLMData::Grayscale8 ? 2u : 1u);
        int wrong = 0;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const uint8_t* at = c.pixels->bytes.data() + y * c.pixels->pitch;
                bool same;
                if (c.format == SLMData::GrayscaleFloat) {
                    double value;
                    std::memcpy(&value, at + x * 8, 8);
                    float converted;
                    std::memcpy(&converted, static_cast<const uint8_t*>(data.image.data) + (y * 64 + x) * 4, 4);
                    // A NaN double must stay NaN. Any other value must equal its plain cast to
                    // float.
                    same = std::isnan(value) ? std::isnan(converted) : converted == float(value);
                } else {
                    uint8_t expected;
                    if (c.pixels->format == SLMData::GrayscaleDouble) {
                        double value;
                        std::memcpy(&value, at + x * 8, 8);
                        // Expected 8-bit levels come from wrapToGray8, the conversion the code
                        // under test is expected to match.
                        expected = wrapToGray8(value, double(wrap));
                    } else {
                        float value;
                        std::memcpy(&value, at + x * 4, 4);
                        expected = wrapToGray8(value, wrap);
                    }
                    same = static_cast<const uint8_t*>(data.image.data)[y * 64 + x] == expected;
                }
                if (!same && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
        takeCommands();
    }
}

TEST_F(MemoryHandleTest, ColourTableImages)
{
    // Three colours in a 64 x 64 RGB24 image.
    Pixels few(64, 64, SLMData::RGB24);
    for (size_t i = 0; i < few.bytes.size(); ++i)
        few.bytes[i] = uint8_t(i / 3 % 3 * 100);
    SLMDataRef handle = create(few, SLMData::HandleOwnsPixels, SLMData::CreateColorTable);
    ASSERT_EQ(handle->state.load(), SLMData::WaitingForTransfer);
    const SLMData::Size size = handle->size();
    EXPECT_EQ(size.format, SLMData::Grayscale8);
    EXPECT_EQ(size.pitch, 64);
    ASSERT_TRUE(handle->colorTable());
    EXPECT_EQ(handle->colorTable()->count, 3);
    EXPECT_EQ(handle->colorTable()->entries()[1].red, 100.0f / 255.0f);
    const auto* indices = static_cast<const uint8_t*>(bgfx(handle).image.data);
    EXPECT_EQ(std::vector<uint8_t>(indices, indices + 4), (std::vector<uint8_t>{0, 1, 2, 0}));
    // Turning the image into indices leaves the client memory unused, so it is marked released.
    EXPECT_TRUE(handle->pixelMemoryReleased.load());
    EXPECT_EQ(takeCommands().size(), 1u);

    // More than 256 colours cannot be a table: the handle is refused at once.
    Pixels many(17, 16, SLMData::RGB24);
    // Pixel p gets red p % 256 and green and blue p / 256. All 17 * 16 = 272 pixels differ, which
    // is more than 256 colours.
    for (size_t i = 0; i < many.bytes.size(); ++i)
        many.bytes[i] = uint8_t(i % 3 == 0 ? i / 3 : i / 3 / 256);
    SLMDataRef refused = create(many, SLMData::HandleOwnsPixels, SLMData::CreateColorTable);
    EXPECT_EQ(refused->state.load(), SLMData::Error);
    EXPECT_EQ(refused->errorCode.load(), SLMData::ErrorUnsupportedFormat);
    EXPECT_EQ(bgfx(refused).image.data, nullptr);
    EXPECT_TRUE(takeCommands().empty());
}

TEST_F(MemoryHandleTest, ArgumentsThatCannotMakeATextureGiveAnErrorHandle)
{
    // With a known maximum of 1024, a side of 1025 in either direction is refused.
    textures.maximumSize = 1024;
    struct Case {
        const char* name;
        int32_t width, height, format, pitch;
        bool noPixels;
        int32_t code;
    };
    // An invalid pitch is one shorter than a packed row: here anything under 10 * 3 = 30, zero or
    // negative. Missing pixels give ErrorInvalidData, the same error as a bad pitch.
    const Case cases[] = {
        {"format 2", 8, 8, 2, 8, false, SLMData::ErrorUnsupportedFormat},
        {"format 0", 8, 8, 0, 8, false, SLMData::ErrorUnsupportedFormat},
        {"no pixels", 8, 8, SLMData::Grayscale8, 8, true, SLMData::ErrorInvalidData},
        {"width 0", 0, 8, SLMData::Grayscale8, 8, false, SLMData::ErrorInvalidWidth},
        {"height -1", 8, -1, SLMData::Grayscale8, 8, false, SLMData::ErrorInvalidHeight},
        {"above the texture size", 1025, 1, SLMData::Grayscale8, 1025, false, SLMData::ErrorInvalidArgument},
        {"above the texture size down", 1, 1025, SLMData::Grayscale8, 1, false, SLMData::ErrorInvalidArgument},
        {"pitch below a row", 10, 2, SLMData::RGB24, 29, false, SLMData::ErrorInvalidData},
        {"pitch 0", 10, 2, SLMData::RGB24, 0, false, SLMData::ErrorInvalidData},
        {"negative pitch", 10, 2, SLMData::RGB24, -30, false, SLMData::ErrorInvalidData},
    };
    std::vector<uint8_t> bytes(4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SLMDataRef handle;
        createMemoryDataHandle(textures, handle, c.noPixels ? nullptr : bytes.data(), c.width, c.height, c.format,
                               c.pitch, 0, 1.0f, SLMData::NoCanvas, 77, SLMData::HandleOwnsPixels, 10, nullptr, nullptr);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->state.load(), SLMData::Error);
        EXPECT_EQ(handle->errorCode.load(), c.code);
        EXPECT_FALSE(DataHandleRegistry::find(77)) << "error handles are not registered";
        EXPECT_TRUE(takeCommands().empty());
    }

    // Without a known texture size the size word's 16 bits are the limit.
    textures.maximumSize = 0;
    // 65536 and 70000 are both past 65535, the largest value a 16-bit side can hold.
    for (const auto& [width, height] : {std::pair{65536, 1}, std::pair{1, 70000}}) {
        SLMDataRef handle;
        createMemoryDataHandle(textures, handle, bytes.data(), width, height, SLMData::Grayscale8, width, 0, 1.0f,
                               SLMData::NoCanvas, 77, SLMData::CallerOwnsPixels, 10, nullptr, nullptr);
        EXPECT_EQ(handle->errorCode.load(), SLMData::ErrorInvalidArgument) << width << "x" << height;
    }
}

TEST_F(MemoryHandleTest, ShowAfterLoading)
{
    const uint32_t show = SLMData::ShowAfterLoading;
    Pixels pixels(64, 64, SLMData::Grayscale8);

    // Canvases from 128 on (and every negative id) do not exist: the handle
    // is registered in Error and goes nowhere.
    for (int32_t canvas : {200, -1}) {
        SLMDataRef handle = create(pixels, SLMData::HandleOwnsPixels, show, 5, canvas);
        EXPECT_EQ(handle->state.load(), SLMData::Error);
        EXPECT_EQ(handle->errorCode.load(), SLMData::ErrorCanvasNotFound);
        EXPECT_EQ(DataHandleRegistry::find(5).get(), handle.get());
        EXPECT_TRUE(takeCommands().empty());
    }
    Pixels format2(64, 64, SLMData::Grayscale8);
    format2.format = 2;
    SLMDataRef unsupported = create(format2, SLMData::HandleOwnsPixels, show, 6, 0);
    EXPECT_EQ(unsupported->errorCode.load(), SLMData::ErrorUnsupportedFormat);
    EXPECT_FALSE(DataHandleRegistry::find(6));

    // A bound handle is handed to the render thread's show, and the call
    // waits for its answer.
    auto created = std::async(std::launch::async, [&] { return create(pixels, SLMData::HandleOwnsPixels, show, 7, 3); });
    RenderCommand command;
    ASSERT_TRUE(queue.waitForCommand(command, 10s));
    ASSERT_EQ(command.type, RenderCommand::ShowDataHandle);
    auto& waiter = *static_cast<SLMDataStateWaiter*>(command.payload);
    EXPECT_EQ(waiter.data->state.load(), SLMData::WaitingForTransfer);
    EXPECT_EQ(waiter.data->canvas.load(), 3);
    EXPECT_EQ(created.wait_for(20ms), std::future_status::timeout) << "returned before the show was answered";
    waiter.promise.set_value(SLMData::NoError);
    ASSERT_EQ(created.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(created.get()->id(), 7u);
    // The show takes the place of the upload command, so nothing else is queued.
    EXPECT_TRUE(takeCommands().empty()) << "no separate upload";
}

TEST_F(MemoryHandleTest, WithoutARenderThreadNothingIsLeftPointingAtThePixels)
{
    // With no queue installed, create() has no render thread to hand the handle to.
    setProcessRenderCommandQueue(nullptr);
    Pixels pixels(64, 64, SLMData::Grayscale8);
    Owner owner;
    // Both modes must return with ErrorDisplayFailed and no image. For CallerOwnsPixels, this
    // means the call does not wait for a release that can never come.
    for (int32_t mode : {SLMData::CallerOwnsPixels, SLMData::CallerIsToldOfRelease}) {
        auto created = std::async(std::launch::async, [&] { return create(pixels, mode, 0, 11, SLMData::NoCanvas, &owner); });
        const bool returned = created.wait_for(10s) == std::future_status::ready;
        if (!returned)
            unblock(11);
        ASSERT_TRUE(returned) << mode;
        SLMDataRef handle = created.get();
        EXPECT_EQ(handle->errorCode.load(), SLMData::ErrorDisplayFailed);
        EXPECT_EQ(bgfx(handle).image.data, nullptr);
    }
    // The owner is shared by both modes, and only mode 2 is expected to have called it.
    EXPECT_EQ(owner.calls.load(), 1) << "mode 2's pixels went back";
}

} // namespace
