// Data handles used from several threads at once (also run under
// ThreadSanitizer).

#include "data/color_table.h"
#include "data_handle_fixture.h"

namespace {

using RaceTest = DataHandleTest;

// Starts both bodies together, as far as threads can be.
template <typename First, typename Second>
void race(First first, Second second)
{
    std::atomic<bool> go{false};
    std::thread one([&] {
        while (!go)
            std::this_thread::yield();
        first();
    });
    std::thread two([&] {
        while (!go)
            std::this_thread::yield();
        second();
    });
    go = true;
    one.join();
    two.join();
}

TEST_F(RaceTest, LastReferenceAgainstTheClientsReleaseReleasesOnce)
{
    for (int round = 0; round < 2000; ++round) {
        SLMDataRef handle = memoryHandle(21);
        handle->releaseCallback = countRelease;
        const int releasesBefore = releaseCount;
        race([&] { handle.reset(); }, [] { DataHandleRegistry::release(21); });
        ASSERT_EQ(releaseCount, releasesBefore + 1) << "round " << round;
        deleteReleasedDataHandles();
    }
}

TEST_F(RaceTest, TwoLastReferencesReleaseOnce)
{
    for (int round = 0; round < 2000; ++round) {
        SLMDataRef first = memoryHandle(0);
        first->releaseCallback = countRelease;
        SLMDataRef second = first;
        const int releasesBefore = releaseCount;
        race([&] { first.reset(); }, [&] { second.reset(); });
        ASSERT_EQ(releaseCount, releasesBefore + 1) << "round " << round;
        deleteReleasedDataHandles();
    }
}

// The client builds, changes and releases handles under one id while the
// main thread looks them up and reads them, a listener comes and goes, and
// the render thread deletes what was released. Any handle used after its
// deletion or any unguarded field shows up under the sanitizers.
TEST_F(RaceTest, LookupsListenersAndDeletionAgainstTheClient)
{
    constexpr uint32_t id = 31;
    std::atomic<bool> clientDone{false};
    std::thread client([&] {
        for (int round = 0; round < 1500; ++round) {
            SLMDataRef handle = memoryHandle(id);
            handle->canvas = 2;
            handle->setColorTable(SLMData::ColorTable::create(1 + round % 3));
            handle->setBeam({float(round), 1.0f, 2.0f});
            handle->transform = SLMData::Transform{int16_t(round), 0, 2.0f};
            handle->setState(SLMData::Visible);
            handle->setState(SLMData::Rendering);
            if (round % 3 == 0)
                handle->setError(SLMData::ErrorDisplayFailed);
            if (round % 2 == 0)
                DataHandleRegistry::release(id);
            // Odd rounds are replaced by the next handle under the same id.
        }
        DataHandleRegistry::release(id);
        clientDone = true;
    });
    std::thread render([&] {
        while (!clientDone) {
            deleteReleasedDataHandles();
            std::this_thread::yield();
        }
    });
    std::thread listening([&] {
        while (!clientDone) {
            RecordingListener listener;
            std::this_thread::yield();
        }
    });

    int seen = 0;
    while (!clientDone) {
        if (SLMDataRef handle = DataHandleRegistry::find(id)) {
            ++seen;
            int64_t sum = handle->state + handle->errorCode + handle->stateTimes[SLMData::Visible] +
                          handle->firstVisibleTime + handle->changeCount + handle->size().width;
            sum += int64_t(handle->beam().steerX) + handle->transform.load().shiftX;
            if (const auto table = handle->colorTable())
                sum += table->count;
            EXPECT_GE(sum, 0);
        }
    }
    client.join();
    render.join();
    listening.join();
    deleteReleasedDataHandles();
    EXPECT_FALSE(DataHandleRegistry::find(id));
    RecordProperty("lookups", seen);
}

TEST_F(RaceTest, CopyingDisplayParametersBothWays)
{
    SLMDataRef one = memoryHandle(0);
    SLMDataRef two = memoryHandle(0);
    race(
        [&] {
            for (int i = 0; i < 2000; ++i)
                SLMData::copyDisplayParameters(*one, *two);
        },
        [&] {
            for (int i = 0; i < 2000; ++i)
                SLMData::copyDisplayParameters(*two, *one);
        });
    EXPECT_EQ(one->changeCount, 2001u);
    EXPECT_EQ(two->changeCount, 2001u);
}

} // namespace
