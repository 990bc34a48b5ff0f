// What the renderer interface does itself: the file handler list, the
// supported kinds and the initialisation, format support without graphics,
// and the short forms that hand on to the full ones.

#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers with a fixed code, noting that it was asked and that it was deleted.
class NotingHandler : public SLMFileHandler {
public:
    // asked and deleted are held by reference and must outlive the handler; the test keeps them
    // outside the renderer's scope.
    NotingHandler(std::string name, int32_t answer, std::vector<std::string>& asked, int& deleted)
        : name_(std::move(name)), answer_(answer), asked_(asked), deleted_(deleted)
    {
    }
    ~NotingHandler() override { ++deleted_; }

    // Records its name; only when answering Done does it call back, with a default SLMImageData.
    int32_t load(const wchar_t* fileName, LoadCallback callback, void* user) override
    {
        asked_.push_back(name_);
        if (answer_ == Done) {
            SLMImageData data;
            callback(fileName, &data, user);
        }
        return answer_;
    }
    int32_t save(const wchar_t*, const SLMImageData*, bool, bool) override { return NoFileName; }

private:
    std::string name_;
    int32_t answer_;
    std::vector<std::string>& asked_;
    int& deleted_;
};

// index is passed to addFileHandler: -1 appends, 0 puts the handler first, past the end appends,
// inside the list inserts there.
struct Added {
    const char* name;
    int32_t answer;
    int32_t index;
};

struct HandlerCase {
    const char* name;
    std::vector<Added> added;
    int32_t result;
    std::vector<std::string> asked;
};

TEST(RendererInterface, FileHandlersAreAskedInListOrderUntilOneTakesTheFile)
{
    // Only NotAnImage lets the next handler be asked: in the third case b answers 3 and c is never
    // asked.
    constexpr int32_t declines = SLMFileHandler::NotAnImage;
    // In the last case a and b are added, then c at index 1 gives the order a, c, b; a declines
    // and c answers 2, so b is never asked.
    const HandlerCase cases[] = {
        {"no handler", {}, declines, {}},
        {"all decline", {{"a", declines, -1}, {"b", declines, -1}}, declines, {"a", "b"}},
        {"the first answer that does not decline", {{"a", declines, -1}, {"b", 3, -1}, {"c", 0, -1}}, 3, {"a", "b"}},
        {"index 0 goes before every earlier one", {{"a", 0, -1}, {"b", declines, -1}, {"c", 8, 0}}, 8, {"c"}},
        {"an index past the end appends", {{"a", declines, -1}, {"b", declines, -1}, {"c", 0, 7}}, 0, {"a", "b", "c"}},
        {"an index inside the list inserts there", {{"a", declines, -1}, {"b", 0, -1}, {"c", 2, 1}}, 2, {"a", "c"}},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        int deleted = 0;
        int loaded = 0;
        {
            RecordingRenderer renderer;
            for (const Added& a : c.added)
                renderer.addFileHandler(new NotingHandler(a.name, a.answer, asked, deleted), a.index);
            const auto onLoaded = [](const wchar_t*, SLMImageData*, void* user) { ++*static_cast<int*>(user); };
            EXPECT_EQ(renderer.loadFile(L"image.png", onLoaded, &loaded), c.result);
        }
        EXPECT_EQ(asked, c.asked);
        // The callback ran only when a handler answered Done.
        EXPECT_EQ(loaded, c.result == SLMFileHandler::Done ? 1 : 0);
        // The renderer owned them.
        EXPECT_EQ(deleted, int(c.added.size()));
    }
}

TEST(RendererInterface, InitializeAsksOnlyForSupportedKinds)
{
    const struct {
        int32_t kind;
        bool supported;
    } kinds[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, false}, {4, true}, {5, false}, {6, false}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        RecordingRenderer renderer;
        // The answer the recording renderer gives, so a supported kind returns NoContext and an
        // unsupported one KindNotSupported.
        renderer.initializeResult = SLMRenderer3D::NoContext;
        EXPECT_EQ(renderer.rendererKind(), SLMRenderer3D::NoKind);
        EXPECT_EQ(renderer.isRendererSupported(k.kind), k.supported);
        EXPECT_EQ(renderer.initialize(k.kind, RendererAdapterInfo{}),
                  k.supported ? SLMRenderer3D::NoContext : SLMRenderer3D::KindNotSupported);
        // The kind is stored even when refused, though only supported kinds reach
        // initializeRenderer.
        EXPECT_EQ(renderer.rendererKind(), k.kind);
        EXPECT_EQ(renderer.calls(),
                  k.supported ? std::vector<std::string>{"initializeRenderer " + std::to_string(k.kind)}
                              : std::vector<std::string>{});
    }
}

TEST(RendererInterface, FormatSupportWithoutGraphics)
{
    RecordingRenderer renderer;
    const struct {
        int32_t format;
        int32_t support;
    } formats[] = {{0, SLMRenderer::NotSupported},
                   {SLMData::Grayscale8, SLMRenderer::Native},
                   {2, SLMRenderer::NotSupported},
                   // No graphics layer runs here to take float textures.
                   {SLMData::GrayscaleFloat, SLMRenderer::ByConversion},
                   {SLMData::GrayscaleDouble, SLMRenderer::ByConversion},
                   {SLMData::RGB24, SLMRenderer::Native},
                   {SLMData::RGBA32, SLMRenderer::Native},
                   {7, SLMRenderer::NotSupported},
                   {-1, SLMRenderer::NotSupported}};
    for (const auto& f : formats)
        EXPECT_EQ(renderer.getFormatSupport(f.format), f.support) << f.format;
}

TEST(RendererInterface, ShortFormsHandOnToTheFullOnes)
{
    RecordingRenderer renderer;
    SLMRenderer& base = renderer;
    // A waiter without a handle is recorded as "none".
    SLMDataStateWaiter waiter(nullptr);
    // The short forms fill in canvas 0 and force 0, and keep flags only when given; repaint()
    // becomes repaint 0.
    base.showDataHandle(waiter, 0x5);
    base.showDataHandle(waiter);
    base.repaint();
    renderer.setZernikeValues(3, std::vector<float>{0.5f, 0.25f});
    EXPECT_EQ(renderer.calls(), (std::vector<std::string>{"showDataHandle none canvas 0 flags 0x5 force 0",
                                                          "showDataHandle none canvas 0 force 0", "repaint 0",
                                                          "setZernikeValues 3 [0.5 0.25]"}));

    std::vector<float> values{9.0f, 9.0f};
    // The starting two 9s are replaced by ZernikeValueCount values, the first 1 and the last 15.
    EXPECT_TRUE(renderer.getZernikeValues(0, values));
    ASSERT_EQ(values.size(), size_t(SLMRenderer3D::ZernikeValueCount));
    EXPECT_EQ(values.front(), 1.0f);
    EXPECT_EQ(values.back(), 15.0f);
    EXPECT_FALSE(renderer.captureWithRenderDoc());
}

} // namespace
