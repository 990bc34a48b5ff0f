// The renderer of a process without device: constructed, never initialised
// (there is no X server here either). Nothing may wait: every call answers
// at once, and a handle's wait for a state that nothing can bring answers at
// once too. Binding and the custom shader table need no render thread.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "externals/SLMRendererBGFX/materials/copy_materials.h"

#include "data/render_command_queue.h"
#include "log_capture.h"
#include "slm_renderer_bgfx.h"
#include "thread/desktop_grab.h"
#include "thread/frame_passes.h"
#include "thread/grab_conversion.h"

#include <cmath>
#include <future>

namespace {

// Fixture whose renderer is constructed but never initialised, so no render thread or device
// exists behind any call it receives.
class RendererNoDeviceTest : public DataHandleTest {
protected:
    // The renderer is reset before the base teardown, so it is gone before DataHandleTest's own
    // cleanup runs.
    void TearDown() override
    {
        renderer.reset();
        DataHandleTest::TearDown();
    }

    // Runs `call` on another thread; false when it does not return within
    // the watchdog's time.
    template <typename Call>
    static bool returns(Call call)
    {
        // std::launch::async forces a new thread; the 20 second wait_for is the watchdog, and
        // ready means the call returned within it.
        auto done = std::async(std::launch::async, call);
        return done.wait_for(20s) == std::future_status::ready;
    }

    // Handed to copyMaterials for every renderer this fixture and its tests build.
    CopyMaterialCounts counts;
    std::unique_ptr<SLMRendererBGFX> renderer = std::make_unique<SLMRendererBGFX>(copyMaterials(counts));
};

// Initialisation is refused for every kind here: some kinds as not supported, the rest because no
// window can be made.
TEST_F(RendererNoDeviceTest, InitializationAnswersByKind)
{
    const struct {
        int32_t kind;
        int32_t result;
    } cases[] = {
        {-1, SLMRenderer3D::KindNotSupported},
        {SLMRenderer3D::OpenGLES, SLMRenderer3D::KindNotSupported},
        {SLMRenderer3D::Metal, SLMRenderer3D::KindNotSupported},
        // No X server: the SLM window cannot be made.
        {SLMRenderer3D::OpenGL, SLMRenderer3D::NoWindow},
        {SLMRenderer3D::Vulkan, SLMRenderer3D::NoWindow},
    };
    // Each case gets a fresh renderer, so one failed initialize cannot change the answer of the
    // next.
    for (const auto& c : cases) {
        SLMRendererBGFX fresh(copyMaterials(counts));
        EXPECT_EQ(fresh.initialize(c.kind, RendererAdapterInfo{}), c.result) << c.kind;
        // After a failed initialize there is no window handle and the graphics API name is empty.
        EXPECT_EQ(fresh.getWindowHandle(), nullptr) << c.kind;
        EXPECT_EQ(fresh.getGraphicsApiName(), "") << c.kind;
    }
}

TEST_F(RendererNoDeviceTest, NothingWaitsForARenderThreadThatDoesNotRun)
{
    // A handle made for a shader is ReadyToRender at once, with no upload to wait for.
    SLMDataRef handle = SLMDataBGFX::createForShader(1, 8, 8, 0, 5, 10);
    ASSERT_EQ(handle->state.load(), SLMData::ReadyToRender);
    // Forced into ConvertingData, a state nothing here will ever move it out of.
    SLMDataRef converting = memoryHandle(6);
    converting->setState(SLMData::ConvertingData);
    // Every call runs under the watchdog, so one that blocks on the missing render thread fails
    // the test instead of passing silently.
    ASSERT_TRUE(returns([&] {
        SLMDataStateWaiter waiter(handle.get());
        // Both showDataHandle overloads, with and without the extra argument, refuse with
        // ErrorDisplayFailed.
        EXPECT_EQ(renderer->showDataHandle(0, waiter, 0, true), SLMData::ErrorDisplayFailed);
        SLMDataStateWaiter keepFlags(handle.get());
        EXPECT_EQ(renderer->showDataHandle(0, keepFlags, false), SLMData::ErrorDisplayFailed);
        // A handle that never gets ready is shown all the same, and refused.
        SLMDataStateWaiter notReady(converting.get());
        EXPECT_EQ(renderer->showDataHandle(0, notReady, 0, false), SLMData::ErrorDisplayFailed);
        const SLMCanvasBinding bindings[] = {{0, handle}};
        // A list of bindings is refused in the same way as a single handle.
        EXPECT_EQ(renderer->showDataHandles(bindings, 1, false), SLMData::ErrorDisplayFailed);
        SLMDataRef shown;
        // Nothing was ever shown, so canvas 0 reports no shown handle.
        EXPECT_FALSE(renderer->getShownDataHandle(0, shown));
        std::vector<uint8_t> buffer(64 * 64 * 4);
        // The whole image, canvas 0 and the desktop capture are each refused.
        for (int32_t target : {GrabDataRequest::WholeImage, 0, GrabDataRequest::DesktopCapture}) {
            GrabDataRequest grab{buffer.data(), buffer.size(), target, 0, SLMData::RGB24, 0, 0};
            EXPECT_FALSE(renderer->grabData(grab)) << target;
        }
        const SLMCanvasInfo canvas{1, 0, 0, 10, 10, 0};
        // Changing the layout and clearing a canvas also fail without a device.
        EXPECT_FALSE(renderer->setCanvases(&canvas, 1, false));
        EXPECT_FALSE(renderer->clearCanvas(0, true));
        // Nothing can make the handle visible: the wait answers at once.
        EXPECT_EQ(handle->waitForState(SLMData::Visible, 4000ms), SLMData::ErrorWaitTimedOut);
        // A wait for the state the handle already holds succeeds.
        EXPECT_EQ(handle->waitForState(SLMData::ReadyToRender, 4000ms), SLMData::NoError);
    }));
    // Every refused show left the handles unbound.
    EXPECT_FALSE(handle->boundToCanvas());
    EXPECT_FALSE(converting->boundToCanvas());
    // Only the low 16 bits of showFlags are checked to be zero.
    EXPECT_EQ(handle->showFlags.load() & 0xFFFF, 0u);

    // Without renderer, a wait waits for whoever moves the handle on.
    renderer.reset();
    // With no renderer, this wait has no shortcut and really blocks until another thread changes
    // the state.
    auto waiting = std::async(std::launch::async, [&] { return handle->waitForState(SLMData::Visible, 10s); });
    // Waiting until the thread is inside the wait before setState ensures the wake-up itself is
    // what gets tested, not a state that was already set.
    ASSERT_TRUE(eventually([&] { return handle->waitingThreads() == 1; }));
    handle->setState(SLMData::Visible);
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), SLMData::NoError);
}

// Without a device, a memory handle ends in Error, while a shader handle is ready but cannot be
// shown.
TEST_F(RendererNoDeviceTest, CreatedHandlesAreRefusedOrReadyAtOnce)
{
    uint8_t pixels[16] = {};
    SLMCustomShader shader;
    shader.text = "vec4 data_function(vec2 p, vec2 uv, vec3 t, vec4 c) { return c; }";
    // 0 means accepted; CustomShaderTable shows indices 1 to 255 are accepted and others return 1.
    ASSERT_EQ(renderer->setCustomShader(3, shader), 0);
    ASSERT_TRUE(returns([&] {
        SLMDataRef fromMemory;
        // The pixel upload has nowhere to go, so the handle is returned already in Error with
        // ErrorDisplayFailed.
        renderer->createDataHandle(fromMemory, pixels, 4, 4, SLMData::Grayscale8, 4, 0, 0.0f, 0, 7,
                                   SLMData::CallerOwnsPixels, 1, nullptr, nullptr);
        ASSERT_TRUE(fromMemory);
        EXPECT_EQ(fromMemory->state.load(), SLMData::Error);
        EXPECT_EQ(fromMemory->errorCode.load(), SLMData::ErrorDisplayFailed);

        SLMDataRef fromShader;
        // Uses the shader stored at index 3 above; it becomes ReadyToRender without the render
        // thread.
        renderer->createShaderDataHandle(fromShader, 3, 16, 8, 0, 8, 1);
        ASSERT_TRUE(fromShader);
        EXPECT_EQ(fromShader->state.load(), SLMData::ReadyToRender);
        SLMDataStateWaiter waiter(fromShader.get());
        EXPECT_EQ(renderer->showDataHandle(0, waiter, 0, false), SLMData::ErrorDisplayFailed);

        SLMDataRef error;
        // An error handle carries the given code and the id 0.
        renderer->createErrorHandle(error, SLMData::ErrorInvalidData);
        EXPECT_EQ(error->state.load(), SLMData::Error);
        EXPECT_EQ(error->errorCode.load(), SLMData::ErrorInvalidData);
        EXPECT_EQ(error->id(), 0u);
        SLMDataStateWaiter inError(error.get());
        // Showing a handle in Error returns its own code, not ErrorDisplayFailed.
        EXPECT_EQ(renderer->showDataHandle(0, inError, 0, false), SLMData::ErrorInvalidData);
    }));
}

// Binding is checked case by case: canvas range, missing handle, a handle held by another canvas,
// and which stored errors a bind clears.
TEST_F(RendererNoDeviceTest, BindTable)
{
    const auto freshHandle = [] { return SLMDataBGFX::createForShader(1, 4, 4, 0, 0, 10); };
    const struct {
        const char* name;
        int32_t canvas;
        bool handle;
        int32_t heldBy; // canvas the handle is on before, 255 for none
        int32_t errorCode;
        bool force;
        SLMData::ErrorCode result;
    } cases[] = {
        {"free", 3, true, 255, 0, false, SLMData::NoError},
        {"already there", 3, true, 3, 0, false, SLMData::NoError},
        {"canvas 128", 128, true, 255, 0, false, SLMData::ErrorCanvasNotFound},
        {"canvas -1", -1, true, 255, 0, false, SLMData::ErrorCanvasNotFound},
        {"no handle", 3, false, 255, 0, false, SLMData::ErrorInvalidHandle},
        {"elsewhere", 3, true, 1, 0, false, SLMData::ErrorCanvasLocked},
        {"elsewhere with force", 3, true, 1, 0, true, SLMData::ErrorCanvasLocked},
        {"show error 9 cleared", 3, true, 255, 9, false, SLMData::NoError},
        {"show error 23 cleared", 3, true, 255, 23, false, SLMData::NoError},
        {"show error 24 cleared", 3, true, 255, 24, false, SLMData::NoError},
        {"show error 27 cleared", 3, true, 255, 27, false, SLMData::NoError},
        {"show error 31 cleared", 3, true, 255, 31, false, SLMData::NoError},
        {"show error 32 cleared", 3, true, 255, 32, false, SLMData::NoError},
        {"other error kept", 3, true, 255, 5, false, SLMData::ErrorInvalidData},
    };
    // Every case starts from a fresh handle, so no case sees state left behind by an earlier one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SLMDataRef handle = c.handle ? freshHandle() : SLMDataRef();
        if (handle) {
            // heldBy is stored directly as the handle's canvas, with 255 meaning no canvas.
            handle->canvas.store(uint8_t(c.heldBy));
            // Codes 9, 23, 24, 27, 31 and 32 are cleared when the handle is bound; code 5 is kept
            // and returned as ErrorInvalidData.
            if (c.errorCode)
                handle->setError(SLMData::ErrorCode(c.errorCode));
        }
        const SLMCanvasBinding binding{c.canvas, handle};
        // force does not override ErrorCanvasLocked when the handle sits on another canvas.
        EXPECT_EQ(renderer->bindDataHandles(&binding, 1, c.force), c.result);
        // A successful bind leaves the handle ReadyToRender with no error, on the requested
        // canvas.
        if (handle && c.result == SLMData::NoError) {
            EXPECT_EQ(handle->state.load(), SLMData::ReadyToRender);
            EXPECT_EQ(handle->errorCode.load(), SLMData::NoError);
            EXPECT_EQ(handle->canvas.load(), c.canvas);
        }
    }

    // A list: every entry is bound, the highest code is the answer.
    SLMDataRef first = freshHandle(), second = freshHandle();
    // Entry 2 has no handle and canvas 200 does not exist; second still ends up on canvas 4, so a
    // failing entry does not stop later ones.
    const SLMCanvasBinding list[] = {{1, first}, {200, second}, {2, SLMDataRef()}, {4, second}};
    EXPECT_EQ(renderer->bindDataHandles(list, 4, false), SLMData::ErrorCanvasNotFound);
    EXPECT_EQ(first->canvas.load(), 1);
    EXPECT_EQ(second->canvas.load(), 4);

    // showDataHandles binds nothing when an entry lacks its handle.
    SLMDataRef third = freshHandle();
    const SLMCanvasBinding withHole[] = {{5, third}, {6, SLMDataRef()}};
    EXPECT_EQ(renderer->showDataHandles(withHole, 2, false), SLMData::ErrorInvalidHandle);
    EXPECT_FALSE(third->boundToCanvas());
    // The highest bind code of the list comes back before anything is queued.
    const SLMCanvasBinding locked[] = {{5, third}, {7, first}};
    EXPECT_EQ(renderer->showDataHandles(locked, 2, false), SLMData::ErrorCanvasLocked);
}

// Indices 1 to 255 take a shader and return 0; 0, 256 and -3 return 1.
TEST_F(RendererNoDeviceTest, CustomShaderTable)
{
    SLMCustomShader shader{"vec4 data_function(vec2 p, vec2 uv, vec3 t, vec4 c) { return c; }", {}};
    const struct {
        int32_t index;
        int32_t result;
    } cases[] = {{0, 1}, {256, 1}, {-3, 1}, {1, 0}, {255, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(renderer->setCustomShader(c.index, shader), c.result) << c.index;

    CustomShaderError error{"untouched", 0};
    // An empty reference is reported as an invalid handle before any table lookup.
    EXPECT_EQ(renderer->getCustomShaderError(SLMDataRef(), error), SLMData::ErrorInvalidHandle);
    // A memory handle and a shader handle for index 9, which was never set, both find no custom
    // shader.
    EXPECT_EQ(renderer->getCustomShaderError(memoryHandle(0), error), SLMData::ErrorCustomShaderNotFound);
    EXPECT_EQ(renderer->getCustomShaderError(SLMDataBGFX::createForShader(9, 4, 4, 0, 0, 1), error),
              SLMData::ErrorCustomShaderNotFound);
    // On no canvas: nothing to report, the record stays as it was.
    EXPECT_EQ(renderer->getCustomShaderError(SLMDataBGFX::createForShader(255, 4, 4, 0, 0, 1), error),
              SLMData::NoError);
    // Returning NoError did not write into the record.
    EXPECT_EQ(error.message, "untouched");

    // A replaced shader is what new shader handles get.
    SLMDataRef made;
    // Index 1 holds the shader set in the loop above, so the handle comes out ready.
    renderer->createShaderDataHandle(made, 1, 4, 4, 0, 0, 1);
    EXPECT_EQ(made->state.load(), SLMData::ReadyToRender);
    // Replacing index 1 with empty text affects only handles created afterwards, which then report
    // no data function.
    ASSERT_EQ(renderer->setCustomShader(1, SLMCustomShader{"", {}}), 0);
    renderer->createShaderDataHandle(made, 1, 4, 4, 0, 0, 1);
    EXPECT_EQ(made->errorCode.load(), SLMData::ErrorCustomShaderNoDataFunction);
}

// convertGrabPixels turns three RGBA float pixels into the requested format; refused conversions
// write nothing.
TEST_F(RendererNoDeviceTest, GrabConversions)
{
    const float nan = NAN;
    // The grey cases trace as follows: green 0.5 * 255 = 127.5 gives 128, alpha 0.25 * 255 = 63.75
    // gives 64, and red 0.01 * 255 = 2.55 gives 3.
    const float pixels[] = {
        0.0f, 0.5f, 1.0f, 2.0f,  // a half rounds up; above 1 is clamped
        -1.0f, nan, 0.75f, 0.25f, // negative and NaN give 0
        0.01f, 254.49f / 255, 0.999f, 1.0f,
    };
    const struct {
        const char* name;
        int32_t format;
        int32_t channel;
        bool converts;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"grey red", SLMData::Grayscale8, 0, true, {0, 0, 3}},
        {"grey green", SLMData::Grayscale8, 1, true, {128, 0, 254}},
        {"grey alpha", SLMData::Grayscale8, 3, true, {255, 64, 255}},
        {"RGB24", SLMData::RGB24, 0, true, {0, 128, 255, 0, 0, 191, 3, 254, 255}},
        {"RGBA32", SLMData::RGBA32, 7, true, {0, 128, 255, 255, 0, 0, 191, 64, 3, 254, 255, 255}},
        {"grey channel 4", SLMData::Grayscale8, 4, false, {}},
        {"grey channel -1", SLMData::Grayscale8, -1, false, {}},
        {"double", SLMData::GrayscaleDouble, 0, false, {}},
        {"no format", 0, 0, false, {}},
        {"format 2", 2, 0, false, {}},
    };
    for (const auto& c : cases) {
        // Filled with 0xEE as a sentinel, so any write by a refused conversion shows up.
        std::vector<uint8_t> out(16, 0xEE);
        EXPECT_EQ(convertGrabPixels(pixels, 3, c.format, c.channel, out.data()), c.converts) << c.name;
        if (c.converts)
            EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(c.bytes.size())), c.bytes) << c.name;
        else
            EXPECT_EQ(out, std::vector<uint8_t>(16, 0xEE)) << c.name;
    }
    float floats[3] = {};
    // Float grey copies the chosen channel unchanged, so the 2.0 is not clamped, unlike in the
    // byte formats.
    ASSERT_TRUE(convertGrabPixels(pixels, 3, SLMData::GrayscaleFloat, 3, floats));
    EXPECT_EQ((std::vector<float>(floats, floats + 3)), (std::vector<float>{2.0f, 0.25f, 1.0f}));

    const struct {
        uint16_t half;
        float value;
    } halves[] = {{0x0000, 0.0f}, {0x3C00, 1.0f}, {0xC000, -2.0f}, {0x3555, 0.333251953125f},
                  {0x0001, 5.9604645e-08f}, {0x7BFF, 65504.0f}, {0x7C00, INFINITY}};
    // Exact equality holds because each listed half converts to its float without rounding; 0x0001
    // is the smallest subnormal and 0x7BFF the largest finite half.
    for (const auto& h : halves)
        EXPECT_EQ(halfToFloat(h.half), h.value) << std::hex << h.half;
    EXPECT_TRUE(std::isnan(halfToFloat(0x7E00)));
}

} // namespace

namespace {

// setDeferredMode changes the asked mode according to the renderer kind and OpenGL version, and
// logs the choice.
TEST(DeferredModeSelection, FollowsTheOpenGLVersion)
{
    const struct {
        const char* name;
        int32_t kind;
        int32_t version;
        int32_t asked;
        int32_t selected;
        int32_t modeAfter;
        const char* lastLine;
    } cases[] = {
        {"OpenGL 4.5", SLMRenderer3D::OpenGL, 450, 144, 144, 144, "[INF] Selected mode:  depth: 16 single: true"},
        {"OpenGL 2.1 drops the single draw", SLMRenderer3D::OpenGL, 210, 144, 16, 16,
         "[INF] Selected mode:  depth: 16 single: false"},
        {"OpenGL 2.1 keeps a mode without it", SLMRenderer3D::OpenGL, 210, 32, 32, 32,
         "[INF] Selected mode:  depth: 32 single: false"},
        {"no OpenGL version", SLMRenderer3D::OpenGL, 0, 160, 0, 7, "[ERR] No mode selected."},
        {"no OpenGL version, OpenGL ES", SLMRenderer3D::OpenGLES, 0, 160, 0, 7, "[ERR] No mode selected."},
        {"not OpenGL", SLMRenderer3D::Direct3D11, 0, 160, 160, 160, "[INF] Selected mode:  depth: 32 single: true"},
        {"the mode in force", SLMRenderer3D::OpenGL, 0, 7, 7, 7, nullptr},
    };
    CopyMaterialCounts counts;
    for (const auto& c : cases) {
        // A bare render thread with frame passes, so mode selection is tested without a renderer
        // or device.
        SLMThreadRender thread(nullptr, [&](SLMThreadRender& owner) {
            return std::make_unique<FramePasses>(owner, copyMaterials(counts), nullptr);
        });
        thread.rendererKind = c.kind;
        thread.openGLVersion = c.version;
        // Starting every case from mode 7 shows whether the call kept or replaced the mode in
        // force.
        thread.deferredMode = 7;
        LogCapture log;
        // Where no mode is selected, 0 is returned but the mode in force stays 7.
        EXPECT_EQ(thread.setDeferredMode(c.asked), c.selected) << c.name;
        EXPECT_EQ(thread.deferredMode.load(), c.modeAfter) << c.name;
        const std::vector<std::string> lines = log.lines();
        // Asking for the mode already in force writes no log line at all.
        if (!c.lastLine) {
            EXPECT_TRUE(lines.empty()) << c.name;
            continue;
        }
        ASSERT_FALSE(lines.empty()) << c.name;
        // The first line always names the OpenGL version, 0 included, even when the kind is not
        // OpenGL.
        EXPECT_EQ(lines.front(), "[INF] Selecting deferred rendering mode for OpenGL " + std::to_string(c.version) +
                                     " ...")
            << c.name;
        EXPECT_EQ(lines.back(), c.lastLine) << c.name;
    }
}

// grabFromDesktop refuses each request; the width it leaves behind shows how far the request got.
TEST(DesktopGrab, RefusesWhatItCannotDeliver)
{
    std::vector<uint8_t> buffer(40 * 30 * 4);
    const struct {
        const char* name;
        SLMRenderer::ScreenRect screen;
        bool buffer;
        uint64_t size;
        int32_t format;
        int32_t width;
    } cases[] = {
        {"before open", {}, true, buffer.size(), SLMData::RGB24, 0},
        {"no buffer", {0, 0, 40, 30}, false, buffer.size(), SLMData::RGB24, -1},
        {"grey", {0, 0, 40, 30}, true, buffer.size(), SLMData::Grayscale8, -1},
        {"float", {0, 0, 40, 30}, true, buffer.size(), SLMData::GrayscaleFloat, -1},
        {"one byte short", {0, 0, 40, 30}, true, 40 * 30 * 3 - 1, SLMData::RGB24, -1},
        // No X server here: the screen cannot be read.
        {"no screen", {0, 0, 40, 30}, true, buffer.size(), SLMData::RGBA32, 40},
    };
    for (const auto& c : cases) {
        // Width and height start at -1, so a refusal before the checks on size and format leaves
        // them unchanged.
        GrabDataRequest request{c.buffer ? buffer.data() : nullptr, c.size, GrabDataRequest::DesktopCapture, 0,
                                c.format, -1, -1};
        // "one byte short" is a byte below 40 * 30 * 3, which RGB24 needs; "no screen" passes
        // every check and sets width 40 before the read of the screen fails.
        EXPECT_FALSE(grabFromDesktop(c.screen, request)) << c.name;
        EXPECT_EQ(request.width, c.width) << c.name;
    }
}

} // namespace
