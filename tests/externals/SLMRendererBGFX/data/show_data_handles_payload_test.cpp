/*
 * Checks the helpers that carry data-handle references inside render commands. A ShowDataHandles
 * payload starts with an int32 entry count, followed by slots that each hold one reference.
 * takeShowDataHandles and takeDataHandlePayload move those references out and null the payload.
 */
#include "data/show_data_handles_payload.h"
#include "data_handle_fixture.h"

#include <cstring>

namespace {

using PayloadTest = DataHandleTest;

TEST_F(PayloadTest, HandleListKeepsOneReferencePerEntry)
{
    SLMDataRef first = memoryHandle(0);
    SLMDataRef second = memoryHandle(0);
    RenderCommand command = makeShowDataHandlesCommand(3);
    ASSERT_EQ(command.type, RenderCommand::ShowDataHandles);
    ASSERT_NE(command.payload, nullptr);
    int32_t count;
    std::memcpy(&count, command.payload, sizeof count);
    EXPECT_EQ(count, 3);

    EXPECT_TRUE(setShowDataHandlesEntry(command, 0, second));
    EXPECT_TRUE(setShowDataHandlesEntry(command, 0, first));  // replaces, letting `second` go
    EXPECT_TRUE(setShowDataHandlesEntry(command, 2, second));
    // Indexes 3 and -1 fall outside the three slots and are refused.
    EXPECT_FALSE(setShowDataHandlesEntry(command, 3, first));
    EXPECT_FALSE(setShowDataHandlesEntry(command, -1, first));
    // The local plus one slot each: first sits in slot 0, and second in slot 2 after slot 0 let it
    // go.
    EXPECT_EQ(first->referenceCount(), 2);
    EXPECT_EQ(second->referenceCount(), 2);

    // first stands at 7 before the call: the local, slot 0 and five copies. The take replaces the
    // five copies with the three slots, bringing it back to 2.
    std::vector<SLMDataRef> taken(5, first);
    takeShowDataHandles(command.payload, taken);
    EXPECT_EQ(command.payload, nullptr);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].get(), first.get());
    EXPECT_FALSE(taken[1]);
    EXPECT_EQ(taken[2].get(), second.get());
    EXPECT_EQ(first->referenceCount(), 2);
    EXPECT_EQ(second->referenceCount(), 2);
}

TEST_F(PayloadTest, EmptyAndMissingLists)
{
    // Counts of 0 and -5 both give an empty vector and a null payload.
    for (int32_t count : {0, -5}) {
        RenderCommand command = makeShowDataHandlesCommand(count);
        std::vector<SLMDataRef> taken(2);
        takeShowDataHandles(command.payload, taken);
        EXPECT_TRUE(taken.empty()) << count;
        EXPECT_EQ(command.payload, nullptr);
    }
    void* none = nullptr;
    std::vector<SLMDataRef> taken(1);
    takeShowDataHandles(none, taken);
    EXPECT_TRUE(taken.empty());
}

TEST_F(PayloadTest, SingleHandleMovesIntoTheReference)
{
    SLMDataRef handle = memoryHandle(0);
    SLMDataRef other = memoryHandle(0);
    other->releaseCallback = countRelease;
    const int releasesBefore = releaseCount;
    // A detached copy serves as the payload; taking it into other releases what other held and
    // leaves handle at 2.
    void* payload = SLMDataRef(handle).detach();
    takeDataHandlePayload(payload, other);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(other.get(), handle.get());
    EXPECT_EQ(handle->referenceCount(), 2);
    EXPECT_EQ(releaseCount, releasesBefore + 1);  // what `other` held
}

} // namespace
