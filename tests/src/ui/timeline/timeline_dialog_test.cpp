/*
 * Drives the timeline dialog through `TimelineTest`'s clock and handles: handles are issued at set
 * times, moved through stages with `enter`, freed with `destroy`, and each `tick` runs one update.
 * Rows are checked for which handles get one, their positions (row i at y 20 + 40·i, its head 7
 * lower) and their head text. Each stage bar must start at the stage's start time and be as wide
 * as its milliseconds, up to `now` while the stage runs. Other tests cover zero-length bars being
 * hidden, finished heads being greyed, the shared content width, clamping at the largest widget
 * size, address reuse and vertical scrolling.
 */
#include "timeline_fixture.h"

#include "timeline/timeline_dialog_form.h"
#include "timeline/timeline_row_forms.h"

#include <QLabel>
#include <QScrollBar>

namespace {

// The head text's address part of a handle.
QString addressText(const SLMDataRef& handle)
{
    // The pointer in upper-case hex padded to 16 digits: address 0x1a2b gives
    // "0X0000000000001A2B".
    return "0X" + QString::number(quintptr(handle.get()), 16).rightJustified(16, '0').toUpper();
}

void expectBar(SLMRendererOpenGLTimelineRow* row, int stage, int x, int width)
{
    // Items are indexed by stage number; a stage never entered has no item.
    const SLMRendererOpenGLTimelineItem* item = row->items[size_t(stage)];
    ASSERT_NE(item, nullptr) << "stage " << stage;
    EXPECT_FALSE(item->isHidden()) << "stage " << stage;
    EXPECT_EQ(item->geometry(), QRect(x, 0, width, 40)) << "stage " << stage;
}

void expectHiddenBar(SLMRendererOpenGLTimelineRow* row, int stage)
{
    const SLMRendererOpenGLTimelineItem* item = row->items[size_t(stage)];
    ASSERT_NE(item, nullptr) << "stage " << stage;
    EXPECT_TRUE(item->isHidden()) << "stage " << stage;
}

// Every row, the scroll area's content, the rows' container and the ruler's
// share one width.
void expectCommonWidth(const SLMRendererOpenGLTimelineDialog& dialog, int width)
{
    // Checks each row and the three containers against the same width.
    for (const SLMRendererOpenGLTimelineRow* row : dialog.rows)
        EXPECT_EQ(row->width(), width);
    EXPECT_EQ(dialog.ui->rowsScrollAreaWidgetContents->width(), width);
    EXPECT_EQ(dialog.ui->rowsWidget->width(), width);
    EXPECT_EQ(dialog.ui->rulerWidget->width(), width);
}

using TimelineDialog = TimelineTest;

TEST_F(TimelineDialog, ThreeHandlesThroughTheirStages)
{
    // Issued before the dialog exists, so it gets no row.
    SLMDataRef before = handle(50);
    SLMRendererOpenGLTimelineDialog dialog(nullptr, nullptr, clock);
    dialog.show();
    dialog.hide();
    // A file name, an id and neither give the three head-text forms checked below.
    SLMDataRef a = handle(100, L"a.png");
    SLMDataRef b = handle(100, L"", 7);
    SLMDataRef c = handle(100);

    // Each Issued bar runs from 100 to now: width 20.
    now = 120;
    tick(dialog);
    ASSERT_EQ(dialog.rows.size(), 3u);  // none for the handle made before the dialog
    const SLMDataRef* handles[] = {&a, &b, &c};
    const QString texts[] = {addressText(a) + " File: a.png", addressText(b) + " ID: 7", addressText(c)};
    for (int i = 0; i < 3; ++i) {
        SLMRendererOpenGLTimelineRow* row = dialog.rows[size_t(i)];
        EXPECT_EQ(row->head->data, handles[i]->get());
        EXPECT_EQ(row->head->ui->dataLabel->text(), texts[i]);
        EXPECT_EQ(row->pos(), QPoint(0, 20 + 40 * i));
        EXPECT_EQ(row->head->pos(), QPoint(0, 27 + 40 * i));
        expectBar(row, SLMData::Issued, 100, 20);  // running
    }
    SLMRendererOpenGLTimelineRow* rowA = dialog.rows[0];
    SLMRendererOpenGLTimelineRow* rowB = dialog.rows[1];
    SLMRendererOpenGLTimelineRow* rowC = dialog.rows[2];
    expectCommonWidth(dialog, 600);  // a new row counts with its own width

    // a leaves Issued at 150, so that bar ends at 50 wide and LoadingFile runs 150 to 180. b's
    // Error bar is 130 to 180. c leaves Issued at its own start, a 0 ms stage.
    enter(a, SLMData::LoadingFile, 150);
    enter(b, SLMData::Error, 130);
    enter(c, SLMData::WaitingForProcessing, 100);
    now = 180;
    tick(dialog);
    expectBar(rowA, SLMData::Issued, 100, 50);  // ended: its final width
    expectBar(rowA, SLMData::LoadingFile, 150, 30);
    expectBar(rowB, SLMData::Error, 130, 50);
    expectHiddenBar(rowC, SLMData::Issued);  // lasted 0 ms
    expectBar(rowC, SLMData::WaitingForProcessing, 100, 80);

    enter(a, SLMData::WaitingForTransfer, 210);
    enter(a, SLMData::TransferringData, 220);
    enter(a, SLMData::ReadyToRender, 240);
    now = 250;
    tick(dialog);
    expectBar(rowA, SLMData::Issued, 100, 50);
    // LoadingFile ended at 210: 210 − 150 = 60.
    expectBar(rowA, SLMData::LoadingFile, 150, 60);
    expectBar(rowA, SLMData::WaitingForTransfer, 210, 10);
    expectBar(rowA, SLMData::TransferringData, 220, 20);
    expectBar(rowA, SLMData::ReadyToRender, 240, 10);

    enter(a, SLMData::WaitingForRendering, 300);
    enter(a, SLMData::Rendering, 300);
    now = 310;
    tick(dialog);
    expectHiddenBar(rowA, SLMData::ReadyToRender);  // left
    expectHiddenBar(rowA, SLMData::WaitingForRendering);  // 0 ms
    expectBar(rowA, SLMData::Rendering, 300, 10);

    enter(a, SLMData::Visible, 320);
    now = 400;
    tick(dialog);
    expectBar(rowA, SLMData::Rendering, 300, 20);
    expectBar(rowA, SLMData::Visible, 320, 80);
    // Still 50 at now 400, so an Error bar is not extended.
    expectBar(rowB, SLMData::Error, 130, 50);  // drawn once, then frozen
    expectBar(rowC, SLMData::WaitingForProcessing, 100, 300);
    EXPECT_EQ(rowA->head->lastStage, SLMData::Visible);

    // After destroy the handle is freed, and its row's bars keep the widths from the last tick
    // that read it.
    destroy(a);
    EXPECT_EQ(a.get(), nullptr);
    now = 700;
    tick(dialog);
    EXPECT_TRUE(rowA->head->finished);
    EXPECT_EQ(rowA->head->ui->dataLabel->palette().color(QPalette::WindowText), QColor(191, 191, 191));
    EXPECT_EQ(rowA->head->ui->dataLabel->text(), texts[0]);
    expectBar(rowA, SLMData::Visible, 320, 80);  // never read again
    EXPECT_FALSE(rowC->head->finished);
    // c's bar reaches 700 − 100 = 600, so its end, 700, is the shared width.
    expectBar(rowC, SLMData::WaitingForProcessing, 100, 600);
    expectCommonWidth(dialog, 700);

    // With no bar left to grow, the rows keep their width.
    destroy(c);
    now = 900;
    tick(dialog);
    EXPECT_TRUE(rowC->head->finished);
    expectCommonWidth(dialog, 700);
    for (int stage : {SLMData::ConvertingData, SLMData::ProcessingData, SLMData::Finished})
        EXPECT_EQ(rowA->items[size_t(stage)], nullptr) << stage;
}

TEST_F(TimelineDialog, BarsStopAtTheLargestWidgetSize)
{
    // About 4.6 hours after start.
    constexpr int largest = QWIDGETSIZE_MAX;
    SLMRendererOpenGLTimelineDialog dialog(nullptr, nullptr, clock);
    SLMDataRef late = handle(largest - 100);
    SLMDataRef later = handle(largest + 20);
    // now is 50 past the limit. late's bar stops at the limit (width 100, not 150), and later
    // starts beyond it, so it sits at the limit with width 0.
    now = int64_t(largest) + 50;
    tick(dialog);
    ASSERT_EQ(dialog.rows.size(), 2u);
    expectBar(dialog.rows[0], SLMData::Issued, largest - 100, 100);
    expectBar(dialog.rows[1], SLMData::Issued, largest, 0);
    expectCommonWidth(dialog, largest);
}

TEST_F(TimelineDialog, WithoutRowsEverythingShrinksToNothing)
{
    SLMRendererOpenGLTimelineDialog dialog(nullptr, nullptr, clock);
    now = 1000;
    tick(dialog);
    EXPECT_TRUE(dialog.rows.empty());
    expectCommonWidth(dialog, 0);
}

TEST_F(TimelineDialog, HandleGoneBeforeItsRowGetsNone)
{
    SLMRendererOpenGLTimelineDialog dialog(nullptr, nullptr, clock);
    SLMDataRef gone = handle(100);
    destroy(gone);  // freed at once: the dialog must not read it
    now = 200;
    tick(dialog);
    EXPECT_TRUE(dialog.rows.empty());
}

TEST_F(TimelineDialog, NoticesCountInTheirOrderWhenAnAddressIsTakenAgain)
{
    // A live handle made before the dialog stands for handles that one
    // address held one after the other.
    SLMDataRef live = handle(100);
    SLMRendererOpenGLTimelineDialog dialog(nullptr, nullptr, clock);
    now = 200;

    // Notices taken before a tick still count in order: created, destroyed, created leaves one
    // live row. A further destroy and create finishes that row and opens a second.
    dialog.dataCreated(live.get());
    dialog.dataDestroyed(live.get());
    dialog.dataCreated(live.get());
    tick(dialog);
    ASSERT_EQ(dialog.rows.size(), 1u);
    EXPECT_FALSE(dialog.rows[0]->head->finished);

    dialog.dataDestroyed(live.get());
    dialog.dataCreated(live.get());
    tick(dialog);
    ASSERT_EQ(dialog.rows.size(), 2u);
    EXPECT_TRUE(dialog.rows[0]->head->finished);
    EXPECT_FALSE(dialog.rows[1]->head->finished);
}

TEST_F(TimelineDialog, ScrollBarMovesRowsAndHeadsTogether)
{
    SLMRendererOpenGLTimelineDialog dialog(nullptr, nullptr, clock);
    dialog.show();
    std::vector<SLMDataRef> handles;
    for (int i = 0; i < 20; ++i)
        handles.push_back(handle(100));
    now = 200;
    tick(dialog);
    ASSERT_EQ(dialog.rows.size(), 20u);
    QScrollBar* bar = dialog.ui->verticalScrollBar;
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_LT(bar->maximum(), 20 * 40);

    // Rows move up by the scroll value: row 2 at 20 + 80 − 80 = 20, row 5 at 20 + 200 − 80 = 140.
    bar->setValue(80);
    EXPECT_EQ(dialog.rows[2]->y(), 20);
    EXPECT_EQ(dialog.rows[2]->head->y(), 27);
    EXPECT_EQ(dialog.rows[5]->y(), 140);

    // A row added while scrolled lines up with the others.
    handles.push_back(handle(100));
    tick(dialog);
    ASSERT_EQ(dialog.rows.size(), 21u);
    // The new row is placed as if scrolled too: 20 + 800 − 80 = 740.
    EXPECT_EQ(dialog.rows[20]->y(), 20 + 40 * 20 - 80);
    EXPECT_EQ(dialog.rows[20]->head->y(), 27 + 40 * 20 - 80);

    bar->setValue(0);
    EXPECT_EQ(dialog.rows[0]->y(), 20);
    EXPECT_EQ(dialog.rows[0]->head->y(), 27);
}

} // namespace
