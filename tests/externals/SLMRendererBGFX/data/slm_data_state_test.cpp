// State changes, display parameters and copies of data handles.

#include "data/color_table.h"
#include "data_handle_fixture.h"
#include "published_queue.h"

namespace {

using StateTest = DataHandleTest;

// What a display change of a handle on a canvas is expected to queue: DataHandleChanged with no
// payload.
const RenderCommand handleChanged{nullptr, RenderCommand::DataHandleChanged};

constexpr uint32_t stamp = 1;  // earlier than any stamp taken by the tests

// Sets every stamp to 1, so later checks can tell a fresh stamp (greater), an untouched one
// (equal) and a cleared one (0) apart.
void stampAll(SLMData& handle)
{
    for (auto& time : handle.stateTimes)
        time = stamp;
}

// firstVisibleTime starts at 0, so the first Visible writes it; a non-zero value is kept by a
// later Visible. Going back to Rendering zeroes WaitingToBecomeVisible and Visible but keeps
// Finished.
TEST_F(StateTest, SetStateStampsAndKeepsTheFirstVisibleTime)
{
    SLMDataRef handle = memoryHandle(0);
    SLMData& data = *handle;
    stampAll(data);

    data.setState(SLMData::Visible);
    const uint32_t firstVisible = data.firstVisibleTime;
    EXPECT_GT(firstVisible, stamp);
    EXPECT_EQ(data.stateTimes[SLMData::Visible], firstVisible);

    // Visible again while Visible: nothing at all changes.
    data.stateTimes[SLMData::Visible] = stamp;
    data.setState(SLMData::Visible);
    EXPECT_EQ(data.stateTimes[SLMData::Visible], stamp);

    // Rendering clears the later stamps, but not the first visible time.
    data.stateTimes[SLMData::Finished] = stamp;
    data.setState(SLMData::Rendering);
    EXPECT_EQ(data.state, SLMData::Rendering);
    EXPECT_EQ(data.stateTimes[SLMData::WaitingToBecomeVisible], 0u);
    EXPECT_EQ(data.stateTimes[SLMData::Visible], 0u);
    EXPECT_EQ(data.stateTimes[SLMData::Finished], stamp);
    EXPECT_GT(data.stateTimes[SLMData::Rendering], stamp);
    data.firstVisibleTime = stamp;
    data.setState(SLMData::Visible);
    EXPECT_EQ(data.firstVisibleTime, stamp);
}

// The state becomes Error and ErrorCanvasNotFound reads 23, but stateTimes[Error] keeps the 0 it
// started with.
TEST_F(StateTest, SetErrorWritesCodeButNoStamp)
{
    SLMDataRef handle = memoryHandle(0);
    handle->setError(SLMData::ErrorCanvasNotFound);
    EXPECT_EQ(handle->state, SLMData::Error);
    EXPECT_EQ(handle->errorCode, 23);
    EXPECT_EQ(handle->stateTimes[SLMData::Error], 0u);
}

// WaitingForTransfer is left untouched, and ReadyToRender moves on with a fresh stamp. Visible and
// Finished also zero the Rendering to Finished stamps and firstVisibleTime. The ReadyToRender
// stamp survives every case.
TEST_F(StateTest, EnterWaitingForRendering)
{
    const struct {
        SLMData::State from;
        SLMData::State to;
        bool laterStampsCleared;
    } cases[] = {
        {SLMData::WaitingForTransfer, SLMData::WaitingForTransfer, false},
        {SLMData::ReadyToRender, SLMData::WaitingForRendering, false},
        {SLMData::Visible, SLMData::WaitingForRendering, true},
        {SLMData::Finished, SLMData::WaitingForRendering, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SLMData::stateName(c.from));
        SLMDataRef handle = memoryHandle(0);
        SLMData& data = *handle;
        stampAll(data);
        data.state = c.from;
        data.firstVisibleTime = stamp;
        data.enterWaitingForRendering();

        EXPECT_EQ(data.state, c.to);
        // 0 where the case clears the later stamps, otherwise the untouched stamp.
        const uint32_t later = c.laterStampsCleared ? 0 : stamp;
        for (SLMData::State s : {SLMData::Rendering, SLMData::WaitingToBecomeVisible, SLMData::Visible,
                                 SLMData::Finished})
            EXPECT_EQ(data.stateTimes[s], later) << SLMData::stateName(s);
        EXPECT_EQ(data.firstVisibleTime, later);
        EXPECT_EQ(data.stateTimes[SLMData::ReadyToRender], stamp);
        if (c.to == SLMData::WaitingForRendering)
            EXPECT_GT(data.stateTimes[SLMData::WaitingForRendering], stamp);
        else
            EXPECT_EQ(data.stateTimes[SLMData::WaitingForRendering], stamp);
    }
}

TEST_F(StateTest, DisplayChangesOfABoundHandleAskForARedraw)
{
    PublishedQueue published;
    SLMDataRef handle = memoryHandle(0);
    const auto table = SLMData::ColorTable::create(2);

    handle->setPhaseWrap(3.0f);
    EXPECT_EQ(handle->colorTable(), nullptr);
    EXPECT_EQ(handle->setColorTable(table), SLMData::NoError);
    EXPECT_EQ(handle->phaseWrap, 3.0f);
    EXPECT_EQ(handle->colorTable(), table);
    // Creation counts 1, and setPhaseWrap and setColorTable one each, giving 3. Nothing is queued
    // while the handle has no canvas.
    EXPECT_EQ(handle->changeCount, 3u);
    EXPECT_TRUE(published.taken().empty());  // on no canvas

    handle->canvas = 4;
    handle->setPhaseWrap(1.0f);
    handle->markDisplayParametersChanged();
    // Two more changes on canvas 4 give 5, and together they leave a single queued command.
    EXPECT_EQ(handle->changeCount, 5u);
    // The repeat is dropped by the queue.
    EXPECT_EQ(published.taken(), std::vector<RenderCommand>{handleChanged});
}

TEST_F(StateTest, DisplaySettersStoreAndCountAChange)
{
    PublishedQueue published;
    SLMDataRef handle = memoryHandle(0);
    handle->showFlags = SLMData::ShowAfterLoading | SLMData::PresentCentered;
    handle->canvas = 2;

    // The argument's upper half is ignored while the handle's own upper bits stay, so only
    // PresentCentered is replaced.
    handle->setShowFlags(0xFFFF0000u | SLMData::PresentTiledCentered);
    EXPECT_EQ(handle->showFlags, SLMData::ShowAfterLoading | SLMData::PresentTiledCentered)
        << "the creation options above the low 16 bits stay the handle's";
    handle->setTransform(SLMData::Transform{-2, 3, 1.5f});
    handle->setGamma(2.2f);
    handle->setCyclicShift(0.25f);
    const SLMData::Transform transform = handle->transform;
    EXPECT_EQ(transform.shiftX, -2);
    EXPECT_EQ(transform.scale, 1.5f);
    EXPECT_EQ(handle->gamma, 2.2f);
    EXPECT_EQ(handle->cyclicShift, 0.25f);
    // Creation plus four setters gives 5; canvas 2 makes them queue, yet a single command is left.
    EXPECT_EQ(handle->changeCount, 5u);
    EXPECT_EQ(published.taken(), std::vector<RenderCommand>{handleChanged});
}

// Colour formats refuse a table with ErrorUnsupportedFormat and count no change, so changeCount
// stays at its creation value of 1.
TEST_F(StateTest, ColourHandlesRefuseColourTables)
{
    for (SLMData::Format format : {SLMData::RGB24, SLMData::RGBA32}) {
        SLMDataRef handle = memoryHandle(0, format);
        EXPECT_EQ(handle->setColorTable(SLMData::ColorTable::create(1)), SLMData::ErrorUnsupportedFormat);
        EXPECT_EQ(handle->colorTable(), nullptr);
        EXPECT_EQ(handle->changeCount, 1u);
    }
}

// Among these states only ReadyToRender and Finished can be cloned. On failure out keeps its old
// handle and nothing is registered under 77; on success out holds the new handle registered as 77.
TEST_F(StateTest, CloneNeedsAHandleReadyToRender)
{
    const struct {
        SLMData::State state;
        SLMData::ErrorCode result;
    } cases[] = {
        {SLMData::Issued, SLMData::ErrorInvalidArgument},
        {SLMData::WaitingForTransfer, SLMData::ErrorInvalidArgument},
        {SLMData::TransferringData, SLMData::ErrorInvalidArgument},
        {SLMData::Error, SLMData::ErrorInvalidArgument},
        {SLMData::ReadyToRender, SLMData::NoError},
        {SLMData::Finished, SLMData::NoError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SLMData::stateName(c.state));
        SLMDataRef source = memoryHandle(0);
        source->state = c.state;
        SLMDataRef out = memoryHandle(0);
        SLMData* const before = out.get();
        EXPECT_EQ(source->clone(out, false, 77, 5), c.result);
        EXPECT_EQ(out.get() == before, c.result != SLMData::NoError);
        EXPECT_EQ(DataHandleRegistry::find(77).get() == out.get(), c.result == SLMData::NoError);
        // Frees id 77, so the next case's find starts clean.
        DataHandleRegistry::release(77);
    }
}

// The copy shares the source's TextureReference. The recording destroyer shows that texture 5 is
// destroyed only when the last shared_ptr goes, here the test's own, not when either handle is
// deleted.
TEST_F(StateTest, CloneCopiesDisplayParametersAndSharesTheTexture)
{
    static std::vector<uint16_t> destroyed;
    // The lambda has no captures and can reach only the static vector; the destroyer is cleared
    // again at the end.
    SLMDataBGFX::TextureReference::setDestroyer([](bgfx::TextureHandle texture) { destroyed.push_back(texture.idx); });
    destroyed.clear();

    PublishedQueue published;
    SLMDataRef source = memoryHandle(0);
    auto texture = std::make_shared<SLMDataBGFX::TextureReference>();
    texture->handle = bgfx::TextureHandle{5};
    static_cast<SLMDataBGFX&>(*source).setTexture(texture);
    texture.reset();
    const auto table = SLMData::ColorTable::create(3);
    source->setColorTable(table);
    source->showFlags = 0x10123;
    source->durationInFrames = 4;
    source->transform = SLMData::Transform{-3, 7, 0.5f};
    source->setBeam({0.25f, -0.5f, 2.0f});
    source->gamma = 2.2f;
    source->cyclicShift = 0.125f;
    source->setState(SLMData::Visible);

    SLMDataRef copy;
    // Called with true, id 0 and issued time 9; the copy starts in ReadyToRender even though the
    // source is Visible.
    ASSERT_EQ(source->clone(copy, true, 0, 9), SLMData::NoError);
    EXPECT_EQ(copy->state, SLMData::ReadyToRender);
    EXPECT_EQ(copy->showFlags, 0x10123u);
    EXPECT_EQ(copy->durationInFrames, 4);
    const SLMData::Transform transform = copy->transform;
    EXPECT_EQ(transform.shiftX, -3);
    EXPECT_EQ(transform.shiftY, 7);
    EXPECT_EQ(transform.scale, 0.5f);
    EXPECT_EQ(copy->beam().steerY, -0.5f);
    EXPECT_EQ(copy->beam().lens, 2.0f);
    EXPECT_EQ(copy->gamma, 2.2f);
    EXPECT_EQ(copy->cyclicShift, 0.125f);
    EXPECT_EQ(copy->colorTable(), table);
    // Creation counts 1 and the copied parameters one more; the copy sits on no canvas, so nothing
    // is queued.
    EXPECT_EQ(copy->changeCount, 2u);
    EXPECT_TRUE(published.taken().empty());  // the copy is on no canvas

    auto shared = static_cast<SLMDataBGFX&>(*source).texture();
    EXPECT_EQ(static_cast<SLMDataBGFX&>(*copy).texture(), shared);
    source.reset();
    deleteReleasedDataHandles();
    EXPECT_TRUE(destroyed.empty());
    copy.reset();
    deleteReleasedDataHandles();
    EXPECT_TRUE(destroyed.empty());  // still held here
    shared.reset();
    EXPECT_EQ(destroyed, std::vector<uint16_t>{5});
    SLMDataBGFX::TextureReference::setDestroyer(nullptr);
}

TEST_F(StateTest, CopyDisplayParametersKeepsTheDestinationsOwnTable)
{
    PublishedQueue published;
    SLMDataRef source = memoryHandle(0);
    SLMDataRef destination = memoryHandle(0);
    const auto own = SLMData::ColorTable::create(1);
    source->setColorTable(SLMData::ColorTable::create(2));
    destination->setColorTable(own);
    destination->canvas = 0;
    // The destination keeps the table it already had. Canvas 0 still queues DataHandleChanged, so
    // 0 counts as a canvas.
    SLMData::copyDisplayParameters(*destination, *source);
    EXPECT_EQ(destination->colorTable(), own);
    EXPECT_EQ(published.taken(), std::vector<RenderCommand>{handleChanged});
}

TEST_F(StateTest, CloneIntoTheSourcesLastReference)
{
    SLMDataRef handle = memoryHandle(0);
    handle->releaseCallback = countRelease;
    handle->state = SLMData::ReadyToRender;
    const int releasesBefore = releaseCount;
    SLMData* const source = handle.get();
    // Writing the copy into the reference that held the source's last reference releases the
    // source exactly once, and the copy still comes out.
    ASSERT_EQ(source->clone(handle, true, 0, 1), SLMData::NoError);
    EXPECT_NE(handle.get(), source);
    EXPECT_EQ(releaseCount, releasesBefore + 1);
}

} // namespace
