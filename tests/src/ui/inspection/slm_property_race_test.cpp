// Page edits on the main thread while a client thread changes the same
// words: every change of either side is kept.

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "inspection/slm_property.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using PropertyPageRaceTest = DataHandleTest;

// Each client round adds one to the upper show-flag half and to shift y and sets steer y, while
// the main thread keeps writing other fields through the page's rows; every final check needs both
// sides' writes to have landed.
TEST_F(PropertyPageRaceTest, PageEditsAndClientWritesLoseNothing)
{
    SLMDataRef handle = memoryHandle(7);
    SLMPropertyManager page(handle);
    // The page's row edits reach the handle through this connection, which the checks on the low
    // flag bits, shift x, scale and steer x rely on.
    QObject::connect(&page, &SLMPropertyManager::valueChanged, &page, &SLMPropertyManager::onPropertyValueChanged);
    page.buildRows(0);

    constexpr int rounds = 20000;
    std::atomic<bool> clientDone{false};
    std::atomic<int> beamOverwritten{0};
    std::thread client([&] {
        for (int i = 1; i <= rounds; ++i) {
            // A count in the upper show flag bits and in shift y, each by compare-exchange.
            uint32_t flags = handle->showFlags.load();
            // Adding 0x10000 counts one in the upper 16 bits and leaves the low half, which the
            // page writes, as read; a failed exchange reloads flags with the current word and
            // retries.
            while (!handle->showFlags.compare_exchange_weak(flags, flags + 0x10000u)) {
            }
            SLMData::Transform seen = handle->transform.load();
            SLMData::Transform next;
            do {
                // A failed exchange refreshes seen, so next is rebuilt from it on each try and no
                // page write of shift x or scale is undone.
                next = seen;
                next.shiftY = int16_t(seen.shiftY + 1);
            } while (!handle->transform.compare_exchange_weak(seen, next));
            handle->setBeamValue(&SLMData::Beam::steerY, float(i));
            // Read back at once: a page write of the beam between set and read that brought back
            // an older steer y is counted here.
            if (handle->beam().steerY != float(i))
                ++beamOverwritten;
        }
        clientDone = true;
    });

    int edit = 0;
    while (!clientDone) {
        ++edit;
        // The mask keeps the value in the low nine bits, e.g. edit 513 gives 1, so it never
        // reaches the client's upper count.
        page.row(14)->setValue(edit & 0x1FF);
        page.row(15)->setValue(edit % 1000);
        page.row(17)->setValue(1.0 + edit % 10);
        page.row(18)->setValue(0.5 * (edit % 7));
    }
    client.join();

    // 20000 rounds fit in the 16 upper bits and in int16_t, so neither count wraps.
    EXPECT_EQ(handle->showFlags >> 16, uint32_t(rounds));
    EXPECT_EQ(handle->showFlags & 0xFFFFu, uint32_t(edit & 0x1FF));
    const SLMData::Transform transform = handle->transform.load();
    EXPECT_EQ(transform.shiftY, int16_t(rounds));
    EXPECT_EQ(transform.shiftX, edit % 1000);
    EXPECT_EQ(transform.scale, float(1.0 + edit % 10));
    EXPECT_EQ(beamOverwritten, 0);
    EXPECT_EQ(handle->beam().steerY, float(rounds));
    EXPECT_EQ(handle->beam().steerX, float(0.5 * (edit % 7)));
}

} // namespace
