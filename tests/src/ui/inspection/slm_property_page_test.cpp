/*
 * Tests the property pages that show one data handle each. A rich handle's rows are checked for
 * their ids, values, editability and ranges, and a handle without an id or colour table is checked
 * too. Further tests cover the timing texts and spans worked out from state stamps, refresh on a
 * repeated show, edits that write back to the handle and notify its canvas, and out-of-range
 * values that are clamped only in the rows. The last tests cover one page per handle, the
 * reference the page holds and when a released handle goes. The fixture gives the handle, a clock
 * the pages read, and the queue of published render commands that each check drains.
 */
#include "property_page_fixture.h"
#include "inspection/slm_property_timing.h"
#include "support/ui_shot.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Collects the column 0 texts of the item's direct children, in order; grandchildren are not
// included.
QStringList childLabels(QTreeWidgetItem* item)
{
    QStringList labels;
    for (int i = 0; i < item->childCount(); ++i)
        labels << item->child(i)->text(0);
    return labels;
}

QStringList topLabels(QTreeWidget* tree)
{
    QStringList labels;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        labels << tree->topLevelItem(i)->text(0);
    return labels;
}

// Closing a window that has WA_DeleteOnClose set posts a deferred delete; sending the posted
// DeferredDelete events runs it now, so later checks see the page gone.
void closeAndDelete(QWidget* window)
{
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PropertyPageTest, RowsOfAHandle)
{
    SLMDataRef handle = richHandle(7);
    pages->showDataHandleProperties(handle);
    SLMPropertyBrowser* browser = pages->page(handle.get());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->windowTitle(), "SLM Data Handle Properties ID: 7");
    EXPECT_TRUE(browser->isVisible());
    // Closing the page deletes it, which closeAndDelete and the QPointer checks below rely on.
    EXPECT_TRUE(browser->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(browser->minimumSize(), QSize(440, 800));

    QTreeWidget* tree = browser->treeWidget();
    EXPECT_FALSE(tree->rootIsDecorated());
    // Fourteen top rows; Size, Show Flags, Transform, Beam Manipulation and Timing are the groups
    // at indices 3, 8, 9, 10 and 13.
    EXPECT_EQ(topLabels(tree), (QStringList{"State", "Error Code", "Filename", "Size", "Handle ID", "Color Table",
                                            "Phase Wrap", "Duration in Frames", "Show Flags", "Transform",
                                            "Beam Manipulation", "Gamma", "Cyclic Shift", "Timing"}));
    EXPECT_EQ(childLabels(tree->topLevelItem(3)), (QStringList{"Width", "Height", "Pitch", "Format"}));
    EXPECT_EQ(childLabels(tree->topLevelItem(9)), (QStringList{"Shift X", "Shift Y", "Scale"}));
    EXPECT_EQ(childLabels(tree->topLevelItem(10)), (QStringList{"Steer X", "Steer Y", "Lens"}));
    // Timing has twelve children and Show Flags has nine, one per flag bit the page names.
    EXPECT_EQ(childLabels(tree->topLevelItem(13)).size(), 12);
    EXPECT_EQ(childLabels(tree->topLevelItem(8)).size(), 9);
    EXPECT_TRUE(tree->topLevelItem(3)->font(0).bold());
    // The viewport is grabbed only after the window is exposed, so the sampled pixels are really
    // painted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    // A group row is marked across the tree; a plain row is not.
    const QImage shown = tree->viewport()->grab().toImage();
    auto rowColour = [&](QTreeWidgetItem* item) {
        const QRect r = tree->visualItemRect(item);
        // Samples two pixels in from the row's right edge at its vertical centre, away from the
        // label at the left.
        return shown.pixelColor(r.right() - 2, r.center().y());
    };
    // A group row is filled with the palette's dark colour across its full width.
    EXPECT_EQ(rowColour(tree->topLevelItem(3)).rgb(), browser->palette().dark().color().rgb());
    EXPECT_NE(rowColour(tree->topLevelItem(2)).rgb(), browser->palette().dark().color().rgb());
    EXPECT_FALSE(saveUiShot(browser, QStringLiteral("property-page")).isNull());

    SLMPropertyManager* rows = manager(handle);
    ASSERT_NE(rows, nullptr);
    // Row ids run in the order of the tree's rows, with 11 (Handle ID) after the size rows; ids
    // not listed here are not checked for values.
    const struct {
        int id;
        QVariant value;
        bool editable;
    } cases[] = {
        {1, "Visible", false},
        {2, SLMData::errorText(0), false},
        {3, "", false},
        {4, 2, false},
        {5, 2, false},
        {6, 8, false},
        {7, "Grayscale8", false},
        {11, 7, false},
        {8, "256 Colors", false},
        {12, 255.5, true},
        {13, 5, true},
        {14, 0x81, false},  // edited through its check boxes
        {15, 3, true},
        {16, -4, true},
        {17, 1.5, true},
        {18, 0.25, true},
        {19, -0.5, true},
        {20, 2.0, true},
        {21, 2.25, true},
        {22, 0.5, true},
        {23, "250ms", false},  // Issued to ConvertingData, the first stamp set of its list
        {24, "not done", false},
        {26, "50ms", false},
        {33, "3s", false},     // first visible at 2000, now 5000
        {34, "2s", false},
    };
    // Each row's rowId must equal the id it was found by, and only editable rows get an editor
    // from the browser.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SLMProperty* row = rows->row(c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->rowId, c.id);
        EXPECT_EQ(row->value(), c.value);
        EXPECT_EQ(browser->editorOf(row) != nullptr, c.editable);
    }
    // Ids 0, 9 and 10 name no row at all.
    for (int unused : {0, 9, 10})
        EXPECT_EQ(rows->row(unused), nullptr);
    // Groups and flag sub-rows name no row.
    EXPECT_EQ(rows->row(14)->subProperties()[0]->label(), "PresentCentered");
    // The ninth flag sub-row and the Size group above row 4 both carry NoRow, so a lookup by id
    // never reaches them.
    EXPECT_EQ(static_cast<SLMProperty*>(rows->row(14)->subProperties()[8])->rowId, SLMProperty::NoRow);
    EXPECT_EQ(static_cast<SLMProperty*>(rows->row(4)->parentProperty())->rowId, SLMProperty::NoRow);

    // A decimals value of -1 marks an integer row, whose decimals attribute is not checked.
    const struct {
        int id;
        double minimum, maximum, step;
        int decimals;
    } ranges[] = {
        {12, 0, 1000, double(0.01f), 6},   {13, 1, 1000, 1, -1},        {15, -32768, 32767, 1, -1},
        {16, -32768, 32767, 1, -1},        {17, double(0.01f), 100, double(0.1f), 3},
        {18, -DBL_MAX, DBL_MAX, double(0.01f), 3}, {20, -DBL_MAX, DBL_MAX, double(0.1f), 3},
        {21, 0, 10, double(0.1f), 3},      {22, 0, 1, double(0.01f), 3},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.id);
        SLMProperty* row = rows->row(r.id);
        EXPECT_EQ(row->attribute("minimum").toDouble(), r.minimum);
        EXPECT_EQ(row->attribute("maximum").toDouble(), r.maximum);
        EXPECT_EQ(row->attribute("singleStep").toDouble(), r.step);
        if (r.decimals >= 0) {
            EXPECT_EQ(row->attribute("decimals").toInt(), r.decimals);
        }
    }
    // Building and showing a page queues no render command.
    EXPECT_TRUE(drain().empty());
}

TEST_F(PropertyPageTest, HandleWithoutIdOrColourTable)
{
    // With id 0 the title has no ID, row 11 does not exist, and the colour table row reads
    // "<None>".
    SLMDataRef handle = memoryHandle(0);
    pages->showDataHandleProperties(handle);
    SLMPropertyBrowser* browser = pages->page(handle.get());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->windowTitle(), "SLM Data Handle Properties");
    EXPECT_EQ(manager(handle)->row(11), nullptr);
    EXPECT_FALSE(topLabels(browser->treeWidget()).contains("Handle ID"));
    EXPECT_EQ(manager(handle)->row(8)->value(), "<None>");

    // A null handle opens no page, so the count stays at the one page opened above.
    pages->showDataHandleProperties(SLMDataRef());
    EXPECT_EQ(pages->pageCount(), 1u);
}

TEST(PropertyPageTiming, SpansAndTexts)
{
    const struct {
        int32_t span;
        const char* text;
    } texts[] = {{-1, "not done"}, {0, "0ms"}, {1000, "1000ms"}, {1001, "1.001s"}, {1500, "1.5s"}, {1234567, "1234.57s"}};
    for (const auto& t : texts)
        EXPECT_EQ(timingText(t.span), t.text) << t.span;

    // Builds stamps from (state, time) pairs; every state left out stays unset.
    auto stampsOf = [](std::initializer_list<std::pair<int, uint32_t>> set, uint32_t firstVisible, bool visible) {
        HandleStamps stamps;
        for (auto [state, time] : set)
            stamps.state[state] = time;
        stamps.firstVisible = firstVisible;
        stamps.visible = visible;
        return stamps;
    };
    // Row 23 in the first case: state 4 at 30 is the first of its list to be set, giving 30 - 10 =
    // 20; state 6 alone is not in its list, so the span is -1.
    const struct {
        const char* name;
        int row;
        HandleStamps stamps;
        uint32_t now;
        int32_t span;
    } spans[] = {
        {"delay to the first set of its list", 23, stampsOf({{0, 10}, {4, 30}, {5, 50}}, 0, false), 0, 20},
        {"delay with none of its list", 23, stampsOf({{0, 10}, {6, 50}}, 0, false), 0, -1},
        {"loading never started", 25, stampsOf({{3, 10}, {4, 20}}, 0, false), 0, -1},
        {"end before start", 26, stampsOf({{3, 50}, {4, 20}}, 0, false), 0, -1},
        {"transfer", 29, stampsOf({{6, 100}, {7, 1100}}, 0, false), 0, 1000},
        {"render to become visible", 31, stampsOf({{9, 100}, {10, 101}, {11, 105}}, 0, false), 0, 1},
        {"render straight to visible", 31, stampsOf({{9, 100}, {11, 105}}, 0, false), 0, 5},
        {"visible grows while visible", 33, stampsOf({{11, 400}, {12, 450}}, 300, true), 2301, 2001},
        {"visible ends with finished", 33, stampsOf({{11, 400}, {12, 450}}, 300, false), 9999, 150},
        {"visible frame grows", 34, stampsOf({{11, 400}}, 300, true), 1000, 600},
        {"visible frame not finished", 34, stampsOf({{11, 400}}, 300, false), 1000, -1},
        {"never visible", 33, stampsOf({}, 0, true), 1000, -1},
    };
    // A first-visible time of 0 counts as never visible, so row 33 is -1 even when visible is set.
    for (const auto& s : spans)
        EXPECT_EQ(timingSpan(s.row, s.stamps, s.now), s.span) << s.name;
}

// A repeated show of the same handle refreshes the open page from the handle's fields and the
// fixture clock.
TEST_F(PropertyPageTest, RefreshFollowsTheHandleAndTheClock)
{
    SLMDataRef handle = richHandle(7);
    pages->showDataHandleProperties(handle);
    SLMPropertyManager* rows = manager(handle);
    clock = 6001;
    handle->gamma = 3.0f;
    handle->stateTimes[SLMData::Finished] = 6500;
    pages->showDataHandleProperties(handle);
    EXPECT_EQ(rows->row(21)->value(), 3.0);
    // Still Visible at 6001: 6001 - 2000 = 4001, shown as "4.001s", ignoring the Finished stamp
    // already set.
    EXPECT_EQ(rows->row(33)->value(), "4.001s");  // still Visible: up to now

    handle->state = SLMData::Finished;
    clock = 9000;
    pages->showDataHandleProperties(handle);
    EXPECT_EQ(rows->row(1)->value(), "Finished");
    // Finished at 6500: row 33 is 6500 - 2000 = 4500 and row 34 is 6500 - 3000 = 3500.
    EXPECT_EQ(rows->row(33)->value(), "4.5s");
    EXPECT_EQ(rows->row(34)->value(), "3.5s");
    // Refreshing queues no render command.
    EXPECT_TRUE(drain().empty());
}

TEST_F(PropertyPageTest, EditsWriteTheHandle)
{
    using Check = std::function<bool(const SLMData&)>;
    // Each check also tests a neighbouring field, so an edit of one component of the transform or
    // beam must keep the others.
    const struct {
        int row;
        QVariant value;
        Check written;
        bool notifies;
    } cases[] = {
        {12, 12.25, [](const SLMData& h) { return h.phaseWrap == 12.25f; }, true},
        {13, 9, [](const SLMData& h) { return h.durationInFrames == 9; }, false},
        {14, 0x104, [](const SLMData& h) { return h.showFlags == 0x10104u; }, true},
        {15, -300, [](const SLMData& h) { return h.transform.load().shiftX == -300 && h.transform.load().shiftY == -4; },
         true},
        {16, 32767, [](const SLMData& h) { return h.transform.load().shiftY == 32767 && h.transform.load().scale == 1.5f; },
         true},
        {17, 2.5, [](const SLMData& h) { return h.transform.load().scale == 2.5f && h.transform.load().shiftX == 3; },
         true},
        {18, 0.125, [](const SLMData& h) { return h.beam().steerX == 0.125f && h.beam().lens == 2.0f; }, true},
        {19, 0.75, [](const SLMData& h) { return h.beam().steerY == 0.75f && h.beam().steerX == 0.25f; }, true},
        {20, -1.5, [](const SLMData& h) { return h.beam().lens == -1.5f && h.beam().steerY == -0.5f; }, true},
        {21, 1.5, [](const SLMData& h) { return h.gamma == 1.5f; }, true},
        {22, 0.25, [](const SLMData& h) { return h.cyclicShift == 0.25f; }, true},
    };
    // Each case is run on a handle with no canvas and again on a handle bound to canvas 0.
    for (bool bound : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "row " << c.row << (bound ? " bound" : " on no canvas"));
            // Every case gets a fresh handle and page, and the page is closed and deleted at the
            // end so the next show builds a new one.
            SLMDataRef handle = richHandle(7);
            handle->canvas = bound ? 0 : SLMData::NoCanvas;
            pages->showDataHandleProperties(handle);
            const uint32_t changes = handle->changeCount;
            manager(handle)->row(c.row)->setValue(c.value);
            EXPECT_TRUE(c.written(*handle));
            EXPECT_EQ(handle->changeCount, changes + (c.notifies ? 1 : 0));
            const auto queued = drain();
            // DataHandleChanged is queued only for a bound handle, though changeCount rises either
            // way.
            if (c.notifies && bound)
                EXPECT_EQ(queued, (std::vector<RenderCommand>{{nullptr, RenderCommand::DataHandleChanged}}));
            else
                EXPECT_TRUE(queued.empty());
            closeAndDelete(pages->page(handle.get()));
        }
    }
}

// The flag check boxes write only the nine flag bits of showFlags and keep every bit above them.
TEST_F(PropertyPageTest, FlagCheckBoxWritesTheNineBitsAndKeepsTheUpperOnes)
{
    SLMDataRef handle = richHandle(7);
    handle->showFlags = 0xABCD0081;
    pages->showDataHandleProperties(handle);
    manager(handle)->row(14)->subProperties()[2]->setValue(true);
    // Sub-row 2 sets bit 0x4, so 0x0081 becomes 0x0085 while 0xABCD stays in the upper half.
    EXPECT_EQ(handle->showFlags, 0xABCD0085u);
}

// Out-of-range handle values are clamped only in the rows; neither the first show nor a later
// refresh writes them back, even on a bound handle.
TEST_F(PropertyPageTest, ValuesOutOfRangeAreShownClampedAndNeverWritten)
{
    SLMDataRef handle = richHandle(7);
    handle->canvas = 0;
    handle->phaseWrap = 2000.0f;
    handle->durationInFrames = 0;
    handle->showFlags = 0x10281;  // a bit without a name
    handle->transform = SLMData::Transform{3, -4, 500.0f};
    handle->gamma = -1.0f;
    handle->cyclicShift = 3.0f;
    uint32_t changes = handle->changeCount;
    auto unchanged = [&] {
        EXPECT_EQ(handle->phaseWrap, 2000.0f);
        EXPECT_EQ(handle->durationInFrames, 0);
        EXPECT_EQ(handle->showFlags, 0x10281u);
        EXPECT_EQ(handle->transform.load().scale, 500.0f);
        EXPECT_EQ(handle->gamma, -1.0f);
        EXPECT_EQ(handle->cyclicShift, 3.0f);
        EXPECT_EQ(handle->changeCount, changes);
        EXPECT_TRUE(drain().empty());
    };
    pages->showDataHandleProperties(handle);
    SLMPropertyManager* rows = manager(handle);
    EXPECT_EQ(rows->row(12)->value(), 1000.0);
    EXPECT_EQ(rows->row(13)->value(), 1);
    // With a bit set beyond the named flags, the flags row shows 0 rather than the masked 0x81.
    EXPECT_EQ(rows->row(14)->value(), 0);
    EXPECT_EQ(rows->row(17)->value(), 100.0);
    EXPECT_EQ(rows->row(21)->value(), 0.0);
    EXPECT_EQ(rows->row(22)->value(), 1.0);
    unchanged();

    // A refresh after the rows held other values clamps again, still only in the rows.
    rows->row(12)->setValue(5.0);
    rows->row(21)->setValue(4.0);
    handle->phaseWrap = 2000.0f;
    handle->gamma = -1.0f;
    changes = handle->changeCount;
    drain();
    pages->showDataHandleProperties(handle);
    EXPECT_EQ(rows->row(12)->value(), 1000.0);
    EXPECT_EQ(rows->row(21)->value(), 0.0);
    // The clamp still holds after the refresh: phaseWrap 2000 shows as 1000 and gamma -1 shows as
    // 0.
    unchanged();
}

// A handle shown twice keeps one page, which holds one extra reference. Closing the page drops
// that reference, and the page keeps a released handle until the page goes.
TEST_F(PropertyPageTest, OneWindowPerHandleAndAClosedPageLetsGo)
{
    SLMDataRef first = richHandle(7);
    SLMDataRef second = richHandle(8);
    const int32_t references = first->referenceCount();
    pages->showDataHandleProperties(first);
    QPointer<SLMPropertyBrowser> page = pages->page(first.get());
    pages->showDataHandleProperties(first);
    EXPECT_EQ(pages->pageCount(), 1u);
    EXPECT_EQ(pages->page(first.get()), page);
    // The page adds one reference in all, not one for each show.
    EXPECT_EQ(first->referenceCount(), references + 1);
    pages->showDataHandleProperties(second);
    EXPECT_EQ(pages->pageCount(), 2u);
    EXPECT_NE(pages->page(second.get()), page);

    closeAndDelete(page);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(pages->page(first.get()), nullptr);
    EXPECT_EQ(first->referenceCount(), references);

    // The page keeps a released handle until it closes.
    SLMData* released = second.get();
    released->releaseCallback = countRelease;
    second.reset();
    const int before = releaseCount;
    // Releasing id 8 from the registry while its page is open does not run the release callback,
    // since the page still holds the handle.
    ASSERT_TRUE(DataHandleRegistry::release(8));
    EXPECT_EQ(releaseCount, before);
    QPointer<SLMPropertyBrowser> secondPage = pages->page(released);
    pages.reset();  // the preview widget closes every page when it goes
    EXPECT_TRUE(secondPage.isNull());
    // The callback runs once, when the page goes and drops the last reference.
    EXPECT_EQ(releaseCount, before + 1);
}

TEST_F(PropertyPageTest, TypingInTheGammaEditorChangesTheHandle)
{
    SLMDataRef handle = richHandle(7);
    pages->showDataHandleProperties(handle);
    SLMPropertyBrowser* browser = pages->page(handle.get());
    auto* gamma = qobject_cast<QDoubleSpinBox*>(browser->editorOf(manager(handle)->row(21)));
    ASSERT_NE(gamma, nullptr);
    // With the text selected, the typing replaces the current gamma, and the handle reads 4.5
    // straight after the keys.
    gamma->selectAll();
    QTest::keyClicks(gamma, "4.5");
    EXPECT_EQ(handle->gamma, 4.5f);
    gamma->stepUp();
    // One step adds the row's float step of 0.1, so the result is compared with float tolerance
    // rather than exactly.
    EXPECT_FLOAT_EQ(handle->gamma, 4.6f);
}

} // namespace
