/*
 * Checks the record functions against a DeviceList owned by the fixture: creation with defaults,
 * appending modes, display names, EDID validity, removal and copying. DeviceInfo carries raw name
 * and mode pointers into storage the record holds (displayName and modeList). Most tests therefore
 * check that those pointers still point into the record after its modes grow or after it is copied
 * from a record that is then destroyed.
 */
#include "device_records.h"
#include "edid_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// DeviceInfo is packed: its pointers are read by value, never bound to references.
template <typename T>
T copyOf(T value)
{
    return value;
}

class DeviceRecords : public ::testing::Test {
protected:
    // Frees whatever records are still in the list when a test ends.
    void TearDown() override
    {
        for (DetectedDevice* device : list)
            delete device;
    }

    DeviceList list;
    // Each created record links back to this handle, which points at the fixture's list.
    DeviceDetectionHandle handle{nullptr, &list};
};

TEST_F(DeviceRecords, CreateGivesAnEmptyDeviceInTheList)
{
    DetectedDevice* first = DeviceCreate(&handle);
    DetectedDevice* second = DeviceCreate(&handle);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(list, (DeviceList{first, second}));
    EXPECT_EQ(first->handle, &handle);
    // The defaults are no current mode (-1), no modes and no mirror, plus a non-null empty name
    // that can be read without a check.
    EXPECT_EQ(first->info.currentMode, -1);
    EXPECT_EQ(first->info.modeCount, 0);
    EXPECT_EQ(copyOf(first->info.modes), nullptr);
    EXPECT_EQ(copyOf(first->info.mirror), nullptr);
    EXPECT_EQ(first->info.serial, 0u);
    EXPECT_EQ(first->info.flags, 0);
    EXPECT_EQ(first->info.model, 0u);
    ASSERT_NE(copyOf(first->info.name), nullptr);
    EXPECT_EQ(first->info.name[0], L'\0');
    EXPECT_EQ(first->nvidiaDisplayId, 0u);
    EXPECT_FALSE(DeviceHasValidEdid(first));

    DeviceDetectionHandle noList{};
    // Without a list there is nowhere to put the record, so creation returns null.
    EXPECT_EQ(DeviceCreate(&noList), nullptr);
    EXPECT_EQ(DeviceCreate(nullptr), nullptr);
}

TEST_F(DeviceRecords, ModesStayReachableAsTheListGrows)
{
    DetectedDevice* device = DeviceCreate(&handle);
    for (int i = 0; i < 3; ++i)
        DeviceAddMode(device, uint16_t(1000 + i), 768, 60, 0x1C, 0);
    EXPECT_EQ(device->info.modeCount, 3);
    // As the mode storage grows to 100 entries, info.modes must keep following modeList's data.
    EXPECT_EQ(copyOf(device->info.modes), device->modeList.data());
    EXPECT_EQ(device->info.modes[0].width, 1000);

    for (int i = 3; i < 100; ++i)
        DeviceAddMode(device, uint16_t(1000 + i), 768, 59.94f, 0x18, 1);
    ASSERT_EQ(device->info.modeCount, 100);
    EXPECT_EQ(copyOf(device->info.modes), device->modeList.data());
    EXPECT_EQ(device->info.modes[0].width, 1000);
    EXPECT_EQ(device->info.modes[99].width, 1099);
    EXPECT_EQ(device->info.modes[99].refreshRate, 59.94f);
    EXPECT_EQ(device->info.modes[99].adapters, 0x18);
    EXPECT_EQ(device->info.modes[99].flags, 1);
    DeviceAddMode(nullptr, 1, 1, 1, 0, 0);
}

TEST_F(DeviceRecords, DisplayNameAndEdid)
{
    DetectedDevice* device = DeviceCreate(&handle);
    DeviceSetDisplayName(device, L"QUORVEL TARVO-2.1 SLM");
    EXPECT_EQ(std::wstring(device->info.name), L"QUORVEL TARVO-2.1 SLM");
    // A null name is ignored and the previous name is kept.
    DeviceSetDisplayName(device, nullptr);
    EXPECT_EQ(std::wstring(device->info.name), L"QUORVEL TARVO-2.1 SLM");

    const auto block = EdidBuildBlock(edidSpec("QVR", 0x8132, "QV TARVO-2.1"));
    // Copying a block built for a TARVO-2.1 into the record's EDID is enough to make it valid.
    std::copy(block.begin(), block.end(), device->edid);
    EXPECT_TRUE(DeviceHasValidEdid(device));
    EXPECT_FALSE(DeviceHasValidEdid(nullptr));
}

TEST_F(DeviceRecords, DestroyRemovesExactlyThatEntry)
{
    DetectedDevice* a = DeviceCreate(&handle);
    DetectedDevice* b = DeviceCreate(&handle);
    DetectedDevice* c = DeviceCreate(&handle);
    DetectedDevice* d = DeviceCreate(&handle);
    // Removing from the middle, the front and the back keeps the rest in order, and a null record
    // changes nothing.
    DeviceDestroy(b);
    EXPECT_EQ(list, (DeviceList{a, c, d}));
    DeviceDestroy(a);
    DeviceDestroy(d);
    EXPECT_EQ(list, (DeviceList{c}));
    DeviceDestroy(nullptr);
    EXPECT_EQ(list, (DeviceList{c}));
}

TEST_F(DeviceRecords, CopyOwnsItsNameAndModes)
{
    DetectedDevice* original = DeviceCreate(&handle);
    DeviceSetDisplayName(original, L"QUORVEL SOLV-2 SLM");
    DeviceAddMode(original, 3840, 2160, 60, 0x18, 2);
    original->info.mirror = &original->info;

    // Copy construction and assignment are both checked after the original is destroyed. Name and
    // mode pointers must point into the copy's own storage, and the handle link must be kept.
    auto copy = std::make_unique<DetectedDevice>(*original);
    DetectedDevice assigned;
    assigned = *original;
    DeviceDestroy(original);

    for (const DetectedDevice* device : {copy.get(), &assigned}) {
        EXPECT_EQ(std::wstring(device->info.name), L"QUORVEL SOLV-2 SLM");
        EXPECT_EQ(copyOf(device->info.name), device->displayName.c_str());
        ASSERT_EQ(device->info.modeCount, 1);
        EXPECT_EQ(copyOf(device->info.modes), device->modeList.data());
        EXPECT_EQ(device->info.modes[0].width, 3840);
        EXPECT_EQ(device->handle, &handle);
    }
}

} // namespace
