#pragma once
// Property pages of real data handles: a handle registered under an id with
// a colour table, a transform, a beam and state stamps, a render-command
// queue published for the test, and a clock the test sets.

#include "SLMRendererBGFX/data/color_table.h"
#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "externals/SLMRendererBGFX/data/published_queue.h"
#include "inspection/slm_property_browser.h"

#include <memory>

class PropertyPageTest : public DataHandleTest {
protected:
    void SetUp() override
    {
        DataHandleTest::SetUp();
        pages = std::make_unique<SLMPropertyPages>([this] { return clock; });
    }
    void TearDown() override
    {
        pages.reset();
        DataHandleTest::TearDown();
    }

    // Issued at 100 ms, loaded, converted and transferred, Visible since 1000 ms.
    SLMDataRef richHandle(uint32_t id)
    {
        SLMDataRef handle = memoryHandle(id);
        handle->setColorTable(SLMData::ColorTable::create(256));
        handle->phaseWrap = 255.5f;
        handle->durationInFrames = 5;
        handle->showFlags = 0x10081;  // a creation option above the show flags
        handle->transform = SLMData::Transform{3, -4, 1.5f};
        handle->setBeam({0.25f, -0.5f, 2.0f});
        handle->gamma = 2.25f;
        handle->cyclicShift = 0.5f;
        const uint32_t stamps[SLMData::StateCount] = {100, 0, 0, 350, 400, 0, 0, 1100, 0, 0, 0, 3000, 0, 0};
        for (int s = 0; s < SLMData::StateCount; ++s)
            handle->stateTimes[s] = stamps[s];
        handle->firstVisibleTime = 2000;
        handle->state = SLMData::Visible;
        drain();
        return handle;
    }

    // The commands queued since the last drain.
    std::vector<RenderCommand> drain() { return published.taken(); }

    SLMPropertyManager* manager(const SLMDataRef& handle) const
    {
        SLMPropertyBrowser* browser = pages->page(handle.get());
        return browser ? browser->findChild<SLMPropertyManager*>() : nullptr;
    }

    PublishedQueue published;
    uint32_t clock = 5000;
    std::unique_ptr<SLMPropertyPages> pages;
};
