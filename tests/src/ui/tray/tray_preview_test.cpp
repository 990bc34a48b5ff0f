// The tray with the process's own preview dialog on a recording renderer.

#include "about/about_dialog.h"
#include "preview/preview_dialog.h"
#include "src/ui/preview/preview_test_support.h"
#include "tray/tray_icon.h"
#include "fake_system_tray_watch.h"
#include "tray_user.h"

#include "preview/preview_widget_form.h"
#include "preview/right_click_button.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QScrollBar>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The test class is also the PreviewRenderer, whose recorded renderer calls the tests read through
// calls() and mark().
class TrayPreviewTest : public ::testing::Test, public PreviewRenderer {
protected:
    TrayPreviewTest()
    {
        // The process's real tray windows, with a fake watch that reports a tray at start, so the
        // icon and its menu exist from construction.
        TrayIcon::Seams seams;
        seams.windows = processTrayWindows();
        seams.trayWatch = std::make_unique<FakeSystemTrayWatch>(true);
        tray = std::make_unique<TrayIcon>(QStringLiteral("Pixolune 3.1 r5664"), std::move(seams));
        // Manager and renderer are set before any test, so a preview can be created at once.
        tray->setManager(&manager);
        tray->setRenderer(&renderer);
    }
    // The destructor body runs before the tray member and the PreviewRenderer base are destroyed,
    // so the renderer is still alive when the preview is torn down.
    ~TrayPreviewTest() override { tray->destroyPreviewWindow(); }

    // Found among the top-level windows, as a user would find it.
    static SLMRendererOpenGLPreviewDialogSDK* dialog() { return windowOf<SLMRendererOpenGLPreviewDialogSDK>(); }
    QAction* previewEntry() const { return menuEntry(*tray, QStringLiteral("Preview Window")); }

    std::unique_ptr<TrayIcon> tray;
};

TEST_F(TrayPreviewTest, ButtonStatesAskedForEarlierApplyWhenThePreviewIsMade)
{
    tray->setPreviewWindowPropertiesButtonVisible(true);
    tray->setPreviewWindowZernikeButtonVisible(true);
    tray->setPreviewWindowWavefrontCompensationButtonVisible(false);
    tray->showPreviewWindow();
    ASSERT_TRUE(dialog());
    const SLMRendererOpenGLPreviewWidgetForm& ui = *dialog()->previewWidget->ui;
    EXPECT_FALSE(ui.propertiesButton->isHidden());
    EXPECT_FALSE(ui.zernikeRadiusButton->isHidden());
    // The false request hides the wavefront button.
    EXPECT_TRUE(ui.wavefrontCompensationButton->isHidden());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(previewEntry()->isChecked());
}

TEST_F(TrayPreviewTest, PickingTheEntryThreeTimesShowsHidesAndShowsTheSameDialog)
{
    previewEntry()->trigger();
    ASSERT_TRUE(dialog());
    SLMRendererOpenGLPreviewDialogSDK* first = dialog();
    // A scale set while the preview is shown must survive the hide and the show.
    tray->setPreviewWindowSettings(0x0, 2.0f);
    previewEntry()->trigger();
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(previewEntry()->isChecked());
    // Hiding also switches the renderer's preview off.
    EXPECT_EQ(calls("setPreviewVisible").back(), "setPreviewVisible 0");
    previewEntry()->trigger();
    EXPECT_EQ(dialog(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->previewWidget->previewSettings().scale, 2.0f);
    EXPECT_EQ(calls("setPreviewVisible").back(), "setPreviewVisible 1");
}

// However the preview was hidden, taking it off the top for the About box
// and putting it back leaves it hidden; the entry is checked exactly while
// it is shown, also when the client shows it again.
TEST_F(TrayPreviewTest, AHiddenPreviewStaysHiddenWhileAboutOpensAndClosesAndTheEntryFollowsIt)
{
    const struct {
        const char* how;
        std::function<void()> hide;
    } ways[] = {
        {"the menu entry", [&] { previewEntry()->trigger(); }},
        {"the close box", [&] { dialog()->close(); }},
        {"a lost device", [&] { tray->onDeviceLost(); }},
    };
    for (const auto& way : ways) {
        // Each pass first shows the preview again through the entry, after the previous pass's
        // client close.
        previewEntry()->trigger();
        ASSERT_TRUE(dialog());
        ASSERT_TRUE(dialog()->isVisible()) << way.how;
        EXPECT_TRUE(previewEntry()->isChecked()) << way.how;
        way.hide();
        EXPECT_FALSE(dialog()->isVisible()) << way.how;
        EXPECT_FALSE(previewEntry()->isChecked()) << way.how;

        menuEntry(*tray, QStringLiteral("Help/About"))->trigger();
        AboutDialog* about = windowOf<AboutDialog>();
        ASSERT_TRUE(about) << way.how;
        // Escape closes About the way its user would.
        QTest::keyClick(about, Qt::Key_Escape);
        tray->checkAboutClosed();
        EXPECT_TRUE(windowsOf<AboutDialog>().empty()) << way.how;
        EXPECT_FALSE(dialog()->isVisible()) << way.how;
        EXPECT_FALSE(previewEntry()->isChecked()) << way.how;
        // Even while hidden, the preview gets its stays-on-top flag back.
        EXPECT_TRUE(dialog()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << way.how;

        tray->showPreviewWindow();
        EXPECT_TRUE(dialog()->isVisible()) << way.how << ": the client's show";
        EXPECT_TRUE(previewEntry()->isChecked()) << way.how << ": the client's show";
        tray->closePreviewWindow();
        EXPECT_FALSE(previewEntry()->isChecked()) << way.how << ": the client's close";
    }
}

// The client's zoom only sets the list's text: "Fit" stays its current item,
// and picking it has to apply it all the same.
TEST_F(TrayPreviewTest, PickingFitFromTheListAfterTheClientsZoomFits)
{
    // Settings with no preview create it.
    emit tray->setPreviewWindowSettingsThreadSafe(0x0, 2.5f);
    ASSERT_TRUE(dialog());
    SLMRendererOpenGLPreviewWidgetForm& ui = *dialog()->previewWidget->ui;
    ASSERT_EQ(dialog()->previewWidget->previewSettings().scale, 2.5f);
    ASSERT_EQ(ui.scaleComboBox->currentText(), "2.5:1");

    ui.scaleComboBox->showPopup();
    QAbstractItemView* list = ui.scaleComboBox->view();
    const QModelIndex fit = list->model()->index(0, 0);
    ASSERT_EQ(fit.data().toString(), "Fit");
    // The click goes through the popup's view, as a user's pick does.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(fit).center());
    const PreviewSettings& settings = dialog()->previewWidget->previewSettings();
    // Picking Fit sets scale 1 and the fit flag, checks the fit button and disables scrolling.
    EXPECT_EQ(settings.scale, 1.0f);
    EXPECT_TRUE(settings.flags & PreviewFlagFit);
    EXPECT_TRUE(ui.fitButton->isChecked());
    EXPECT_FALSE(ui.horizontalScrollBar->isEnabled());
    EXPECT_EQ(calls("setPreviewSettings").back(),
              "setPreviewSettings clear 0x003366ff scale 1 scroll 0,0 canvas -1 flags 0x4");
}

TEST_F(TrayPreviewTest, ALostDeviceHidesThePreviewAndSwitchesItOff)
{
    tray->showPreviewWindow();
    ASSERT_TRUE(dialog());
    // mark() lets calls() report only what comes after it.
    mark();
    tray->onDeviceLost();
    EXPECT_FALSE(dialog()->isVisible());
    // Exactly one switch-off, no more.
    EXPECT_EQ(calls("setPreviewVisible"), std::vector<std::string>{"setPreviewVisible 0"});
}

TEST_F(TrayPreviewTest, ShutDownDestroysTheRenderersPreviewWindow)
{
    tray->showPreviewWindow();
    mark();
    tray->destroyPreviewWindow();
    // The dialog is gone and the renderer is told once.
    EXPECT_TRUE(windowsOf<SLMRendererOpenGLPreviewDialogSDK>().empty());
    EXPECT_EQ(calls("destroyPreviewWindow"), std::vector<std::string>{"destroyPreviewWindow"});
}

} // namespace
