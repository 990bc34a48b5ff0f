#pragma once
// A timeline dialog on a clock that the test sets, with handles whose states
// the test drives, and the dialog's update run on demand.

#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "SLMRendererBGFX/data/released_data_handles.h"
#include "SLMRendererBGFX/data/slm_data_bgfx.h"
#include "timeline/timeline_dialog.h"
#include "timeline/timeline_item.h"
#include "timeline/timeline_row.h"
#include "timeline/timeline_row_head.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <gtest/gtest.h>

#include <string>

class TimelineTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        DataHandleRegistry::releaseAll();
        deleteReleasedDataHandles();
    }

    // The dialog's update, as its timer runs it.
    static void tick(SLMRendererOpenGLTimelineDialog& dialog)
    {
        QTimerEvent event(dialog.timerId);
        QCoreApplication::sendEvent(&dialog, &event);
    }

    // A handle that loads nothing by itself, issued at `time`.
    static SLMDataRef handle(uint32_t time, const std::wstring& fileName = L"", uint32_t id = 0)
    {
        return SLMDataBGFX::createFromFile(fileName, id, 1.0f, 0, time);
    }

    static void enter(const SLMDataRef& handle, SLMData::State state, uint32_t time)
    {
        handle->stateTimes[size_t(state)].store(time);
        handle->state.store(state);
    }

    // Drops the last reference and destroys the handle on this thread.
    static void destroy(SLMDataRef& handle)
    {
        handle.reset();
        deleteReleasedDataHandles();
    }

    int64_t now = 0;
    SLMRendererOpenGLTimelineDialog::Clock clock = [this] { return now; };
};
