#include "tray_fakes.h"

#include "about/about_dialog.h"
#include "support/qt_test_application.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

class Tray : public ::testing::Test, public TrayFixture {
protected:
    bool iconIs(const char* path) const
    {
        const QSize size(16, 16);
        return tray->systemTrayIcon.icon().pixmap(size).toImage() == QIcon(path).pixmap(size).toImage();
    }
    bool entriesEnabled() const
    {
        const bool preview = tray->previewAction->isEnabled();
        EXPECT_EQ(tray->systemInfoAction->isEnabled(), preview);
        EXPECT_EQ(tray->updateAction->isEnabled(), preview);
        return preview;
    }
    // Emits from a thread of its own, as the process loop and the manager do.
    static void emitFromWorker(const std::function<void()>& emission)
    {
        std::thread worker(emission);
        worker.join();
    }
};

std::vector<std::string> menuEntries(const QMenu& menu)
{
    std::vector<std::string> entries;
    for (QAction* action : menu.actions()) {
        std::string entry = action->isSeparator() ? "-" : action->text().toStdString();
        if (action->isCheckable())
            entry += " [checkable]";
        if (action->menu())
            entry += " {" + std::to_string(action->menu()->actions().size()) + "}";
        entries.push_back(entry);
    }
    return entries;
}

TEST_F(Tray, MenuAndStartingState)
{
    EXPECT_EQ(menuEntries(tray->contextMenu),
              (std::vector<std::string>{"Preview Window [checkable]", "Help {4}", "Check for Updates [checkable]", "-",
                                        "Close SLM Window"}));
    const QMenu* help = tray->contextMenu.actions()[1]->menu();
    EXPECT_EQ(menuEntries(*help), (std::vector<std::string>{"About", "Manual", "Documentation", "System Info"}));
    for (QAction* action : help->actions())
        EXPECT_EQ(action->isEnabled(), action != tray->systemInfoAction) << action->text().toStdString();
    EXPECT_TRUE(tray->contextMenu.actions()[4]->isEnabled());
    EXPECT_EQ(tray->systemTrayIcon.contextMenu(), &tray->contextMenu);
    EXPECT_TRUE(tray->systemTrayIcon.isVisible());
    EXPECT_EQ(tray->systemTrayIcon.toolTip(), "Pixolune 3.1 r5664");
    EXPECT_FALSE(tray->previewAction->isChecked());
    EXPECT_FALSE(tray->updateAction->isChecked());
}

TEST_F(Tray, IconAndEntriesThroughServingLossAndRecovery)
{
    struct Step {
        const char* name;
        std::function<void()> action;
        const char* icon;
        bool entriesEnabled;
    };
    // Loss and recovery come from the manager's thread; each shows a balloon.
    const Step steps[] = {
        {"constructed", [] {}, ":/trayicon_disabled.ico", false},
        {"renderer set", [this] { startServing(); }, ":/trayicon.ico", true},
        {"device lost",
         [this] {
             emitFromWorker([this] { emit tray->deviceLost(); });
             ASSERT_TRUE(processEventsUntil([this] { return balloons.size() == 1; }));
         },
         ":/trayicon_disabled.ico", true},
        {"device recovered",
         [this] {
             now += 5'000'000'000;
             emitFromWorker([this] { emit tray->deviceRecovered(); });
             ASSERT_TRUE(processEventsUntil([this] { return balloons.size() == 2; }));
         },
         ":/trayicon.ico", true},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_TRUE(iconIs(step.icon)) << step.name;
        EXPECT_EQ(entriesEnabled(), step.entriesEnabled) << step.name;
    }
}

TEST_F(Tray, ThreadSafeSignalsArriveOnTheMainThreadWithTheirValues)
{
    startServing();
    std::atomic<bool> emitted{false};
    emitFromWorker([&] {
        emit tray->setPreviewWindowPropertiesButtonVisibleThreadSafe(true);
        emit tray->showPreviewWindowThreadSafe();
        emit tray->setPreviewWindowSettingsThreadSafe(0x6, 2.5f);
        emit tray->setPreviewWindowGeometryThreadSafe(QRect(10, -20, 300, 200));
        emit tray->setPreviewWindowZernikeButtonVisibleThreadSafe(true);
        emit tray->setPreviewWindowWavefrontCompensationButtonVisibleThreadSafe(true);
        emit tray->closePreviewWindowThreadSafe();
        emitted = true;
    });
    // Nothing ran on the worker: the calls wait for the main thread's event pass.
    ASSERT_TRUE(emitted);
    EXPECT_EQ(windows->previewCreations, 0);

    ASSERT_TRUE(processEventsUntil([this] { return windows->preview && windows->preview->isHidden() &&
                                                   windows->preview->calls.size() == 7; }));
    EXPECT_EQ(windows->preview->calls,
              (std::vector<std::string>{"setPropertiesButtonVisible 1", "setZernikeButtonVisible 0",
                                        "setWavefrontCompensationButtonVisible 0", "setPreviewSettings 6 2.500000",
                                        "setPreviewGeometry 10 -20 300 200", "setZernikeButtonVisible 1",
                                        "setWavefrontCompensationButtonVisible 1"}));
    EXPECT_TRUE(windows->preview->allOnThread(QThread::currentThread()));
    EXPECT_EQ(windows->previewManager, standInManager());
    EXPECT_EQ(windows->previewRenderer, standInRenderer());
    EXPECT_TRUE(tray->propertiesButtonVisible);
    EXPECT_TRUE(tray->zernikeButtonVisible);
    EXPECT_TRUE(tray->wavefrontCompensationButtonVisible);
    EXPECT_TRUE(tray->previewOnTopWish);
    EXPECT_FALSE(tray->previewAction->isChecked());
}

TEST_F(Tray, WithoutARendererThePreviewSlotsOnlyRemember)
{
    tray->showPreviewWindow();
    tray->setPreviewWindowSettings(0x2, 1.0f);
    tray->setPreviewWindowGeometry(QRect(0, 0, 640, 480));
    tray->setPreviewWindowPropertiesButtonVisible(true);
    tray->setPreviewWindowWavefrontCompensationButtonVisible(true);
    tray->togglePreviewWindow();
    EXPECT_EQ(windows->previewCreations, 0);
    EXPECT_EQ(tray->previewDialog, nullptr);
    EXPECT_TRUE(tray->previewOnTopWish);
    EXPECT_FALSE(tray->previewAction->isChecked());

    // A preview created later takes the remembered button states at once.
    startServing();
    tray->showPreviewWindow();
    ASSERT_TRUE(windows->preview);
    EXPECT_EQ(windows->preview->calls,
              (std::vector<std::string>{"setPropertiesButtonVisible 1", "setZernikeButtonVisible 0",
                                        "setWavefrontCompensationButtonVisible 1"}));
}

TEST_F(Tray, PickingPreviewWindowShowsHidesAndShowsTheSameDialog)
{
    startServing();
    const struct {
        bool visible;
        bool checked;
    } expected[] = {{true, true}, {false, false}, {true, true}};
    for (const auto& e : expected) {
        tray->previewAction->trigger();
        ASSERT_TRUE(windows->preview);
        EXPECT_EQ(windows->preview->isVisible(), e.visible);
        EXPECT_EQ(tray->previewAction->isChecked(), e.checked);
    }
    EXPECT_EQ(windows->previewCreations, 1);

    // The client's show after the user closed it checks the entry: it is shown.
    tray->previewAction->trigger();
    emit tray->showPreviewWindowThreadSafe();
    EXPECT_TRUE(windows->preview->isVisible());
    EXPECT_TRUE(tray->previewAction->isChecked());
}

TEST_F(Tray, SettingsWithoutPreviewCreateItAndBitOneDecidesTheReturnOnTop)
{
    startServing();
    tray->setPreviewWindowSettings(0x1, 0.0f);
    ASSERT_TRUE(windows->preview);
    EXPECT_TRUE(windows->preview->isVisible());
    EXPECT_TRUE(tray->previewAction->isChecked());
    EXPECT_FALSE(tray->previewOnTopWish);
    EXPECT_EQ(windows->preview->calls.back(), "setPreviewSettings 1 0.000000");

    tray->showAbout();
    tray->aboutDialog->accept();
    tray->checkAboutClosed();
    EXPECT_EQ(windows->preview->calls.back(), "setOnTop 0");
}

TEST_F(Tray, PreviewReturnsOnTopOnlyOnceTheLastDialogIsClosed)
{
    DeviceInfo device{};
    tray->device = &device;
    startServing();
    tray->showPreviewWindow();
    windows->preview->calls.clear();

    tray->showAbout();
    tray->showDeviceInfo();
    AboutDialog* about = tray->aboutDialog;
    tray->showAbout();
    EXPECT_EQ(tray->aboutDialog, about);
    EXPECT_EQ(windows->systemInfoDevice, &device);
    EXPECT_EQ(windows->preview->calls, (std::vector<std::string>(3, "setOnTop 0")));

    // Visible dialogs are kept.
    tray->checkDeviceInfoClosed();
    tray->checkAboutClosed();
    EXPECT_NE(tray->aboutDialog, nullptr);
    EXPECT_NE(tray->systemInfoDialog, nullptr);

    about->accept();
    tray->checkDeviceInfoClosed();
    tray->checkAboutClosed();
    tray->checkUpdateDialogClosed();
    EXPECT_EQ(tray->aboutDialog, nullptr);
    EXPECT_EQ(windows->preview->calls.size(), 3u);

    windows->systemInfo->reject();
    tray->checkDeviceInfoClosed();
    EXPECT_FALSE(windows->systemInfo);
    EXPECT_EQ(windows->preview->calls.back(), "setOnTop 1");
}

TEST_F(Tray, SystemInfoNeedsADevice)
{
    startServing();
    tray->systemInfoAction->trigger();
    EXPECT_EQ(tray->systemInfoDialog, nullptr);
}

TEST_F(Tray, CheckForUpdatesTogglesTheUpdateDialog)
{
    startServing();
    tray->setClientFacts(2, 2, "cpp", "C++ 17");
    tray->updateAction->trigger();
    ASSERT_TRUE(windows->update);
    EXPECT_TRUE(windows->update->isVisible());
    EXPECT_TRUE(tray->updateAction->isChecked());
    EXPECT_EQ(windows->updateApi, "cpp/C++ 17");

    tray->updateAction->trigger();
    EXPECT_FALSE(windows->update->isVisible());
    EXPECT_FALSE(tray->updateAction->isChecked());
    tray->checkUpdateDialogClosed();
    EXPECT_FALSE(windows->update);

    tray->updateAction->trigger();
    ASSERT_TRUE(windows->update);
    tray->closeUpdateDialog();
    EXPECT_FALSE(tray->updateAction->isChecked());
}

TEST_F(Tray, LostDeviceHidesThePreviewAndRecoveryDoesNotReopenIt)
{
    startServing();
    tray->showPreviewWindow();
    emit tray->deviceLost();
    EXPECT_TRUE(windows->preview->isHidden());
    EXPECT_FALSE(tray->previewAction->isChecked());
    now += 5'000'000'000;
    emit tray->deviceRecovered();
    EXPECT_TRUE(windows->preview->isHidden());
}

TEST_F(Tray, ShutDownDeletesThePreviewAndTheDestructorTheRest)
{
    DeviceInfo device{};
    tray->device = &device;
    startServing();
    tray->showPreviewWindow();
    tray->showDeviceInfo();
    tray->showUpdateDialog();
    tray->showAbout();
    QPointer<QDialog> about = tray->aboutDialog;

    tray->destroyPreviewWindow();
    EXPECT_FALSE(windows->preview);
    EXPECT_EQ(tray->previewDialog, nullptr);
    tray->destroyPreviewWindow();

    const QPointer<QDialog> systemInfo = windows->systemInfo, update = windows->update;
    tray.reset();
    EXPECT_FALSE(about);
    EXPECT_FALSE(systemInfo);
    EXPECT_FALSE(update);
}

TEST_F(Tray, CloseSlmWindowCallsTheQuitHookOnlyWhileInstalled)
{
    QAction* close = tray->contextMenu.actions().last();
    int calls = 0;
    close->trigger();
    tray->quitHook.install([&] { ++calls; });
    close->trigger();
    EXPECT_EQ(calls, 1);
    tray->quitHook.withdraw();
    close->trigger();
    EXPECT_EQ(calls, 1);
}

TEST_F(Tray, ClicksPopTheMenuUpAndTheContextClickIsLeftToTheIcon)
{
    for (auto reason : {QSystemTrayIcon::Unknown, QSystemTrayIcon::Context}) {
        tray->trayIconActivated(reason);
        EXPECT_FALSE(tray->contextMenu.isVisible()) << reason;
    }
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
        tray->trayIconActivated(reason);
        EXPECT_TRUE(tray->contextMenu.isVisible()) << reason;
        tray->contextMenu.hide();
    }
}

} // namespace
