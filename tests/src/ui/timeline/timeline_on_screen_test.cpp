// The timeline dialog as the user meets it, on Xvfb with the real renderer:
// opened through the preview widget, while two patterns are shown one after
// the other and the first is released once the second is on the SLM.

#include "src/ui/preview/preview_test_support.h"

#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "SLMRendererBGFX/data/slm_data_bgfx.h"
#include "SLMRendererBGFX/data/slm_data_state_waiter.h"
#include "SLMRendererBGFX/data/time_base.h"
#include "SLMRendererBGFX/slm_renderer_bgfx.h"
#include "support/qt_test_application.h"
#include "support/ui_shot.h"
#include "timeline/timeline_dialog.h"
#include "timeline/timeline_dialog_form.h"
#include "timeline/timeline_item.h"
#include "timeline/timeline_row.h"
#include "timeline/timeline_row_forms.h"
#include "timeline/timeline_row_head.h"

#include <bgfx_gl/x11.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

// Before the Qt application opens its X connection.
[[maybe_unused]] const bool x11Prepared = (bgfx_gl::prepareX11(), true);

constexpr int kSlmX = 1920, kSlmWidth = 320, kSlmHeight = 240;

SLMRendererOpenGLTimelineDialog* shownTimeline()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<SLMRendererOpenGLTimelineDialog*>(window))
            return dialog->isVisible() ? dialog : nullptr;
    return nullptr;
}

bool showsBar(const SLMRendererOpenGLTimelineRow* row, int stage)
{
    const SLMRendererOpenGLTimelineItem* item = row->items[size_t(stage)];
    return item && !item->isHidden() && item->width() > 0;
}

class TimelineOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(renderer.initialize(SLMRenderer3D::OpenGL, RendererAdapterInfo{}), SLMRenderer3D::Initialized);
        ASSERT_TRUE(renderer.open(kSlmX, 0, kSlmWidth, kSlmHeight, kSlmWidth, kSlmHeight, true));
    }
    void TearDown() override { DataHandleRegistry::releaseAll(); }

    // A registered handle of one grey level, as a client's load message makes it.
    SLMDataRef load(uint32_t id, uint8_t grey)
    {
        std::vector<uint8_t> pixels(size_t(kSlmWidth) * kSlmHeight, grey);
        SLMDataRef handle;
        renderer.createDataHandle(handle, pixels.data(), kSlmWidth, kSlmHeight, SLMData::Grayscale8, kSlmWidth, 0,
                                  0.0f, 0, id, SLMData::HandleOwnsPixels, uint32_t(millisecondsSinceStart()), nullptr, nullptr);
        return handle;
    }

    // Shows on canvas 0, serving Qt's events while the render thread answers.
    SLMData::ErrorCode show(const SLMDataRef& handle)
    {
        auto answer = std::async(std::launch::async, [&] {
            SLMDataStateWaiter waiter(handle.get());
            return renderer.showDataHandle(0, waiter, 0, true);
        });
        EXPECT_TRUE(processEventsUntil(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return answer.get();
    }

    SLMRendererBGFX renderer;
    TestManager manager{&renderer, nullptr};
};

TEST_F(TimelineOnScreenTest, TwoPatternsShownOneAfterTheOther)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* widget = new SLMRendererOpenGLPreviewWidget(&window);
    layout->addWidget(widget);
    window.setGeometry(100, 100, 640, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    widget->setRenderer(&manager, &renderer);

    ASSERT_TRUE(QMetaObject::invokeMethod(widget, "onTimelineClicked"));
    SLMRendererOpenGLTimelineDialog* dialog = shownTimeline();
    ASSERT_NE(dialog, nullptr);
    dialog->move(100, 560);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    const auto& rows = dialog->rows;
    SLMDataRef first = load(1, 60);
    ASSERT_EQ(show(first), SLMData::NoError);
    // On the SLM for a frame at least: replaced before that, it would never be Visible.
    ASSERT_TRUE(processEventsUntil([&] { return rows.size() == 1 && showsBar(rows[0], SLMData::Visible); }));
    SLMDataRef second = load(2, 200);
    ASSERT_EQ(show(second), SLMData::NoError);
    const SLMData* firstHandle = first.get();
    const SLMData* secondHandle = second.get();
    // Released by the client; the render thread destroys it.
    first.reset();
    ASSERT_TRUE(DataHandleRegistry::release(1));

    ASSERT_TRUE(processEventsUntil([&] {
        return rows.size() == 2 && rows[0]->head->finished && showsBar(rows[0], SLMData::Visible) &&
               showsBar(rows[1], SLMData::Visible);
    }));
    EXPECT_EQ(rows[0]->head->data, firstHandle);
    EXPECT_EQ(rows[1]->head->data, secondHandle);
    EXPECT_EQ(rows[0]->head->ui->dataLabel->palette().color(QPalette::WindowText), QColor(191, 191, 191));
    EXPECT_FALSE(rows[1]->head->finished);
    EXPECT_TRUE(rows[1]->head->ui->dataLabel->text().endsWith(" ID: 2"));

    // Scrolled to the end as the user would, the second handle's Visible bar,
    // still growing, ends at the right edge; the first head is greyed.
    const SLMRendererOpenGLTimelineItem* visible = rows[1]->items[SLMData::Visible];
    ASSERT_TRUE(processEventsUntil([&] { return visible->width() >= 8; }));
    QTest::keyClick(dialog->ui->rowsScrollArea->horizontalScrollBar(), Qt::Key_End);
    const QPoint inBar = visible->mapTo(dialog, QPoint(visible->width() - 4, 3));
    const auto grab = [&] { return dialog->screen()->grabWindow(dialog->winId()).toImage(); };
    EXPECT_TRUE(processEventsUntil([&] { return grab().pixel(inBar) == qRgb(85, 170, 127); }));
    const QImage shot = saveUiShot(dialog, QStringLiteral("timeline"));
    const auto textOf = [&](const SLMRendererOpenGLTimelineRow* row) {
        const QLabel* label = row->head->ui->dataLabel;
        const QRect shown = label->visibleRegion().boundingRect();
        return shown.translated(label->mapTo(dialog, QPoint(0, 0)));
    };
    EXPECT_GE(darkestGrey(shot, textOf(rows[0])), 150);
    EXPECT_LT(darkestGrey(shot, textOf(rows[1])), 100);

    // Closed and opened again, it is the same dialog with its rows.
    dialog->close();
    ASSERT_TRUE(QMetaObject::invokeMethod(widget, "onTimelineClicked"));
    EXPECT_EQ(shownTimeline(), dialog);
    EXPECT_EQ(rows.size(), 2u);

    second.reset();
    delete widget;  // and with it the timeline
    EXPECT_EQ(shownTimeline(), nullptr);
}

} // namespace
