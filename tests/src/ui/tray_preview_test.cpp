// The tray with the process's own preview dialog on a recording renderer.

#include "preview_dialog.h"
#include "preview_test_support.h"
#include "tray_icon.h"

#include "preview_widget_form.h"
#include "right_click_button.h"

#include <QAction>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The seams set no tray watch here; the tests reach the tray's previewDialog and previewAction
// members directly.
class TrayPreviewTest : public ::testing::Test, public PreviewRenderer {
protected:
    TrayPreviewTest()
    {
        TrayIcon::Seams seams;
        seams.windows = processTrayWindows();
        tray = std::make_unique<TrayIcon>(QStringLiteral("Pixolune 3.1 r5664"), std::move(seams));
        tray->setManager(&manager);
        tray->setRenderer(&renderer);
    }
    ~TrayPreviewTest() override { tray->destroyPreviewWindow(); }

    // Null when the tray holds no preview, and null from the cast if the held dialog is of another
    // type.
    SLMRendererOpenGLPreviewDialogSDK* dialog()
    {
        return tray->previewDialog ? dynamic_cast<SLMRendererOpenGLPreviewDialogSDK*>(tray->previewDialog->dialog())
                                   : nullptr;
    }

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
    EXPECT_TRUE(ui.wavefrontCompensationButton->isHidden());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(tray->previewAction->isChecked());
}

TEST_F(TrayPreviewTest, PickingTheEntryThreeTimesShowsHidesAndShowsTheSameDialog)
{
    tray->previewAction->trigger();
    ASSERT_TRUE(dialog());
    SLMRendererOpenGLPreviewDialogSDK* first = dialog();
    // A scale set while the preview is shown must survive the hide and the show.
    tray->setPreviewWindowSettings(0x0, 2.0f);
    tray->previewAction->trigger();
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(tray->previewAction->isChecked());
    // Hiding also switches the renderer's preview off.
    EXPECT_EQ(calls("setPreviewVisible").back(), "setPreviewVisible 0");
    tray->previewAction->trigger();
    EXPECT_EQ(dialog(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->previewWidget->previewSettings().scale, 2.0f);
    EXPECT_EQ(calls("setPreviewVisible").back(), "setPreviewVisible 1");
}

TEST_F(TrayPreviewTest, AClientsShowAfterTheUserClosedItLeavesTheEntryUnchecked)
{
    tray->showPreviewWindow();
    ASSERT_TRUE(dialog());
    // Closing with the close box unchecks the entry.
    dialog()->close();
    EXPECT_FALSE(tray->previewAction->isChecked());
    tray->showPreviewWindow();
    EXPECT_TRUE(dialog()->isVisible());
    // The client's show displays the dialog, but the entry stays unchecked.
    EXPECT_FALSE(tray->previewAction->isChecked());
}

TEST_F(TrayPreviewTest, ALostDeviceHidesThePreviewAndSwitchesItOff)
{
    tray->showPreviewWindow();
    ASSERT_TRUE(dialog());
    // mark() lets calls() report only what comes after it.
    mark();
    tray->onDeviceLost();
    EXPECT_FALSE(dialog()->isVisible());
    // Hiding sends exactly one switch-off.
    EXPECT_EQ(calls("setPreviewVisible"), std::vector<std::string>{"setPreviewVisible 0"});
}

TEST_F(TrayPreviewTest, ShutDownDestroysTheRenderersPreviewWindow)
{
    tray->showPreviewWindow();
    mark();
    tray->destroyPreviewWindow();
    // The tray lets go of the dialog, and the renderer is told once.
    EXPECT_EQ(tray->previewDialog, nullptr);
    EXPECT_EQ(calls("destroyPreviewWindow"), std::vector<std::string>{"destroyPreviewWindow"});
}

} // namespace
