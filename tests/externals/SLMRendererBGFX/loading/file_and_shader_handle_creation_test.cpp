/*
 * Checks how file-backed and custom-shader data handles are created and how a handle is bound to a
 * canvas. FileHandleTest registers a FakeFileHandler with a recording renderer, and every create()
 * call loads the same file under id 21, so the fake's answer decides the outcome. The fixture's
 * queue stands in for the render thread: a successful load is expected to leave exactly one upload
 * command, and any error leaves none. Show-after-loading runs creation on another thread, and the
 * test answers the queued show waiter by hand so that the creating call can return.
 */
#include "creation_fixture.h"
#include "data/canvas_binding.h"
#include "data/color_table.h"
#include "support/recording_renderer.h"

namespace {

// Answers with `result` and, when that is Done and `deliver` is set, hands
// `data` to the callback first.
class FakeFileHandler : public SLMFileHandler {
public:
    // Each call is counted so a test can prove the file was never read. With deliver false the
    // fake reports Done without calling back, which is the "done without an image" case.
    int32_t load(const wchar_t* fileName, LoadCallback callback, void* user) override
    {
        ++loads;
        if (result == Done && deliver)
            callback(fileName, &data, user);
        return result;
    }
    // These tests never save, so every save is refused.
    int32_t save(const wchar_t*, const SLMImageData*, bool, bool) override { return NoFileName; }

    // Defaults answer a load with success and hand over whatever image the test has put in data.
    int32_t result = Done;
    bool deliver = true;
    SLMImageData data;
    int loads = 0;
};

class FileHandleTest : public CreationTest {
protected:
    // The handler is registered before any create() call. The test keeps the raw pointer so that
    // it can change the answers between calls.
    FileHandleTest() { renderer.addFileHandler(handler, -1); }

    // Every handle uses id 21, so the registry check in the error cases finds the handle made by
    // the latest call.
    SLMDataRef create(uint32_t showFlags = 0, int32_t canvas = SLMData::NoCanvas)
    {
        SLMDataRef out;
        createFileDataHandle(renderer, textures, out, L"pattern.png", showFlags, 1.0f, canvas, 21, 10);
        return out;
    }

    RecordingRenderer renderer;
    FakeFileHandler* handler = new FakeFileHandler;
};

// 10 x 10 RGB24 is padded to 64 wide: imagePitch 192 = 64 * 3. size() still reports the client's
// 10 x 10 image with its 32-byte pitch.
TEST_F(FileHandleTest, TheImageIsCopiedAndPadded)
{
    // 10 x 10 RGB24, rows 32 bytes apart.
    std::vector<uint8_t> pixels(320);
    // The two row-end bytes are 0xEE and every other byte is its index + 1, so a copied filler
    // byte would not match any pixel.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i % 32 < 30 ? i + 1 : 0xEE);
    handler->data = SLMImageData{10, 10, SLMData::RGB24, 32, pixels.data(), nullptr};
    SLMDataRef handle = create();
    ASSERT_EQ(handle->state.load(), SLMData::WaitingForTransfer);
    EXPECT_TRUE(entered(handle, SLMData::LoadingFile));
    EXPECT_TRUE(entered(handle, SLMData::ProcessingData));
    const SLMData::Size size = handle->size();
    EXPECT_EQ(size.width, 10);
    EXPECT_EQ(size.height, 10);
    EXPECT_EQ(size.pitch, 32);
    EXPECT_EQ(size.format, SLMData::RGB24);
    const SLMDataBGFX& data = bgfx(handle);
    ASSERT_EQ(data.image.width, 64u);
    ASSERT_EQ(data.imagePitch, 192u);
    const auto* image = static_cast<const uint8_t*>(data.image.data);
    // Each sample maps back through x % 10 and y % 10, so (13,12) must equal source pixel (3,2).
    // Column and row 59 are the last ones inside the six 10-pixel copies that fit in 64.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{9, 1}, std::pair{13, 12}, std::pair{59, 59}}) {
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(image[y * 192 + x * 3 + b], pixels[(y % 10) * 32 + (x % 10) * 3 + b]) << x << "," << y;
    }
    // takeCommands() has already turned the upload's payload back into a raw pointer, so it can be
    // compared with the handle.
    const std::vector<RenderCommand> commands = takeCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].payload, handle.get());

    // An indexed image brings its colour table.
    std::vector<uint8_t> indices(64 * 64, 1);
    // A 64 x 64 index image comes through with the two-entry table handed over by the loader.
    handler->data = SLMImageData{64, 64, SLMData::Grayscale8, 64, indices.data(), SLMData::ColorTable::create(2)};
    EXPECT_EQ(create()->colorTable(), handler->data.colorTable);
}

// Every failing load still registers the handle under id 21, but nothing is queued for upload.
TEST_F(FileHandleTest, AHandleInErrorIsNotQueued)
{
    // The Done cases need a non-null pixel pointer, and one byte is enough because they are
    // refused before any copy.
    uint8_t pixel = 0;
    struct Case {
        const char* name;
        int32_t result;
        bool deliver;
        SLMImageData data;
        int32_t code;
    };
    const Case cases[] = {
        {"no such file", SLMFileHandler::FileNotFound, true, {}, SLMData::ErrorFileNotFound},
        {"not an image", SLMFileHandler::NotAnImage, true, {}, SLMData::ErrorUnsupportedFileFormat},
        {"format not held", SLMFileHandler::UnsupportedFormat, true, {}, SLMData::ErrorUnsupportedFormat},
        {"too wide", SLMFileHandler::Done, true, {70000, 1, SLMData::Grayscale8, 70000, &pixel, nullptr},
         SLMData::ErrorInvalidArgument},
        {"double pixels", SLMFileHandler::Done, true, {1, 1, SLMData::GrayscaleDouble, 8, &pixel, nullptr},
         SLMData::ErrorUnsupportedFormat},
        {"done without an image", SLMFileHandler::Done, false, {}, SLMData::ErrorUnsupportedFileFormat},
    };
    // The handler's answer is reset per case, and each create() replaces the handle registered
    // under 21.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler->result = c.result;
        handler->deliver = c.deliver;
        handler->data = c.data;
        SLMDataRef handle = create();
        EXPECT_EQ(handle->state.load(), SLMData::Error);
        EXPECT_EQ(handle->errorCode.load(), c.code);
        EXPECT_EQ(DataHandleRegistry::find(21).get(), handle.get());
        EXPECT_TRUE(takeCommands().empty());
    }
}

// A canvas id of 130 is refused before the loader runs, so loads stays 0.
TEST_F(FileHandleTest, ShowAfterLoading)
{
    const uint32_t show = SLMData::ShowAfterLoading;
    SLMDataRef notFound = create(show, 130);
    EXPECT_EQ(notFound->errorCode.load(), SLMData::ErrorCanvasNotFound);
    EXPECT_EQ(handler->loads, 0) << "not read when it cannot be shown";

    // A load that fails on a valid canvas returns its error without queuing a show.
    handler->result = SLMFileHandler::FileNotFound;
    SLMDataRef missing = create(show, 2);
    EXPECT_EQ(missing->errorCode.load(), SLMData::ErrorFileNotFound);
    EXPECT_TRUE(takeCommands().empty()) << "answered at once";

    std::vector<uint8_t> pixels(64 * 64, 9);
    handler->result = SLMFileHandler::Done;
    handler->data = SLMImageData{64, 64, SLMData::Grayscale8, 64, pixels.data(), nullptr};
    // create() waits for the show's answer, so it runs on another thread while this thread plays
    // the render thread.
    auto created = std::async(std::launch::async, [&] { return create(show, 2); });
    RenderCommand command;
    ASSERT_TRUE(queue.waitForCommand(command, 10s));
    ASSERT_EQ(command.type, RenderCommand::ShowDataHandle);
    // The show command carries an SLMDataStateWaiter, and setting its promise is what lets the
    // creating call return.
    auto& waiter = *static_cast<SLMDataStateWaiter*>(command.payload);
    EXPECT_EQ(waiter.data->state.load(), SLMData::WaitingForTransfer);
    EXPECT_EQ(waiter.data->canvas.load(), 2);
    waiter.promise.set_value(SLMData::NoError);
    ASSERT_EQ(created.wait_for(10s), std::future_status::ready);
}

// Only index 5 has shader text, index 6 has an empty text, and every other index has none.
// Out-of-range indices such as 0 and 256 give the same not-found error as 7.
TEST_F(CreationTest, ShaderHandles)
{
    const CustomShaderText stored = [](uint8_t index) -> std::optional<std::string> {
        if (index == 5)
            return std::string("float data(vec2 uv) { return uv.x; }");
        if (index == 6)
            return std::string();
        return std::nullopt;
    };
    struct Case {
        int32_t index, width, height;
        int32_t code;
    };
    // 65535 is the largest side accepted (1 x 65535 succeeds), while 0, a negative side and 65536
    // are invalid.
    const Case cases[] = {
        {0, 10, 10, SLMData::ErrorCustomShaderNotFound},
        {256, 10, 10, SLMData::ErrorCustomShaderNotFound},
        {7, 10, 10, SLMData::ErrorCustomShaderNotFound},
        {6, 10, 10, SLMData::ErrorCustomShaderNoDataFunction},
        {5, 0, 10, SLMData::ErrorInvalidArgument},
        {5, 10, -2, SLMData::ErrorInvalidArgument},
        {5, 65536, 10, SLMData::ErrorInvalidArgument},
        {5, 1, 65535, SLMData::NoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.width << "x" << c.height);
        SLMDataRef handle;
        // Unlike the file handles, a shader handle in Error is not registered under its id (31).
        createCustomShaderDataHandle(handle, c.index, c.width, c.height, 0x10, 31, 10, stored);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->errorCode.load(), c.code);
        if (c.code == SLMData::NoError) {
            EXPECT_EQ(handle->state.load(), SLMData::ReadyToRender);
            EXPECT_EQ(handle->customShader, c.index);
            EXPECT_EQ(handle->size().height, c.height);
            EXPECT_EQ(DataHandleRegistry::find(31).get(), handle.get());
        } else {
            EXPECT_EQ(handle->state.load(), SLMData::Error);
            EXPECT_FALSE(DataHandleRegistry::find(31));
        }
    }
    // Shader handles become ReadyToRender without any upload, so the queue stays empty.
    EXPECT_TRUE(takeCommands().empty());
}

// Each case sets the canvas a handle is held by and an earlier error, then checks the result of
// binding to a canvas and the canvas the handle ends on.
TEST_F(CreationTest, BindingToACanvas)
{
    struct Case {
        const char* name;
        uint8_t heldBy;
        int32_t errorCode;
        int32_t canvas;
        int32_t result;
        uint8_t canvasAfter;
    };
    // Canvas ids 128 and above, and negative ids, are not found and leave the handle unbound. A
    // canvas-locked error left by an earlier show does not stop a new binding, but any other error
    // is returned and the handle stays unbound.
    const Case cases[] = {
        {"free", SLMData::NoCanvas, 0, 1, SLMData::NoError, 1},
        {"on this canvas", 1, 0, 1, SLMData::NoError, 1},
        {"held by another canvas", 2, 0, 1, SLMData::ErrorCanvasLocked, 2},
        {"canvas 128", SLMData::NoCanvas, 0, 128, SLMData::ErrorCanvasNotFound, SLMData::NoCanvas},
        {"negative canvas", SLMData::NoCanvas, 0, -1, SLMData::ErrorCanvasNotFound, SLMData::NoCanvas},
        {"an earlier show's error", SLMData::NoCanvas, SLMData::ErrorCanvasLocked, 1, SLMData::NoError, 1},
        {"in Error", SLMData::NoCanvas, SLMData::ErrorUnsupportedFormat, 1, SLMData::ErrorUnsupportedFormat,
         SLMData::NoCanvas},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SLMDataRef handle = memoryHandle(0);
        handle->canvas = c.heldBy;
        if (c.errorCode != 0)
            handle->setError(SLMData::ErrorCode(c.errorCode));
        EXPECT_EQ(bindDataHandleToCanvas(*handle, c.canvas), c.result);
        EXPECT_EQ(handle->canvas.load(), c.canvasAfter);
        // After a preset canvas-locked error, the handle is expected back in ReadyToRender once
        // binding succeeds.
        if (c.errorCode == SLMData::ErrorCanvasLocked) {
            EXPECT_EQ(handle->state.load(), SLMData::ReadyToRender);
        }
    }
}

} // namespace
