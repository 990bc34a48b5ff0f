// Building, registering, referencing, releasing and deleting data handles.

#include "counting_allocator.h"
#include "data/render_command_queue.h"
#include "data/show_data_handles_payload.h"
#include "data/slm_data_state_waiter.h"
#include "data_handle_fixture.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using LifecycleTest = DataHandleTest;

// One expected row per kind of handle. issuedTime 0 means the Issued stamp must fall between clock
// readings taken just before and after build. registeredAndAnnounced says whether the handle is
// found by its id and reported to listeners on creation and on deletion.
struct StartingValues {
    const char* kind;
    std::function<SLMDataRef()> build;
    int32_t state;
    int32_t errorCode;
    std::wstring fileName;
    uint64_t sizeWord;
    uint32_t id;
    float phaseWrap;
    uint32_t showFlags;
    uint8_t customShader;
    uint32_t issuedTime;  // 0: stamped now
    uint32_t readyTime;
    int32_t pixelOwner;
    bool pixelMemoryReleased;
    bool registeredAndAnnounced;
};

TEST_F(LifecycleTest, StartingValuesOfEachKindOfHandle)
{
    static uint8_t pixels[4 * 64];
    SLMDataRef cloneSource = SLMDataBGFX::createFromFile(L"source.png", 0, 2.5f, 0x5, 3);
    cloneSource->sizeWord = SLMData::packSize({20, 10, 60, SLMData::RGB24});
    cloneSource->setState(SLMData::Visible);

    const SLMData::Size memorySize{16, 4, 64, SLMData::RGBA32};
    // Rows read across in StartingValues field order. The last argument of each create call comes
    // back as the issued time (40 to 43), and the shader and clone kinds start ReadyToRender with
    // that same stamp as their ready time. Only the error kind, which gets no time, is stamped
    // now, and it is neither registered nor announced.
    const StartingValues cases[] = {
        {"memory",
         [] {
             SLMDataBGFX::MemoryPixels source;
             source.pixels = pixels;
             source.width = 16;
             source.height = 4;
             source.format = SLMData::RGBA32;
             source.pitch = 64;
             // With the caller owning the pixels, the row expects pixelOwner 0 and
             // pixelMemoryReleased false; the file, shader and clone rows expect owner 1 with the
             // memory already released.
             source.pixelOwner = SLMData::CallerOwnsPixels;
             return SLMDataBGFX::createFromMemory(source, 101, 1.5f, 0x21, 40);
         },
         SLMData::Issued, 0, L"", SLMData::packSize(memorySize), 101, 1.5f, 0x21, 0, 40, 0, 0, false, true},
        {"file", [] { return SLMDataBGFX::createFromFile(L"pattern.bmp", 102, 2.0f, 0x10040, 41); },
         SLMData::Issued, 0, L"pattern.bmp", 0, 102, 2.0f, 0x10040, 0, 41, 0, 1, true, true},
        {"shader", [] { return SLMDataBGFX::createForShader(7, 300, 200, 0x4, 103, 42); },
         SLMData::ReadyToRender, 0, L"", SLMData::packSize({300, 200, 0, 0}), 103, 0.0f, 0x4, 7, 42, 42, 1, true,
         true},
        {"clone",
         [&] {
             SLMDataRef copy;
             // Returns the copy through the out reference; the false argument differs from the
             // true used in the state tests.
             EXPECT_EQ(cloneSource->clone(copy, false, 104, 43), SLMData::NoError);
             return copy;
         },
         SLMData::ReadyToRender, 0, L"source.png", SLMData::packSize({20, 10, 60, SLMData::RGB24}), 104, 2.5f, 0, 0,
         43, 43, 1, true, true},
        {"error", [] { return SLMDataBGFX::createError(SLMData::ErrorUnsupportedFormat); }, SLMData::Error, 8, L"",
         0, 0, 1.0f, 0, 0, 0, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordingListener listener;
        // The readings bound the Issued stamp when a row asks for it to be stamped now; they are
        // cast to uint32_t to match stateTimes.
        const int64_t before = millisecondsSinceStart();
        SLMDataRef handle = c.build();
        const int64_t after = millisecondsSinceStart();
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->state, c.state);
        EXPECT_EQ(handle->errorCode, c.errorCode);
        EXPECT_EQ(handle->fileName, c.fileName);
        EXPECT_EQ(handle->sizeWord, c.sizeWord);
        EXPECT_EQ(handle->id(), c.id);
        EXPECT_EQ(handle->phaseWrap, c.phaseWrap);
        EXPECT_EQ(handle->showFlags, c.showFlags);
        EXPECT_EQ(handle->customShader, c.customShader);
        EXPECT_EQ(handle->pixelOwner, c.pixelOwner);
        EXPECT_EQ(handle->pixelMemoryReleased, c.pixelMemoryReleased);
        EXPECT_EQ(handle->referenceCount(), 1);
        // Only Issued and ReadyToRender may carry a stamp; every other state's time must still be
        // zero.
        for (int32_t s = 0; s < SLMData::StateCount; ++s) {
            const uint32_t time = handle->stateTimes[s];
            if (s == SLMData::Issued && c.issuedTime == 0) {
                EXPECT_GE(time, uint32_t(before));
                EXPECT_LE(time, uint32_t(after));
            } else {
                EXPECT_EQ(time, s == SLMData::Issued ? c.issuedTime : s == SLMData::ReadyToRender ? c.readyTime : 0)
                    << SLMData::stateName(s);
            }
        }
        // The defaults every kind shares.
        EXPECT_EQ(handle->durationInFrames, 1);
        const SLMData::Transform transform = handle->transform;
        EXPECT_EQ(transform.shiftX, 0);
        EXPECT_EQ(transform.shiftY, 0);
        EXPECT_EQ(transform.scale, 1.0f);
        EXPECT_EQ(handle->beam().steerX, 0.0f);
        EXPECT_EQ(handle->gamma, 1.0f);
        EXPECT_EQ(handle->cyclicShift, 0.0f);
        EXPECT_EQ(handle->canvas, SLMData::NoCanvas);
        EXPECT_EQ(handle->firstVisibleTime, 0u);
        EXPECT_EQ(handle->colorTable(), nullptr);
        EXPECT_EQ(handle->changeCount, 1u);
        EXPECT_EQ(handle->releaseCallback, &queueReleasedDataHandle);

        EXPECT_EQ(DataHandleRegistry::find(c.id).get() == handle.get(), c.registeredAndAnnounced);
        EXPECT_EQ(listener.wasCreated(handle.get()), c.registeredAndAnnounced);
        // Only once the id is released, the last reference is dropped and the deferred deletion
        // has run is deletion reported, and only for kinds that were announced on creation.
        SLMData* const raw = handle.get();
        DataHandleRegistry::release(c.id);
        handle.reset();
        deleteReleasedDataHandles();
        EXPECT_EQ(listener.wasDestroyed(raw), c.registeredAndAnnounced);
    }
}

// Sides up to 65535 are accepted. 65536 or a negative side gives errorCode 22 for both memory and
// shader handles. The refused memory handle is not registered under its id, and the refused shader
// handle enters Error.
TEST_F(LifecycleTest, SidesThatTheSizeWordCannotHoldAreRefused)
{
    const struct {
        int32_t width, height;
        int32_t errorCode;
    } cases[] = {{65535, 65535, 0}, {65536, 1, 22}, {1, 65536, 22}, {-1, 5, 22}, {5, -1, 22}};
    // Static because the lambda below has no captures and can reach only static storage.
    static int givenBack;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        givenBack = 0;
        static uint8_t pixels[1];
        SLMDataBGFX::MemoryPixels source;
        source.pixels = pixels;
        source.width = c.width;
        source.height = c.height;
        source.format = SLMData::Grayscale8;
        source.pixelOwner = SLMData::CallerIsToldOfRelease;
        source.releaseCallback = [](void*, void*) { ++givenBack; };
        SLMDataRef memory = SLMDataBGFX::createFromMemory(source, 5, 1.0f, 0, 1);
        EXPECT_EQ(memory->errorCode, c.errorCode);
        // A refused handle still gives the caller's pixels back, at once.
        EXPECT_EQ(givenBack, c.errorCode ? 1 : 0);
        EXPECT_EQ(DataHandleRegistry::find(5).get() == memory.get(), c.errorCode == 0);

        SLMDataRef shader = SLMDataBGFX::createForShader(1, c.width, c.height, 0, 6, 1);
        EXPECT_EQ(shader->errorCode, c.errorCode);
        EXPECT_EQ(shader->state, c.errorCode ? SLMData::Error : SLMData::ReadyToRender);
        // Clears ids 5 and 6 so that a handle registered in an accepted case does not affect the
        // next case's find.
        DataHandleRegistry::releaseAll();
    }
}

// Owner 0 keeps its pixels. Owners 1 and 2 clear the pixels pointer, and only owner 2 calls
// releaseCallback, with the memory and releaseUser. The unknown owner 7 acts like 0, yet every
// owner ends marked released.
TEST_F(LifecycleTest, ReleasingPixelMemoryFollowsTheOwner)
{
    static int calls;
    static void* calledWith[2];
    const struct {
        int32_t owner;
        bool pixelsGoBack;
        int callbackCalls;
    } cases[] = {{0, false, 0}, {1, true, 0}, {2, true, 1}, {7, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        calls = 0;
        int user = 0;
        uint8_t local[4];
        // Only owner 1 gets a malloc'd buffer; the others point at stack memory.
        void* pixels = c.owner == 1 ? std::malloc(4) : local;
        SLMDataBGFX::MemoryPixels source;
        source.pixels = pixels;
        source.width = 2;
        source.height = 2;
        source.format = SLMData::Grayscale8;
        source.pixelOwner = c.owner;
        source.releaseCallback = [](void* memory, void* owner) {
            ++calls;
            calledWith[0] = memory;
            calledWith[1] = owner;
        };
        source.releaseUser = &user;
        SLMDataRef handle = SLMDataBGFX::createFromMemory(source, 0, 1.0f, 0, 1);
        auto* data = static_cast<SLMDataBGFX*>(handle.get());
        ASSERT_EQ(data->pixels, pixels);

        // The plain release followed by the once-only release must still call back at most once.
        data->releasePixelMemory();
        data->releasePixelMemoryOnce();
        EXPECT_EQ(data->pixels, c.pixelsGoBack ? nullptr : pixels);
        EXPECT_TRUE(data->pixelMemoryReleased);
        EXPECT_EQ(calls, c.callbackCalls);
        if (c.callbackCalls) {
            EXPECT_EQ(calledWith[0], pixels);
            EXPECT_EQ(calledWith[1], &user);
        }
        // The release rule gives the pixels back again: nothing happens twice.
        handle.reset();
        EXPECT_EQ(calls, c.callbackCalls);
        deleteReleasedDataHandles();
    }
}

// The second memoryHandle(9) takes the id from the first: the registry now finds the second, and
// the first reads id 0.
TEST_F(LifecycleTest, SameIdTwiceReleasesTheFirstHandle)
{
    RecordingListener listener;
    SLMDataRef first = memoryHandle(9);
    first->releaseCallback = countRelease;
    const int releasesBefore = releaseCount;
    SLMDataRef second = memoryHandle(9);

    EXPECT_EQ(DataHandleRegistry::find(9).get(), second.get());
    EXPECT_EQ(first->id(), 0u);
    // Still referenced: released with its last reference, and only then.
    EXPECT_EQ(releaseCount, releasesBefore);
    SLMData* const raw = first.get();
    first.reset();
    EXPECT_EQ(releaseCount, releasesBefore + 1);
    deleteReleasedDataHandles();
    EXPECT_TRUE(listener.wasDestroyed(raw));
    // Releasing the id now releases the second handle only.
    EXPECT_TRUE(DataHandleRegistry::release(9));
    // No new release because the local second still holds its reference.
    EXPECT_EQ(releaseCount, releasesBefore + 1);
}

// The registry release returns true once, then false for an id no longer held. The release
// callback runs when second drops the last reference, and the listener hears of the deletion only
// at the next deleteReleasedDataHandles.
TEST_F(LifecycleTest, ReleasedHandleLivesUntilItsLastReference)
{
    RecordingListener listener;
    SLMDataRef handle = memoryHandle(11);
    handle->releaseCallback = countRelease;
    SLMData* const raw = handle.get();
    const int releasesBefore = releaseCount;
    SLMDataRef second = handle;
    handle.reset();
    // referenceCount counts only SLMDataRef holders; the registry's hold does not show in it.
    EXPECT_EQ(raw->referenceCount(), 1);

    EXPECT_TRUE(DataHandleRegistry::release(11));
    EXPECT_FALSE(DataHandleRegistry::release(11));
    EXPECT_FALSE(DataHandleRegistry::find(11));
    EXPECT_EQ(raw->id(), 0u);
    EXPECT_EQ(releaseCount, releasesBefore);
    deleteReleasedDataHandles();
    EXPECT_FALSE(listener.wasDestroyed(raw));

    second.reset();
    EXPECT_EQ(releaseCount, releasesBefore + 1);
    EXPECT_FALSE(listener.wasDestroyed(raw));
    deleteReleasedDataHandles();
    EXPECT_TRUE(listener.wasDestroyed(raw));
}

// With no reference left, releasing the id runs the release callback within the call.
TEST_F(LifecycleTest, UnreferencedHandleIsReleasedByTheClientAtOnce)
{
    SLMDataRef handle = memoryHandle(12);
    handle->releaseCallback = countRelease;
    handle.reset();  // the registry keeps it
    ASSERT_TRUE(DataHandleRegistry::find(12));
    const int releasesBefore = releaseCount;
    DataHandleRegistry::release(12);
    EXPECT_EQ(releaseCount, releasesBefore + 1);
}

// 301 references push the count well past 255 and back down to 1 without wrapping; the callback
// waits for the very last one.
TEST_F(LifecycleTest, ManyMoreReferencesThanEightBitsCount)
{
    SLMDataRef handle = memoryHandle(13);
    handle->releaseCallback = countRelease;
    const int releasesBefore = releaseCount;
    std::vector<SLMDataRef> references(300, handle);
    EXPECT_EQ(handle->referenceCount(), 301);
    DataHandleRegistry::release(13);
    handle.reset();
    references.resize(1);
    EXPECT_EQ(references[0]->referenceCount(), 1);
    EXPECT_EQ(releaseCount, releasesBefore);
    references.clear();
    EXPECT_EQ(releaseCount, releasesBefore + 1);
}

TEST_F(LifecycleTest, ReferencesCopyMoveAndAdopt)
{
    SLMDataRef handle = memoryHandle(0);
    SLMData* const raw = handle.get();
    SLMDataRef copy = handle;
    // Moving leaves copy empty without touching the count, so handle and moved make 2.
    SLMDataRef moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(raw->referenceCount(), 2);
    // Self-assignment keeps the count; through a reference, as code meets it.
    const SLMDataRef& same = moved;
    moved = same;
    EXPECT_EQ(raw->referenceCount(), 2);
    // detach hands out the raw pointer with its reference still counted, and adopt takes that
    // reference over without adding one; only clearing adopted brings the count to 1.
    SLMData* const detached = moved.detach();
    EXPECT_EQ(raw->referenceCount(), 2);
    SLMDataRef adopted = SLMDataRef::adopt(detached);
    EXPECT_EQ(raw->referenceCount(), 2);
    adopted = SLMDataRef();
    EXPECT_EQ(raw->referenceCount(), 1);
}

// add does not check for duplicates, so first, added twice, is told twice on creation. The remove
// then drops only the first matching entry, leaving the order second, first for the deletion.
TEST_F(LifecycleTest, ListenersAreToldInOrderUntilRemoved)
{
    struct Ordered : SLMDataListener {
        explicit Ordered(std::vector<int>& log, int tag) : log(log), tag(tag) {}
        void dataCreated(SLMData*) override { log.push_back(tag); }
        void dataDestroyed(SLMData*) override { log.push_back(-tag); }
        std::vector<int>& log;
        int tag;
    };
    std::vector<int> log;
    Ordered first(log, 1), second(log, 2);
    SLMDataListener::add(&first);
    SLMDataListener::add(&second);
    SLMDataListener::add(&first);
    SLMDataRef handle = memoryHandle(0);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));

    SLMDataListener::remove(&first);  // the first entry only
    handle.reset();
    deleteReleasedDataHandles();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1, -2, -1}));

    SLMDataListener::remove(&second);
    SLMDataListener::remove(&first);
    SLMDataListener::remove(&first);  // not listed: nothing happens
    // A temporary handle is created and released at once; with no listener left, the log stays at
    // 5 entries.
    memoryHandle(0);
    deleteReleasedDataHandles();
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(LifecycleTest, DroppedUploadCommandHandsItsReferenceBack)
{
    // No render thread: nothing is queued, the caller takes the payload back.
    SLMDataRef handle = memoryHandle(0);
    handle->releaseCallback = countRelease;
    const int releasesBefore = releaseCount;
    // Detaching a copy puts one counted reference into the payload, hence 2.
    RenderCommand upload{SLMDataRef(handle).detach(), RenderCommand::UploadDataHandle};
    EXPECT_EQ(handle->referenceCount(), 2);
    ASSERT_FALSE(queueProcessRenderCommand(upload));
    SLMDataRef taken;
    // Moves that reference into taken, so the callback runs exactly once, when both locals go.
    takeDataHandlePayload(upload.payload, taken);
    EXPECT_EQ(upload.payload, nullptr);
    EXPECT_EQ(taken.get(), handle.get());
    handle.reset();
    taken.reset();
    EXPECT_EQ(releaseCount, releasesBefore + 1);
}

// The waiter holds a reference of its own: the handle outlives the local reset and is released
// when the waiter is destroyed. The promise was never set, so get throws future_error as a broken
// promise.
TEST_F(LifecycleTest, UnansweredStateWaiterBreaksItsPromiseAndLetsTheHandleGo)
{
    SLMDataRef handle = memoryHandle(0);
    handle->releaseCallback = countRelease;
    const int releasesBefore = releaseCount;
    std::future<SLMData::ErrorCode> answer;
    {
        SLMDataStateWaiter waiter(handle.get());
        answer = waiter.promise.get_future();
        handle.reset();
        EXPECT_EQ(releaseCount, releasesBefore);
    }
    EXPECT_EQ(releaseCount, releasesBefore + 1);
    EXPECT_THROW(answer.get(), std::future_error);
}

// Swapping in a counting allocator and filling the image from it shows that deletion frees the
// image through image.allocator, exactly once.
TEST_F(LifecycleTest, DeletingAHandleFreesItsImageThroughItsAllocator)
{
    CountingAllocator allocator;
    SLMDataRef handle = memoryHandle(0);
    auto* data = static_cast<SLMDataBGFX*>(handle.get());
    data->image.allocator = &allocator;
    data->image.data = allocator.allocate(100);
    handle.reset();
    deleteReleasedDataHandles();
    EXPECT_EQ(allocator.freed, 1);
}

} // namespace
