// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "support/captured_log.h"

#include "preview_test_support.h"

#include "preview/preview_surface.h"
#include "preview/preview_widget_form.h"
#include "preview/right_click_button.h"
#include "preview/screenshot_widget.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QPushButton>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>

namespace {

// PreviewRenderer is a base, so the renderer, manager, calls() and mark() are members here. The
// base is built before `widget` and destroyed after it.
class PreviewWidgetTest : public ::testing::Test, public PreviewRenderer {
protected:
    // Binds and then marks, so that a test sees only the calls made after binding.
    void bind()
    {
        widget.setRenderer(&manager, &renderer);
        mark();
    }
    const PreviewSettings& settings() const { return widget.previewSettings(); }
    SLMRendererOpenGLPreviewWidgetForm& ui() { return *widget.ui; }

    SLMRendererOpenGLPreviewWidget widget;
};

TEST_F(PreviewWidgetTest, FormAndWhatIsShownAfterConstruction)
{
    EXPECT_EQ(widget.objectName(), "SLMRendererOpenGLPreviewWidget");
    EXPECT_EQ(widget.size(), QSize(829, 381));
    // Each control with its expected object name and hidden state. An empty name skips the name
    // check for the two widgets that are made in code.
    const struct {
        QWidget* control;
        const char* name;
        bool hidden;
    } controls[] = {
        {ui().fitButton, "fitButton", false},
        {ui().unscaledButton, "unscaledButton", false},
        {ui().scaleComboBox, "scaleComboBox", false},
        {ui().onTopButton, "onTopButton", true},
        {ui().modeComboBox, "modeComboBox", false},
        {ui().refreshButton, "refreshButton", true},
        {ui().saveButton, "saveButton", false},
        {ui().propertiesButton, "propertiesButton", true},
        {ui().timelineButton, "timelineButton", true},
        {ui().colorMatrixButton, "colorMatrixButton", true},
        {ui().wavefrontButton, "wavefrontButton", true},
        {ui().zernikeRadiusButton, "zernikeRadiusButton", true},
        {ui().wavefrontCompensationButton, "wavefrontCompensationButton", false},
        {ui().loadButton, "loadButton", true},
        {ui().debugWidget, "debugWidget", true},
        {ui().renderdocButton, "renderdocButton", true},
        {ui().nsightButton, "nsightButton", true},
        {ui().centerButton, "centerButton", false},
        {widget.internalWidget, "", false},
        {widget.screenshotWidget, "", true},
    };
    for (const auto& c : controls) {
        if (*c.name) {
            EXPECT_EQ(c.control->objectName(), c.name);
        }
        EXPECT_EQ(c.control->isHidden(), c.hidden) << c.name;
    }
    EXPECT_EQ(widget.internalWidget->parentWidget(), ui().previewAreaWidget);
    EXPECT_EQ(ui().scaleComboBox->toolTip(),
              "Pixel-wise scale from SLM to Preview \n[supported formats: pixel(preview):pixel(SLM), xN, and /N, "
              "with N is any positive number]");
    EXPECT_EQ(ui().fitButton->toolTip(), "Fit to show full scaled SLM area");
    EXPECT_TRUE(ui().fitButton->isCheckable());
    EXPECT_FALSE(ui().saveButton->isCheckable());
    EXPECT_EQ(ui().centerButton->iconSize(), QSize(12, 12));
    EXPECT_FALSE(ui().fitButton->icon().pixmap(16, 16).isNull());

    QStringList scaleItems, colourItems;
    for (int i = 0; i < ui().scaleComboBox->count(); ++i)
        scaleItems << ui().scaleComboBox->itemText(i);
    for (int i = 0; i < ui().clearColorComboBox->count(); ++i)
        colourItems << ui().clearColorComboBox->itemText(i);
    EXPECT_EQ(scaleItems, QStringList({"Fit", "1:3", "1:2", "1:1.5", "1:1", "2:1", "4:1", "10:1"}));
    EXPECT_EQ(colourItems, QStringList({"black", "white", "red", "green", "blue", "magenta", "QUORVEL"}));
    EXPECT_TRUE(ui().scaleComboBox->isEditable());
    EXPECT_EQ(ui().deferredComboBox->currentIndex(), -1);
    EXPECT_EQ(ui().deferredComboBox->count(), 0);
    // The only call recorded so far is the screen's open from the PreviewRenderer constructor, so
    // building the widget called nothing on the renderer.
    EXPECT_TRUE(renderer.calls().size() == 1) << "only the SLM screen's open";
}

TEST_F(PreviewWidgetTest, BindingSendsFittedSettingsOnTheMakersColourAndFillsTheLists)
{
    // The canvas names are given out of id order. The repaint list below is expected sorted by id,
    // after an "<All Canvases>" item that also carries 0.
    renderer.canvasNames = {{5, "five"}, {0, "zero"}, {2, "two"}};
    // setRenderer is called directly, without bind(), so the calls made by binding itself stay
    // visible.
    widget.setRenderer(&manager, &renderer);
    EXPECT_EQ(calls("createPreviewWindow"), (std::vector<std::string>{"createPreviewWindow window 0,0 " +
                                                                       std::to_string(widget.internalWidget->width()) +
                                                                       "x" +
                                                                       std::to_string(widget.internalWidget->height())}));
    // Binding sends a fitted preview with the maker's colour, 0x003366ff, and canvas -1. Here 0x4
    // is the fit flag alone.
    EXPECT_EQ(calls("setPreviewSettings").back(), "setPreviewSettings clear 0x003366ff scale 1 scroll 0,0 canvas -1 flags 0x4");
    // The combo shows the maker's colour as its text while its index stays 0.
    EXPECT_EQ(ui().clearColorComboBox->currentText(), "QUORVEL");
    EXPECT_EQ(ui().clearColorComboBox->currentIndex(), 0);
    EXPECT_TRUE(ui().fitButton->isChecked());
    EXPECT_EQ(calls("setPreviewVisible").back(), "setPreviewVisible 1");

    // The item data are the canvas values that the settings carry: -1 for realtime preview and -2
    // for capture, as CaptureModeAndBack shows.
    ASSERT_EQ(ui().modeComboBox->count(), 2);
    EXPECT_EQ(ui().modeComboBox->itemText(0), "Realtime Preview");
    EXPECT_EQ(ui().modeComboBox->itemData(0).toInt(), -1);
    EXPECT_EQ(ui().modeComboBox->itemText(1), "Capture SLM Screen");
    EXPECT_EQ(ui().modeComboBox->itemData(1).toInt(), -2);
    const std::vector<std::pair<QString, int>> canvases{{"<All Canvases>", 0}, {"zero", 0}, {"two", 2}, {"five", 5}};
    ASSERT_EQ(ui().repaintComboBox->count(), int(canvases.size()));
    for (int i = 0; i < ui().repaintComboBox->count(); ++i) {
        EXPECT_EQ(ui().repaintComboBox->itemText(i), canvases[size_t(i)].first);
        EXPECT_EQ(ui().repaintComboBox->itemData(i).toInt(), canvases[size_t(i)].second);
    }
    mark();
    // Item 2 is "two", which carries canvas id 2, so the repaint request names canvas 2.
    ui().repaintComboBox->setCurrentIndex(2);
    ui().repaintButton->click();
    EXPECT_EQ(calls("repaint"), std::vector<std::string>{"repaint 2"});
}

TEST_F(PreviewWidgetTest, BackgroundColourFromTheList)
{
    bind();
    const struct {
        int item;
        uint32_t colour;
    } cases[] = {{1, 0xFFFFFFFF}, {2, 0xFF0000FF}, {5, 0xFF00FFFF}, {6, 0x003366FF}, {0, 0x000000FF}};
    for (const auto& c : cases) {
        ui().clearColorComboBox->setCurrentIndex(c.item);
        EXPECT_EQ(settings().clearColor, c.colour) << c.item;
        // QRgb is 0xAARRGGBB. The 8-bit shift pushes alpha out of the 32 bits and `| 0xFF` puts it
        // back at the end. White, 0xFFFFFFFF, becomes 0xFFFFFF00 and then 0xFFFFFFFF, matching the
        // clearColor form.
        EXPECT_EQ(widget.internalWidget->palette().color(QPalette::Window).rgb() << 8 | 0xFF, c.colour) << c.item;
    }
    // An edit text that names no colour falls back to black, 0x000000FF.
    ui().clearColorComboBox->setEditText("no colour at all");
    widget.onClearColorChanged(0);
    EXPECT_EQ(settings().clearColor, 0x000000FFu);
}

// One typed scale text. The fields give whether it is taken, the scale it gives, whether Fit and
// 1:1 become checked, and how many settings sends follow.
struct ScaleCase {
    const char* text;
    bool accepted;
    float scale;
    bool fit;
    bool unscaled;
    // An unscaled entry selects the item "1:1", which sends again.
    size_t sends = 1;
};

TEST(PreviewScale, EntriesAndBounds)
{
    // The cases show what the parser takes. It accepts "x", "/" and ":" forms, allows spaces, and
    // takes a comma as the decimal point. It ignores a third ":" part, snaps 1:1.0005 to 1:1, and
    // keeps scales within 0.001 to 1000. "X2", a bare "3", zero, negatives, inf and nan are
    // refused.
    const ScaleCase cases[] = {
        {"x2", true, 2.0f, false, false},
        {"2,5:1", true, 2.5f, false, false},
        {" 3 : 2 : 7", true, 1.5f, false, false},
        {"/4", true, 0.25f, false, false},
        {"x1", true, 1.0f, false, true, 2},
        {"1:1.0005", true, 1.0f, false, true, 2},
        {"Fit", true, 1.0f, true, false},
        {"x1000", true, 1000.0f, false, false},
        {"x0.001", true, 0.001f, false, false},
        {"1:1000", true, 0.001f, false, false},
        {"/0", false, 0.0f, false, false},
        {"x0", false, 0.0f, false, false},
        {"x-1", false, 0.0f, false, false},
        {"X2", false, 0.0f, false, false},
        {"abc", false, 0.0f, false, false},
        {"3", false, 0.0f, false, false},
        {"-1:2", false, 0.0f, false, false},
        {"1:0", false, 0.0f, false, false},
        {"x1e30", false, 0.0f, false, false},
        {"x1e-9", false, 0.0f, false, false},
        {"xinf", false, 0.0f, false, false},
        {"xnan", false, 0.0f, false, false},
        {"x1000.5", false, 0.0f, false, false},
        {"/1001", false, 0.0f, false, false},
        {"x", false, 0.0f, false, false},
    };
    // Each case gets a fresh widget and renderer, so no case sees another's state.
    for (const ScaleCase& c : cases) {
        PreviewRenderer slm;
        SLMRendererOpenGLPreviewWidget widget;
        widget.setRenderer(&slm.manager, &slm.renderer);
        // A state that a refused text must keep.
        widget.onScaleChanged("x3");
        slm.mark();
        widget.onScaleChanged(c.text);
        const PreviewSettings& settings = widget.previewSettings();
        // A refused text must leave the scale at 3, from "x3" above.
        const float scale = c.accepted ? c.scale : 3.0f;
        EXPECT_FLOAT_EQ(settings.scale, scale) << c.text;
        EXPECT_EQ((settings.flags & PreviewFlagFit) != 0, c.accepted && c.fit) << c.text;
        EXPECT_EQ(widget.ui->fitButton->isChecked(), c.accepted && c.fit) << c.text;
        EXPECT_EQ(widget.ui->unscaledButton->isChecked(), c.accepted && c.unscaled) << c.text;
        // A refused text still sends the settings once, unchanged. An accepted unscaled one sends
        // twice, because selecting the "1:1" item sends again.
        EXPECT_EQ(slm.calls("setPreviewSettings").size(), c.accepted ? c.sends : 1u) << c.text;
    }
}

TEST_F(PreviewWidgetTest, ScaleItemsAndTypedTextArriveThroughTheList)
{
    bind();
    // Item 1 is "1:3", a scale of one third.
    ui().scaleComboBox->setCurrentIndex(1);
    EXPECT_FLOAT_EQ(settings().scale, 1.0f / 3.0f);
    EXPECT_FALSE(ui().fitButton->isChecked());
    ui().fitButton->click();
    // Checking Fit selects item 0, "Fit". Checking unscaled then selects item 4, "1:1", and clears
    // the fit flag.
    EXPECT_EQ(ui().scaleComboBox->currentIndex(), 0);
    EXPECT_TRUE(settings().flags & PreviewFlagFit);
    ui().unscaledButton->click();
    EXPECT_EQ(ui().scaleComboBox->currentIndex(), 4);
    EXPECT_EQ(settings().scale, 1.0f);
    EXPECT_FALSE(settings().flags & PreviewFlagFit);
    EXPECT_FALSE(ui().fitButton->isChecked());
}

TEST_F(PreviewWidgetTest, ZoomSelectsFitOneToOneOrAScaleText)
{
    bind();
    // A zoom that matches no item becomes the combo's text. No item is added, so the count stays
    // 8.
    widget.setZoom(2.5f);
    EXPECT_EQ(ui().scaleComboBox->currentText(), "2.5:1");
    EXPECT_EQ(ui().scaleComboBox->count(), 8) << "no item is added";
    EXPECT_EQ(settings().scale, 2.5f);
    // 1.0005 counts as unscaled and snaps to exactly 1:1, while a zoom of 0 means fit.
    widget.setZoom(1.0005f);
    EXPECT_TRUE(ui().unscaledButton->isChecked());
    EXPECT_EQ(ui().scaleComboBox->currentText(), "1:1");
    EXPECT_EQ(settings().scale, 1.0f);
    widget.setZoom(0.0f);
    EXPECT_TRUE(ui().fitButton->isChecked());
    EXPECT_FALSE(ui().unscaledButton->isChecked());
    EXPECT_TRUE(settings().flags & PreviewFlagFit);
}

// The fit or 1:1 item may be the selected one under a typed scale; checking
// its button must still bring the scale back.
TEST_F(PreviewWidgetTest, ZoomBackToTheSelectedItemTakesItsScale)
{
    bind();
    // Going from a typed zoom back to Fit must still send fit at scale 1, even when "Fit" is the
    // item the typed text sat over.
    widget.setZoom(2.5f);
    widget.setZoom(0.0f);
    EXPECT_TRUE(settings().flags & PreviewFlagFit);
    EXPECT_EQ(settings().scale, 1.0f);
    EXPECT_EQ(ui().scaleComboBox->currentText(), "Fit");

    widget.setZoom(1.0f);
    widget.setZoom(4.0f);
    mark();
    // Going back from 4 to 1:1 sends the settings exactly once.
    widget.setZoom(1.0f);
    EXPECT_EQ(settings().scale, 1.0f);
    EXPECT_FALSE(settings().flags & PreviewFlagFit);
    EXPECT_TRUE(ui().unscaledButton->isChecked());
    EXPECT_EQ(calls("setPreviewSettings").size(), 1u);
}

TEST_F(PreviewWidgetTest, ScrollRangesFollowTheScaledSlmScreen)
{
    bind();
    // At x2 the 1920 x 1080 SLM screen is 3840 x 2160. The bars run to half the excess: (3840 -
    // 1000) / 2 = 1420 and (2160 - 500) / 2 = 830, on both sides of 0.
    widget.internalWidget->resize(1000, 500);
    QScrollBar* horizontal = ui().horizontalScrollBar;
    QScrollBar* vertical = ui().verticalScrollBar;
    widget.onScaleChanged("x2");
    EXPECT_TRUE(horizontal->isEnabled());
    EXPECT_EQ(horizontal->minimum(), -1420);
    EXPECT_EQ(horizontal->maximum(), 1420);
    EXPECT_EQ(vertical->maximum(), 830);

    mark();
    // The scroll offset is the bar value with its sign flipped, so 300 becomes -300. It is sent
    // once.
    horizontal->setValue(300);
    EXPECT_EQ(settings().scrollX, -300);
    EXPECT_EQ(calls("setPreviewSettings").size(), 1u);
    ui().centerButton->click();
    EXPECT_EQ(settings().scrollX, 0);

    horizontal->setValue(300);
    // At x0.5 the width is 960, which fits within 1000. The horizontal bar turns off and both the
    // bar and the offset go back to 0.
    widget.onScaleChanged("x0.5");
    EXPECT_FALSE(horizontal->isEnabled());
    EXPECT_EQ(horizontal->value(), 0);
    EXPECT_EQ(settings().scrollX, 0);

    // Within the record's 16-bit offsets.
    widget.onScaleChanged("x1000");
    EXPECT_EQ(horizontal->maximum(), 32767);
    horizontal->setValue(horizontal->minimum());
    EXPECT_EQ(settings().scrollX, 32767);
}

TEST_F(PreviewWidgetTest, CaptureModeAndBack)
{
    bind();
    const struct {
        int item;
        const char* canvas;
        bool capturing;
    } steps[] = {{1, "-2", true}, {0, "-1", false}};
    for (const auto& step : steps) {
        mark();
        ui().modeComboBox->setCurrentIndex(step.item);
        // Switching mode sends exactly two calls: the settings with the mode's canvas, and then
        // the preview's visibility, which is 0 while capturing.
        EXPECT_EQ(calls(), (std::vector<std::string>{
                               std::string("setPreviewSettings clear 0x003366ff scale 1 scroll 0,0 canvas ") +
                                   step.canvas + " flags 0x4",
                               std::string("setPreviewVisible ") + (step.capturing ? "0" : "1")}));
        EXPECT_EQ(widget.internalWidget->isHidden(), step.capturing);
        EXPECT_EQ(widget.screenshotWidget->isHidden(), !step.capturing);
        // Capturing runs the screenshot view's timer, and it stops again when the view goes back
        // to realtime.
        EXPECT_EQ(widget.screenshotWidget->timerId() != -1, step.capturing);
    }
}

TEST_F(PreviewWidgetTest, TheCaptureTimerStartsOnce)
{
    SLMRendererScreenshotWidget* view = widget.screenshotWidget;
    // Turning capture on twice keeps the one timer, and turning it off twice leaves none. The
    // dispatcher's list checks that no stray timer is left.
    view->setCapturing(true);
    const int timer = view->timerId();
    view->setCapturing(true);
    EXPECT_EQ(view->timerId(), timer);
    EXPECT_EQ(QAbstractEventDispatcher::instance()->registeredTimers(view).size(), 1);
    view->setCapturing(false);
    view->setCapturing(false);
    EXPECT_EQ(view->timerId(), -1);
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(view).isEmpty());
}

TEST_F(PreviewWidgetTest, DeferredModeFollowsTheRendererAndFallsBack)
{
    // The renderer starts in mode 32. Asking it for 160 falls back to 32, and asking for 144 falls
    // back to 64.
    renderer.deferredMode = 32;
    renderer.deferredFallBack = {{160, 32}, {144, 64}};
    bind();
    QComboBox* deferred = ui().deferredComboBox;
    ASSERT_EQ(deferred->count(), 5);
    EXPECT_EQ(deferred->currentData().toInt(), 32);
    // Binding reads the current mode and selects its item without sending it.
    EXPECT_TRUE(calls("setDeferredMode").empty());

    deferred->setCurrentIndex(4);
    // After the fallback from 160 the widget sends 32 and selects that item again.
    EXPECT_EQ(calls("setDeferredMode"), (std::vector<std::string>{"setDeferredMode 160", "setDeferredMode 32"}));
    EXPECT_EQ(deferred->currentData().toInt(), 32);

    mark();
    deferred->setCurrentIndex(2);
    EXPECT_EQ(calls("setDeferredMode"), std::vector<std::string>{"setDeferredMode 144"});
    // The fallback to 64 has no item, so 144 stays selected and nothing more is sent.
    EXPECT_EQ(deferred->currentData().toInt(), 144) << "no item for 64";
}

// An overlay in which only the id and the target mask vary, so the expected call strings below
// differ in those alone.
OverlayFunctionDesc overlay(int32_t id, uint8_t mask)
{
    OverlayFunctionDesc desc;
    desc.id = id;
    desc.function = "f";
    desc.x = 1;
    desc.width = 7;
    desc.mode = 2;
    desc.targetMask = mask;
    return desc;
}

TEST_F(PreviewWidgetTest, WavefrontCompensationChangesOnlyThePreviewBitOfOverlay250)
{
    // Only overlay 250 is touched. Showing compensation adds 0x4 to its mask, so 0x3 becomes 0x7,
    // and hiding takes it off again, giving 0x3. Overlay 7 gets no call.
    renderer.overlays = {overlay(7, 0x1), overlay(250, 0x3)};
    bind();
    widget.showWavefrontCompensation(true);
    widget.showWavefrontCompensation(false);
    EXPECT_EQ(calls("setOverlayFunction"),
              (std::vector<std::string>{"setOverlayFunction 250 \"f\" 1,0,7,0 [1 1 1 1] mode 2 mask 7",
                                        "setOverlayFunction 250 \"f\" 1,0,7,0 [1 1 1 1] mode 2 mask 3"}));

    // Without an overlay 250, whether or not the renderer answers the overlay query, nothing is
    // sent. The button still checks.
    for (bool answered : {true, false}) {
        renderer.overlays = {overlay(7, 0x1)};
        renderer.overlaysAnswered = answered;
        mark();
        widget.showWavefrontCompensation(true);
        EXPECT_TRUE(calls("setOverlayFunction").empty());
        EXPECT_TRUE(ui().wavefrontCompensationButton->isChecked());
        widget.showWavefrontCompensation(false);
    }
}

TEST_F(PreviewWidgetTest, ButtonVisibilityTurnsTheirEffectOffAndBackOn)
{
    renderer.overlays = {overlay(250, 0x1)};
    bind();
    // 0x2 is the Zernike radius flag, added to fit's 0x4, giving 0x6. It is sent even though the
    // button is hidden.
    widget.showZernikeRadius(true);
    EXPECT_EQ(settings().flags, PreviewFlagFit | PreviewFlagZernikeRadius) << "sent while the button is hidden";
    // Hiding the button takes its effect off but keeps it checked, so showing the button again
    // brings the effect back.
    widget.setZernikeButtonVisible(false);
    EXPECT_EQ(settings().flags, PreviewFlagFit);
    EXPECT_TRUE(ui().zernikeRadiusButton->isChecked());
    EXPECT_TRUE(ui().zernikeRadiusButton->isHidden());
    widget.setZernikeButtonVisible(true);
    EXPECT_EQ(settings().flags, PreviewFlagFit | PreviewFlagZernikeRadius);
    EXPECT_FALSE(ui().zernikeRadiusButton->isHidden());
    EXPECT_EQ(calls("setPreviewSettings").back(), "setPreviewSettings clear 0x003366ff scale 1 scroll 0,0 canvas -1 flags 0x6");

    widget.showWavefrontCompensation(true);
    mark();
    widget.setWavefrontCompensationButtonVisible(false);
    EXPECT_TRUE(ui().wavefrontCompensationButton->isHidden());
    widget.setWavefrontCompensationButtonVisible(true);
    // The overlay's mask is 0x1, so hiding the button sends 0x1 and showing it again sends 0x5.
    EXPECT_EQ(calls("setOverlayFunction"),
              (std::vector<std::string>{"setOverlayFunction 250 \"f\" 1,0,7,0 [1 1 1 1] mode 2 mask 1",
                                        "setOverlayFunction 250 \"f\" 1,0,7,0 [1 1 1 1] mode 2 mask 5"}));

    widget.setPropertiesButtonVisible(true);
    widget.setOnTopButtonVisible(true);
    EXPECT_FALSE(ui().propertiesButton->isHidden());
    EXPECT_FALSE(ui().onTopButton->isHidden());

    ui().wavefrontButton->setChecked(true);
    EXPECT_TRUE(settings().flags & PreviewFlagColorize);
}

TEST_F(PreviewWidgetTest, ScreenshotIsSavedPixelExactUnderTheDevicesNameAndDate)
{
    // A 5 x 3 screen with 45 RGB bytes. Each value is i * 5 + 1, at most 221, so all of them fit
    // in uint8_t.
    renderer.open(1920, 0, 5, 3, 5, 3, true);
    for (int i = 0; i < 5 * 3 * 3; ++i)
        renderer.desktopPixels.push_back(uint8_t(i * 5 + 1));
    renderer.desktopWidth = 5;
    renderer.desktopHeight = 3;
    bind();
    QTemporaryDir folder;
    const QString file = folder.filePath("shot.png");
    QString proposed, caption, filter;
    // The seams replace today's date and the file dialog, so the proposed name can be checked. The
    // device name's space becomes an underscore.
    widget.seams.today = [] { return QDate(2022, 9, 2); };
    widget.seams.saveFileName = [&](const QString& c, const QString& p, const QString& f) {
        caption = c;
        proposed = p;
        filter = f;
        return file;
    };
    ui().saveButton->click();
    EXPECT_EQ(caption, "Save Image Data");
    EXPECT_EQ(proposed, "Screenshot_Device_A_2022-09-02.png");
    EXPECT_EQ(filter, "PNG Image (*.png)");
    EXPECT_EQ(calls("grabData"), std::vector<std::string>{"grabData target -2 format 5 size 45"});
    const QImage saved(file);
    ASSERT_EQ(saved.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Pixel (x, y) starts at byte (y * 5 + x) * 3 of the captured data.
            const uint8_t* rgb = &renderer.desktopPixels[size_t((y * 5 + x) * 3)];
            EXPECT_EQ(saved.pixel(x, y), qRgb(rgb[0], rgb[1], rgb[2])) << x << "," << y;
        }
    }

    mark();
    // An empty name is a cancelled dialog, so nothing is grabbed.
    widget.seams.saveFileName = [](const QString&, const QString&, const QString&) { return QString(); };
    ui().saveButton->click();
    EXPECT_TRUE(calls("grabData").empty()) << "a cancelled dialog";
}

// A screenshot that is not saved leaves no file and is told to the user (a
// message box, which a test's run writes into the log) and to the log, with
// why: the capture failed, or the file could not be written.
TEST_F(PreviewWidgetTest, AScreenshotNotSavedIsToldWithWhy)
{
    renderer.open(1920, 0, 5, 3, 5, 3, true);
    renderer.desktopWidth = 5;
    renderer.desktopHeight = 3;
    bind();
    QTemporaryDir folder;
    // A plain file named "plain", so that "plain/shot.png" has a file where its folder should be.
    QFile(folder.filePath("plain")).open(QIODevice::WriteOnly);
    const struct {
        const char* name;
        QString file;
        bool captured;
        // The start of why, as the user reads it.
        const char* why;
    } cases[] = {
        {"the capture fails", folder.filePath("shot.png"), false, "the SLM screen could not be captured from the desktop"},
        // sysfs takes no new files, not even from root.
        {"a folder that cannot be written", QStringLiteral("/sys/shot.png"), true, "Permission denied"},
        {"a folder that is not there", folder.filePath("gone/shot.png"), true, ""},
        {"a file where the folder should be", folder.filePath("plain/shot.png"), true, ""},
        {"a file name without an image format", folder.filePath("shot.nothing"), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the log for this case only, so each count sees just one attempt.
        captured_log log("preview_save");
        // One byte more than the SLM screen holds fails the grab.
        renderer.desktopPixels.assign(c.captured ? 45 : 46, 7);
        widget.seams.saveFileName = [&](const QString&, const QString&, const QString&) { return c.file; };
        ui().saveButton->click();
        // No case leaves its target file.
        EXPECT_FALSE(QFile::exists(c.file));
        const std::string file = c.file.toStdString();
        EXPECT_EQ(log.count("Screenshot not saved to \"" + file + "\": " + c.why), 1u) << log.text();
        EXPECT_EQ(log.count("Message box \"Save Image Data\": The screenshot was not saved to \"" + file +
                            "\": " + c.why),
                  1u)
            << log.text();
    }
    // Only the "plain" file is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plain"})
        << "a half-written file left behind";
}

// A write that fails half way (here: past the largest file the process may
// write) leaves the screenshot that was there as it was, and is told.
TEST_F(PreviewWidgetTest, AWriteThatFailsHalfWayLeavesTheFileThatWasThere)
{
    // 300 x 200 x 3 is 180000 bytes of pixels.
    constexpr int width = 300, height = 200;
    renderer.open(1920, 0, width, height, width, height, true);
    renderer.desktopWidth = width;
    renderer.desktopHeight = height;
    // Noise, which PNG cannot make much smaller than its 180000 bytes.
    uint32_t state = 1;
    for (int i = 0; i < width * height * 3; ++i) {
        // A linear congruential step. Its top byte is kept, because the low bits of such a
        // generator repeat quickly.
        state = state * 1664525u + 1013904223u;
        renderer.desktopPixels.push_back(uint8_t(state >> 24));
    }
    bind();
    QTemporaryDir folder;
    const QString file = folder.filePath("shot.png");
    {
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("the screenshot of before");
    }
    widget.seams.saveFileName = [&](const QString&, const QString&, const QString&) { return file; };
    captured_log log("preview_save_half");
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // The soft limit drops to 64 KiB, far below the noise PNG, and the hard limit stays as it was.
    const rlimit small{64 * 1024, limit.rlim_max};
    // Past the limit a write fails, instead of the signal ending the process.
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ui().saveButton->click();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, signal);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The earlier file keeps its bytes despite the failed write.
    EXPECT_EQ(after.readAll(), QByteArray("the screenshot of before"));
    EXPECT_EQ(log.count("Screenshot not saved to \"" + file.toStdString() + "\": File too large."), 1u) << log.text();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"shot.png"});
}

// Where the desktop cannot be read at all (here: no X display), the capture
// view shows no picture and says why above it, and the log hears of it once,
// not at every capture.
TEST_F(PreviewWidgetTest, ACaptureThatReadsNothingSaysWhyOnce)
{
    captured_log log("preview_capture");
    bind();
    SLMRendererScreenshotWidget* view = widget.screenshotWidget;
    view->resize(320, 200);
    ui().modeComboBox->setCurrentIndex(1);
    const QString why = QStringLiteral("The SLM screen cannot be captured: there is no X display.");
    // Waits up to 10 seconds for the note to appear and for the log to hear of it once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->note() == why && log.count("there is no X display") == 1; }, 10000));
    const QImage shown = view->grab().toImage();
    // Leaves time for more captures to run, so that the count below shows the log was not told
    // again.
    QTest::qWait(350);
    EXPECT_TRUE(view->capture().isNull());
    EXPECT_EQ(log.count("Capture SLM Screen: the SLM screen cannot be captured: there is no X display."), 1u)
        << log.text();
    // The note is on the view: white letters on a dark band at its top.
    bool letters = false;
    // Looks in the top 40 rows for a near-white pixel, which would be the note's letters.
    for (int x = 0; x < shown.width() && !letters; ++x)
        for (int y = 0; y < 40 && !letters; ++y)
            letters = qGray(shown.pixel(x, y)) > 200;
    EXPECT_TRUE(letters);
    // Near the bottom of the view the pixel is plain black, so no picture is shown.
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() - 10), qRgb(0, 0, 0));
}

TEST_F(PreviewWidgetTest, LoadShowsTheFileOnCanvasZero)
{
    bind();
    widget.seams.openFileName = [](const QString& caption, const QString& filter) {
        EXPECT_EQ(caption, "Load Image Data");
        EXPECT_EQ(filter, "Image Files (*.png *.bmp *.gif)");
        return QStringLiteral("/nowhere/picture.png");
    };
    widget.onLoadClicked();
    const std::vector<std::string> loads = calls("createDataHandleFromFile");
    ASSERT_EQ(loads.size(), 1u);
    // The call ends with a time that varies, so only the text up to "time" is compared.
    EXPECT_EQ(loads[0].rfind("createDataHandleFromFile 0 /nowhere/picture.png flags 0x20000 wrap 0 canvas 0 time", 0), 0u)
        << loads[0];
}

TEST_F(PreviewWidgetTest, ARightPressEmitsOnlyRightClicked)
{
    bind();
    widget.setPropertiesButtonVisible(true);
    widget.show();
    QRightClickButton* button = ui().propertiesButton;
    QSignalSpy right(button, SIGNAL(rightClicked()));
    QSignalSpy clicked(button, SIGNAL(clicked()));
    QSignalSpy pressed(button, SIGNAL(pressed()));
    // The right click asks for a data id: the user cancels.
    QTimer::singleShot(0, [] {
        if (QWidget* asking = QApplication::activeModalWidget())
            asking->close();
    });
    QTest::mousePress(button, Qt::RightButton);
    // A right press does not put the button down, and it emits neither pressed nor clicked.
    EXPECT_FALSE(button->isDown());
    QTest::mouseRelease(button, Qt::RightButton);
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(pressed.count(), 0);
    // A left click still gives clicked and no rightClicked.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(right.count(), 1);
}

TEST_F(PreviewWidgetTest, TheSurfaceTellsTheRendererAndGoesWithTheWidget)
{
    {
        SLMRendererOpenGLPreviewWidget bound;
        bound.setRenderer(&manager, &renderer);
        mark();
        // The resize event is sent directly, and only its new size, 321 x 123, reaches the
        // renderer.
        QResizeEvent resize(QSize(321, 123), QSize(10, 10));
        QCoreApplication::sendEvent(bound.internalWidget, &resize);
        EXPECT_EQ(calls("setPreviewRect"), std::vector<std::string>{"setPreviewRect 0,0 321x123"});
    }
    // Destroying the bound widget destroys its preview window.
    EXPECT_EQ(calls("destroyPreviewWindow"), std::vector<std::string>{"destroyPreviewWindow"});

    mark();
    {
        SLMRendererOpenGLPreviewWidget unbound;
        QResizeEvent resize(QSize(321, 123), QSize(10, 10));
        QCoreApplication::sendEvent(unbound.internalWidget, &resize);
    }
    // A widget that was never bound makes no renderer calls, not even on a resize or on its
    // destruction.
    EXPECT_TRUE(calls().empty());
}

} // namespace
