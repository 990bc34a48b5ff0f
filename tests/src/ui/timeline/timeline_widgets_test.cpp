/*
 * Checks the timeline's widgets one at a time by building each alone and reading back what it
 * shows: a stage bar's text, tooltip and colour for each of the 14 stages, the ruler's tick marks
 * scanned from an offscreen image, a row head's greyed look, and the stage-length function over a
 * table of state-entry times. The ruler and row-head tests paint into QImages and inspect pixels,
 * so they check the painting and not only widget properties. The duration test reuses one handle
 * for every case, overwriting all its state times and its current state before each call.
 */
#include "SLMRendererBGFX/data/released_data_handles.h"
#include "SLMRendererBGFX/data/slm_data_bgfx.h"
#include "timeline/timeline_item.h"
#include "timeline/timeline_render_widget.h"
#include "timeline/timeline_row_forms.h"
#include "timeline/timeline_row_head.h"
#include "timeline/timeline_stage_duration.h"

#include <QImage>
#include <QLabel>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace {

// Each colour check runs over all three groups, so a palette that sets only the active group would
// fail for inactive or disabled windows.
constexpr QPalette::ColorGroup colourGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

TEST(TimelineItem, StageTextToolTipAndColour)
{
    // Indexed by stage number, so entry n must describe stage n; grey marks the waiting stages,
    // white marks ready and finished.
    const struct {
        const char* text;
        QRgb colour;
    } stages[] = {
        {"Issued", qRgb(128, 128, 128)},          {"Waiting (Processing)", qRgb(128, 128, 128)},
        {"Loading File", qRgb(85, 109, 170)},     {"Converting Data", qRgb(90, 85, 170)},
        {"Processing Data", qRgb(118, 85, 170)},  {"Waiting (Transfer)", qRgb(128, 128, 128)},
        {"Transferring", qRgb(170, 141, 85)},     {"Ready", qRgb(255, 255, 255)},
        {"Waiting (Rendering)", qRgb(128, 128, 128)}, {"Rendering", qRgb(167, 170, 85)},
        {"Waiting (Visible)", qRgb(128, 128, 128)}, {"Visible", qRgb(85, 170, 127)},
        {"Finished", qRgb(255, 255, 255)},        {"Error!", qRgb(170, 85, 85)},
    };
    // 14 matches the table's length; a stage the widget gains without a row here goes unchecked.
    for (int stage = 0; stage < 14; ++stage) {
        SLMRendererOpenGLTimelineItem item(nullptr, stage);
        EXPECT_EQ(item.stage, stage);
        EXPECT_EQ(item.ui->label->text(), stages[stage].text);
        EXPECT_EQ(item.toolTip(), stages[stage].text);
        for (QPalette::ColorGroup group : colourGroups)
            EXPECT_EQ(item.palette().color(group, QPalette::Window).rgba(), stages[stage].colour) << stage;

        // The bar's background shows the colour beside its text.
        item.resize(300, 40);
        const QImage picture = item.grab().toImage();
        // The pixel two in from the bottom-right corner is taken to lie outside the label's text,
        // so it reads the Window colour as actually painted.
        EXPECT_EQ(picture.pixel(picture.width() - 2, picture.height() - 2), stages[stage].colour) << stage;

        // A short stage keeps its width; the text is only cut.
        item.resize(3, 40);
        // A 3-pixel bar is narrower than every stage text; the width staying 3 shows the label
        // does not force the bar wider, and the unchanged text shows any cutting happens only in
        // painting.
        EXPECT_EQ(item.width(), 3);
        EXPECT_EQ(item.ui->label->text(), stages[stage].text);
    }
}

// The columns whose top pixel the ruler painted, with the length of each tick.
struct Tick {
    int x;
    int length;
};

// Walks each column down from y 0 while the pixel is darker than mid-grey (qGray below 128); a
// column whose top pixel is light gives no tick, so marks that do not touch the top edge are
// ignored. Example: a column dark in rows 0 to 10 and light at 11 gives length 11.
std::vector<Tick> paintedTicks(const QImage& picture)
{
    std::vector<Tick> ticks;
    for (int x = 0; x < picture.width(); ++x) {
        int length = 0;
        while (length < picture.height() && qGray(picture.pixel(x, length)) < 128)
            ++length;
        if (length > 0)
            ticks.push_back({x, length});
    }
    return ticks;
}

// Renders only the exposed rectangle of a ruler of the given width into a white image the size of
// that rectangle, so image x 0 is ruler x exposed.left(); a far part of a very wide ruler can be
// checked without painting all of it.
QImage paintedRuler(int width, const QRect& exposed)
{
    SLMRendererOpenGLTimelineRenderWidget ruler(nullptr);
    ruler.resize(width, 20);
    QImage picture(exposed.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    ruler.render(&picture, QPoint(), QRegion(exposed));
    return picture;
}

// A line from y 0 to y L covers L + 1 pixels.
constexpr int longTick = 11;
constexpr int shortTick = 5;

TEST(TimelineRuler, SixtiethsOfASecondWithALongTickEverySecond)
{
    // A 1000-pixel ruler holds one second, so ticks are 1000 / 60, about 16.67 pixels apart.
    const std::vector<Tick> ticks = paintedTicks(paintedRuler(1000, QRect(0, 0, 1000, 20)));
    ASSERT_EQ(ticks.size(), 60u);  // the 61st, at x 1000, lies on the right edge
    for (size_t n = 0; n < ticks.size(); ++n) {
        // Tick n lies at n times 16.666666 rounded to nearest: tick 1 at 17, tick 2 at 33, tick 3
        // at 50.
        EXPECT_EQ(ticks[n].x, int(n * 16.666666f + 0.5f)) << n;
        EXPECT_EQ(ticks[n].length, n == 0 ? longTick : shortTick) << n;
    }
}

// Exposing from x 100000 checks that tick positions come from the absolute ruler position, since
// tick 6000 lies exactly there (6000 times 1000 / 60).
TEST(TimelineRuler, FarRightPartShowsItsOwnTicks)
{
    // Ticks 6000 to 6119 of a ruler as wide as a long-running timeline.
    const std::vector<Tick> ticks = paintedTicks(paintedRuler(200000, QRect(100000, 0, 2000, 20)));
    // 2000 pixels at 60 ticks per 1000 pixels give 120 ticks.
    ASSERT_EQ(ticks.size(), 120u);
    std::vector<int> longTicks;
    for (const Tick& tick : ticks)
        if (tick.length == longTick)
            longTicks.push_back(tick.x);
        else
            EXPECT_EQ(tick.length, shortTick) << tick.x;
    EXPECT_EQ(longTicks, (std::vector<int>{0, 1000}));  // x 100000 and 101000
}

TEST(TimelineRowHead, GreyedHeadKeepsItsText)
{
    SLMRendererOpenGLTimelineRowHead head(nullptr, nullptr);
    head.setText("0X00000000DEADBEEF File: a.png ID: 3");
    head.show();
    // Lowest grey level anywhere in a grab of the data label, that is, how dark its darkest text
    // pixel is; 255 if nothing darker was painted.
    const auto darkest = [&head] {
        const QImage picture = head.ui->dataLabel->grab().toImage();
        int gray = 255;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                gray = std::min(gray, qGray(picture.pixel(x, y)));
        return gray;
    };
    // Below 100 before greying shows the text is first drawn in an ordinary dark colour.
    EXPECT_LT(darkest(), 100);

    head.setDestroyed();
    EXPECT_EQ(head.ui->dataLabel->text(), "0X00000000DEADBEEF File: a.png ID: 3");
    for (QPalette::ColorGroup group : colourGroups)
        EXPECT_EQ(head.ui->dataLabel->palette().color(group, QPalette::WindowText), QColor(191, 191, 191));
    // Exactly 191 shows the text is now drawn in that grey and no darker pixel remains.
    EXPECT_EQ(darkest(), 191);
    EXPECT_FALSE(head.finished);  // the dialog sets it
    // setDestroyed leaves lastStage at 0.
    EXPECT_EQ(head.lastStage, 0);
}

TEST(TimelineStageDuration, FromTheStageToTheStageThatEndedIt)
{
    using Times = std::array<uint32_t, 14>;
    // Every state entered, 10 ms apart.
    const Times all = {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230};
    // Copies the all-entered times and zeroes the listed states, 0 meaning a state was never
    // entered.
    const auto without = [&all](std::initializer_list<int> states) {
        Times times = all;
        for (int state : states)
            times[size_t(state)] = 0;
        return times;
    };
    // Used only when the asked stage is the handle's current state: visible since 210 with now at
    // 1000 gives 790.
    constexpr uint32_t now = 1000;
    // Each row gives the times, the handle's current state, the stage asked for and the expected
    // length in ms, -1 meaning no length. The end is the next entered state, but only within a
    // short reach: stage 0 without states 1 and 2 ends at state 3 (130 minus 100 is 30), yet
    // without 1 to 5 it has no end although 6 was entered.
    const struct {
        const char* what;
        Times times;
        int32_t state;
        int stage;
        int32_t duration;
    } cases[] = {
        {"issued to waiting", all, SLMData::Finished, 0, 10},
        {"issued to the first stage after it", without({1, 2}), SLMData::Finished, 0, 30},
        {"issued with nothing after it", without({1, 2, 3, 4, 5}), SLMData::Finished, 0, -1},
        {"never issued", without({0}), SLMData::Finished, 0, -1},
        {"waiting to converting", without({2}), SLMData::Finished, 1, 20},
        {"loading to processing", without({3}), SLMData::Finished, 2, 20},
        {"loading to transfer", without({3, 4}), SLMData::Finished, 2, 30},
        {"loading with nothing after it", without({3, 4, 5}), SLMData::Finished, 2, -1},
        {"converting", all, SLMData::Finished, 3, 10},
        {"converting without its end", without({4}), SLMData::Finished, 3, -1},
        {"processing", all, SLMData::Finished, 4, 10},
        {"waiting for transfer", all, SLMData::Finished, 5, 10},
        {"transferring", all, SLMData::Finished, 6, 10},
        {"ready has no length", all, SLMData::Finished, 7, -1},
        {"waiting for rendering", all, SLMData::Finished, 8, 10},
        {"rendering", all, SLMData::Finished, 9, 10},
        {"rendering straight to visible", without({10}), SLMData::Finished, 9, 20},
        {"waiting to become visible", all, SLMData::Finished, 10, 10},
        {"visible runs to now", all, SLMData::Visible, 11, 790},
        {"visible ended by finished", all, SLMData::Finished, 11, 10},
        {"visible not ended", without({12}), SLMData::Finished, 11, -1},
        {"finished has no length", all, SLMData::Finished, 12, -1},
        {"error has no length", all, SLMData::Error, 13, -1},
        {"end before start", [&all] { Times t = all; t[4] = 90; return t; }(), SLMData::Finished, 3, -1},
    };
    // One handle serves every case; the loop stores all 14 times and the state each time, so
    // nothing from one case carries into the next.
    SLMDataRef handle = SLMDataBGFX::createFromFile(L"a.png", 0, 1.0f, 0, 1);
    for (const auto& c : cases) {
        for (size_t state = 0; state < c.times.size(); ++state)
            handle->stateTimes[state].store(c.times[state]);
        handle->state.store(c.state);
        EXPECT_EQ(stageDuration(*handle, c.stage, now), c.duration) << c.what;
    }
    // The reference is dropped first so that the handle can be among those
    // deleteReleasedDataHandles frees.
    handle.reset();
    deleteReleasedDataHandles();
}

} // namespace
