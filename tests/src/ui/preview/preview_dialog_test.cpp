/*
 * Tests of the preview dialog bound, as the tray binds it, to the fixture's manager and renderer:
 * window flags and on-top state, geometry and the default size applied after the first show,
 * settings bits and zoom, and hiding by close, Escape or reject. The fixture also inherits the
 * renderer call log, and the checks read the calls made after mark() to see what reached the
 * renderer. defaultSize recomputes what the dialog should take from its size hint, so tests can
 * wait for it with processEventsUntil.
 */
#include "preview/preview_dialog.h"
#include "preview_test_support.h"

#include "preview/preview_widget_form.h"
#include "support/qt_test_application.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Longer than the default size's delay after the first show.
constexpr int kPastTheDefaultSize = 800;

// Inheriting PreviewRenderer gives the tests manager, renderer, calls() and mark() alongside the
// dialog.
class PreviewDialogTest : public ::testing::Test, public PreviewRenderer {
protected:
    SLMRendererOpenGLPreviewWidgetForm& ui() { return *dialog.previewWidget->ui; }
    // As the tray makes it: bound, then shown.
    void bindAndShow()
    {
        dialog.setRenderer(&manager, &renderer);
        dialog.show();
    }

    // The size the default size gives the window now.
    QSize defaultSize()
    {
        const QSize hint = dialog.sizeHint();
        // The preview area takes a 1080/1920 aspect of the hinted width, rounded: a width of 400
        // gives floor(225 + 0.5) = 225.
        const int preview = int(std::floor(hint.width() * 1080.0 / 1920.0 + 0.5));
        // The preview widget's hinted height is swapped for 56 plus that preview height, the rest
        // of the dialog's hint kept.
        return QSize(hint.width(), hint.height() - dialog.previewWidget->sizeHint().height() + 56 + preview);
    }

    SLMRendererOpenGLPreviewDialogSDK dialog;
};

TEST_F(PreviewDialogTest, BindingPutsTheWindowOnTopAndLeavesItHidden)
{
    EXPECT_EQ(dialog.objectName(), "SLMRendererOpenGLPreviewDialog");
    EXPECT_EQ(dialog.windowTitle(), "SLM Preview");
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    EXPECT_EQ(dialog.ui->widget->objectName(), "widget");
    EXPECT_EQ(dialog.previewWidget->parentWidget(), dialog.ui->widget);
    EXPECT_FALSE(ui().onTopButton->isHidden());
    EXPECT_FALSE(dialog.isVisible());

    dialog.setRenderer(&manager, &renderer);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(ui().onTopButton->isChecked());
    dialog.show();
    // Showing a bound dialog switches the renderer's preview on.
    EXPECT_EQ(calls("setPreviewVisible").back(), "setPreviewVisible 1");
}

// Changing a window flag hides and shows the window only when it was shown.
TEST_F(PreviewDialogTest, TheWindowFlagsKeepTheWindowsVisibility)
{
    bindAndShow();
    for (const bool shown : {true, false}) {
        dialog.setVisible(shown);
        dialog.setOnTop(false);
        EXPECT_EQ(dialog.isVisible(), shown);
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Bits 0x3 make the window frameless and on top; 0x0 afterwards resets it for the next
        // pass.
        dialog.setPreviewSettings(0x3, 0.0f);
        EXPECT_EQ(dialog.isVisible(), shown);
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        dialog.setPreviewSettings(0x0, 0.0f);
    }
}

TEST_F(PreviewDialogTest, APositionKeepsTheSizeAndTheDefaultSizeFollows)
{
    bindAndShow();
    const QSize before = dialog.size();
    // A zero size sets only the position; the default size arrives later and must keep that top
    // left.
    dialog.setPreviewGeometry(QRect(100, 200, 0, 0));
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(100, 200));
    EXPECT_EQ(dialog.size(), before);
    EXPECT_TRUE(processEventsUntil([&] { return dialog.size() == defaultSize(); }));
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(100, 200));
}

TEST_F(PreviewDialogTest, AGeometryBeforeTheFirstShowIsNeverResized)
{
    // A geometry with a size given before the first show outranks the default size, even past its
    // delay.
    dialog.setPreviewGeometry(QRect(100, 200, 800, 600));
    bindAndShow();
    QTest::qWait(kPastTheDefaultSize);
    EXPECT_EQ(dialog.geometry(), QRect(100, 200, 800, 600));
}

TEST_F(PreviewDialogTest, SettingsBitsAndZoom)
{
    bindAndShow();
    dialog.setPreviewSettings(0x3, 0.0f);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.previewWidget->previewSettings().flags & PreviewFlagFit);
    EXPECT_TRUE(ui().fitButton->isChecked());

    mark();
    // 0x4 clears both window bits; the renderer still receives the flags shown in the logged call.
    dialog.setPreviewSettings(0x4, 2.0f);
    EXPECT_TRUE(ui().zernikeRadiusButton->isChecked());
    EXPECT_TRUE(ui().zernikeRadiusButton->isHidden());
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(ui().onTopButton->isChecked());
    const PreviewSettings& settings = dialog.previewWidget->previewSettings();
    EXPECT_EQ(settings.scale, 2.0f);
    EXPECT_EQ(settings.flags, PreviewFlagZernikeRadius);
    EXPECT_EQ(calls("setPreviewSettings").front(),
              "setPreviewSettings clear 0x003366ff scale 1 scroll 0,0 canvas -1 flags 0x6");
}

TEST_F(PreviewDialogTest, CloseBoxAndEscapeSwitchThePreviewOffAndShowingOnAgain)
{
    bindAndShow();
    EXPECT_TRUE(processEventsUntil([&] { return dialog.size() == defaultSize(); }));
    dialog.resize(700, 333);
    const QSize chosen = dialog.size();
    // The chosen size must differ from the default one, or the last check could not tell them
    // apart.
    ASSERT_NE(chosen, defaultSize());
    QSignalSpy rejected(&dialog, SIGNAL(rejected()));

    const struct {
        const char* how;
        std::function<void()> hide;
    } ways[] = {
        {"close box", [&] { dialog.close(); }},
        {"Escape", [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"reject", [&] { dialog.reject(); }},
    };
    int expectedRejects = 0;
    // Each way must hide, switch the preview off once and emit one rejected; showing again
    // switches it back on.
    for (const auto& way : ways) {
        mark();
        way.hide();
        EXPECT_FALSE(dialog.isVisible()) << way.how;
        EXPECT_EQ(calls("setPreviewVisible"), std::vector<std::string>{"setPreviewVisible 0"}) << way.how;
        EXPECT_EQ(rejected.count(), ++expectedRejects) << way.how;
        mark();
        dialog.show();
        EXPECT_EQ(calls("setPreviewVisible"), std::vector<std::string>{"setPreviewVisible 1"}) << way.how;
    }
    QTest::qWait(kPastTheDefaultSize);
    // The default size is given once after the first show, so the later shows keep the user's
    // size.
    EXPECT_EQ(dialog.size(), chosen) << "no second default size";
}

} // namespace
