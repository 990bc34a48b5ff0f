// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "support/captured_log.h"

#include "tray_fakes.h"

#include "about/about_dialog.h"
#include "tray_user.h"
#include "support/qt_test_application.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Compares the pixels of a 16x16 rendering of each icon, so an icon that was set from the same
// resource file matches.
bool showsImage(const QSystemTrayIcon& icon, const char* path)
{
    const QSize size(16, 16);
    return icon.icon().pixmap(size).toImage() == QIcon(path).pixmap(size).toImage();
}

// Reads the tray through its icon's menu, as the user meets it; the tray, fake windows, balloons
// and clock come from TrayFixture.
class Tray : public ::testing::Test, public TrayFixture {
protected:
    bool iconIs(const char* path) const { return showsImage(*tray->systemTrayIcon(), path); }
    // A missing entry fails the test with its path, but null is still returned and the test goes
    // on.
    QAction* entry(const char* path) const
    {
        QAction* found = menuEntry(*tray, QString::fromLatin1(path));
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    QMenu& menu() const { return *tray->systemTrayIcon()->contextMenu(); }
    // Expects the Preview Window, System Info and Check for Updates entries to agree, and returns
    // their shared state, so a mismatch fails here rather than at the caller.
    bool entriesEnabled() const
    {
        const bool preview = entry("Preview Window")->isEnabled();
        EXPECT_EQ(entry("Help/System Info")->isEnabled(), preview);
        EXPECT_EQ(entry("Check for Updates")->isEnabled(), preview);
        return preview;
    }
    // Closes the About box as its user does and lets the main loop's check run.
    void closeAbout()
    {
        // ASSERT in a void helper returns from closeAbout only, so the caller still runs on.
        AboutDialog* about = windowOf<AboutDialog>();
        ASSERT_NE(about, nullptr);
        // accept() only closes the dialog; the tray notices only through checkAboutClosed, which
        // is also what puts the preview back on top.
        about->accept();
        tray->checkAboutClosed();
    }
    // Emits from a thread of its own, as the process loop and the manager do.
    static void emitFromWorker(const std::function<void()>& emission)
    {
        // Joining before returning means the emission has finished; anything it queued still waits
        // for the main thread's event processing.
        std::thread worker(emission);
        worker.join();
    }
};

// Separators become "-", checkable entries get " [checkable]" and sub-menus their entry count, so
// Help with four entries reads "Help {4}".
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
    ASSERT_NE(tray->systemTrayIcon()->contextMenu(), nullptr);
    EXPECT_EQ(menuEntries(menu()),
              (std::vector<std::string>{"Preview Window [checkable]", "Help {4}", "Check for Updates [checkable]", "-",
                                        "Close SLM Window"}));
    // Index 1 is Help in the expected list above.
    const QMenu* help = menu().actions()[1]->menu();
    EXPECT_EQ(menuEntries(*help), (std::vector<std::string>{"About", "Manual", "Documentation", "System Info"}));
    // Before a device is set, System Info is the only Help entry that starts disabled.
    for (QAction* action : help->actions())
        EXPECT_EQ(action->isEnabled(), action != entry("Help/System Info")) << action->text().toStdString();
    // Index 4 is Close SLM Window, enabled before any renderer is set.
    EXPECT_TRUE(menu().actions()[4]->isEnabled());
    EXPECT_TRUE(tray->systemTrayIcon()->isVisible());
    // With no client facts and no device, the tool tip is just the text the tray was built with.
    EXPECT_EQ(tray->systemTrayIcon()->toolTip(), "Pixolune 3.1 r5664");
    EXPECT_FALSE(entry("Preview Window")->isChecked());
    EXPECT_FALSE(entry("Check for Updates")->isChecked());
}

TEST_F(Tray, IconAndEntriesThroughServingLossAndRecovery)
{
    // The steps build on one tray, so each is checked in the state the earlier steps left.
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
             // The balloon is the sign that the queued emission has reached the main thread.
             emitFromWorker([this] { emit tray->deviceLost(); });
             ASSERT_TRUE(processEventsUntil([this] { return balloons.size() == 1; }));
         },
         ":/trayicon_disabled.ico", true},
        {"device recovered",
         [this] {
             // Moving the clock 5 s on clears the 4 s spacing between balloons, so the recovery
             // balloon shows at once instead of waiting.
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
    // Atomic because the worker writes it and the main thread reads it.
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
    // No preview exists yet: creating it is left to the main thread.
    EXPECT_EQ(windows->previewCreations, 0);

    // The preview must exist, be hidden by the final close, and hold all seven calls before the
    // main thread has done the queued work.
    ASSERT_TRUE(processEventsUntil([this] { return windows->preview && windows->preview->isHidden() &&
                                                   windows->preview->calls.size() == 7; }));
    // Creation first applies the remembered button states (properties already 1, the others still
    // 0), then the settings (0x6 printed as 6) and geometry, then the two later buttons; show and
    // close add no entry here.
    EXPECT_EQ(windows->preview->calls,
              (std::vector<std::string>{"setPropertiesButtonVisible 1", "setZernikeButtonVisible 0",
                                        "setWavefrontCompensationButtonVisible 0", "setPreviewSettings 6 2.500000",
                                        "setPreviewGeometry 10 -20 300 200", "setZernikeButtonVisible 1",
                                        "setWavefrontCompensationButtonVisible 1"}));
    EXPECT_TRUE(windows->preview->allOnThread(QThread::currentThread()));
    // The preview is built with the fixture's manager and renderer.
    EXPECT_EQ(windows->previewManager, standInManager());
    EXPECT_EQ(windows->previewRenderer, standInRenderer());
    // Unchecked because the last signal closed the preview.
    EXPECT_FALSE(entry("Preview Window")->isChecked());

    // The settings' bit 1 asked for the return on top once the About box goes.
    windows->preview->calls.clear();
    tray->showAbout();
    closeAbout();
    // 0x6 is binary 110, so bit 1 (value 2) is set: setOnTop 0 when About opens, setOnTop 1 when
    // it closes.
    EXPECT_EQ(windows->preview->calls, (std::vector<std::string>{"setOnTop 0", "setOnTop 1"}));
    // The next preview gets every button state that the signals set.
    tray->destroyPreviewWindow();
    tray->showPreviewWindow();
    ASSERT_TRUE(windows->preview);
    EXPECT_EQ(windows->preview->calls,
              (std::vector<std::string>{"setPropertiesButtonVisible 1", "setZernikeButtonVisible 1",
                                        "setWavefrontCompensationButtonVisible 1"}));
}

TEST_F(Tray, WithoutARendererThePreviewSlotsOnlyRemember)
{
    // Before startServing these slots create no preview; they only store the values.
    tray->showPreviewWindow();
    tray->setPreviewWindowSettings(0x2, 1.0f);
    tray->setPreviewWindowGeometry(QRect(0, 0, 640, 480));
    tray->setPreviewWindowPropertiesButtonVisible(true);
    tray->setPreviewWindowWavefrontCompensationButtonVisible(true);
    tray->togglePreviewWindow();
    EXPECT_EQ(windows->previewCreations, 0);
    EXPECT_FALSE(windows->preview);
    EXPECT_FALSE(entry("Preview Window")->isChecked());

    // A preview created later takes the remembered button states at once,
    // and returns on top once the About box goes.
    startServing();
    tray->showPreviewWindow();
    ASSERT_TRUE(windows->preview);
    // Properties and wavefront were asked for; zernike was never set and stays 0. The settings are
    // not replayed as a call here.
    EXPECT_EQ(windows->preview->calls,
              (std::vector<std::string>{"setPropertiesButtonVisible 1", "setZernikeButtonVisible 0",
                                        "setWavefrontCompensationButtonVisible 1"}));
    tray->showAbout();
    closeAbout();
    // The stored 0x2 has bit 1 set, so the preview returns on top.
    EXPECT_EQ(windows->preview->calls.back(), "setOnTop 1");
}

TEST_F(Tray, PickingPreviewWindowShowsHidesAndShowsTheSameDialog)
{
    startServing();
    const struct {
        bool visible;
        bool checked;
    } expected[] = {{true, true}, {false, false}, {true, true}};
    for (const auto& e : expected) {
        entry("Preview Window")->trigger();
        ASSERT_TRUE(windows->preview);
        EXPECT_EQ(windows->preview->isVisible(), e.visible);
        EXPECT_EQ(entry("Preview Window")->isChecked(), e.checked);
    }
    // Hiding keeps the dialog, so the three picks create it only once.
    EXPECT_EQ(windows->previewCreations, 1);

    // The client's show after the user closed it checks the entry: it is shown.
    entry("Preview Window")->trigger();
    // Emitted on the main thread, the signal takes effect before emit returns, with no event pass.
    emit tray->showPreviewWindowThreadSafe();
    EXPECT_TRUE(windows->preview->isVisible());
    EXPECT_TRUE(entry("Preview Window")->isChecked());
}

TEST_F(Tray, SettingsWithoutPreviewCreateItAndBitOneDecidesTheReturnOnTop)
{
    startServing();
    // 0x1 has bit 1 clear.
    tray->setPreviewWindowSettings(0x1, 0.0f);
    ASSERT_TRUE(windows->preview);
    EXPECT_TRUE(windows->preview->isVisible());
    EXPECT_TRUE(entry("Preview Window")->isChecked());
    // The settings call comes last, after the button calls of creation.
    EXPECT_EQ(windows->preview->calls.back(), "setPreviewSettings 1 0.000000");

    tray->showAbout();
    closeAbout();
    // With bit 1 clear the preview stays off the top after About closes.
    EXPECT_EQ(windows->preview->calls.back(), "setOnTop 0");
}

TEST_F(Tray, PreviewReturnsOnTopOnlyOnceTheLastDialogIsClosed)
{
    // A zero-initialised device is enough to enable System Info.
    DeviceInfo device{};
    tray->setDevice({}, &device);
    startServing();
    tray->showPreviewWindow();
    windows->preview->calls.clear();

    tray->showAbout();
    tray->showDeviceInfo();
    const QPointer<AboutDialog> about = windowOf<AboutDialog>();
    ASSERT_TRUE(about);
    // A second About request reuses the open box rather than adding one.
    tray->showAbout();
    EXPECT_EQ(windowsOf<AboutDialog>(), std::vector<AboutDialog*>{about.data()});
    EXPECT_EQ(windows->systemInfoDevice, &device);
    // Each of the three requests (About, System Info, About again) sends its own setOnTop 0.
    EXPECT_EQ(windows->preview->calls, (std::vector<std::string>(3, "setOnTop 0")));

    // Visible dialogs are kept.
    tray->checkDeviceInfoClosed();
    tray->checkAboutClosed();
    EXPECT_TRUE(about);
    EXPECT_TRUE(windows->systemInfo);

    // With System Info still open, closing About must not bring the preview back on top.
    about->accept();
    tray->checkDeviceInfoClosed();
    tray->checkAboutClosed();
    // No update dialog was opened, so this check changes nothing.
    tray->checkUpdateDialogClosed();
    EXPECT_FALSE(about);
    EXPECT_TRUE(windowsOf<AboutDialog>().empty());
    // Still the three setOnTop 0 calls: no return while a dialog remains.
    EXPECT_EQ(windows->preview->calls.size(), 3u);

    // Closing System Info, the last dialog, brings setOnTop 1.
    windows->systemInfo->reject();
    tray->checkDeviceInfoClosed();
    EXPECT_FALSE(windows->systemInfo);
    EXPECT_EQ(windows->preview->calls.back(), "setOnTop 1");
}

TEST_F(Tray, SystemInfoNeedsADevice)
{
    startServing();
    entry("Help/System Info")->trigger();
    EXPECT_FALSE(windows->systemInfo);
}

TEST_F(Tray, CheckForUpdatesTogglesTheUpdateDialog)
{
    startServing();
    tray->setClientFacts(2, 2, "cpp", "C++ 17");
    QAction* updates = entry("Check for Updates");
    updates->trigger();
    ASSERT_TRUE(windows->update);
    EXPECT_TRUE(windows->update->isVisible());
    EXPECT_TRUE(updates->isChecked());
    // The update dialog gets the interface id and name joined by '/'.
    EXPECT_EQ(windows->updateApi, "cpp/C++ 17");

    updates->trigger();
    EXPECT_FALSE(windows->update->isVisible());
    EXPECT_FALSE(updates->isChecked());
    // A hidden update dialog is dropped only when checkUpdateDialogClosed runs.
    tray->checkUpdateDialogClosed();
    EXPECT_FALSE(windows->update);

    updates->trigger();
    ASSERT_TRUE(windows->update);
    // Closing through the tray also unchecks the entry.
    tray->closeUpdateDialog();
    EXPECT_FALSE(updates->isChecked());
}

TEST_F(Tray, LostDeviceHidesThePreviewAndRecoveryDoesNotReopenIt)
{
    startServing();
    tray->showPreviewWindow();
    emit tray->deviceLost();
    EXPECT_TRUE(windows->preview->isHidden());
    EXPECT_FALSE(entry("Preview Window")->isChecked());
    // Clears the 4 s balloon spacing so the recovery is handled at once.
    now += 5'000'000'000;
    emit tray->deviceRecovered();
    // Recovery leaves the preview hidden.
    EXPECT_TRUE(windows->preview->isHidden());
}

TEST_F(Tray, ShutDownDeletesThePreviewAndTheDestructorTheRest)
{
    DeviceInfo device{};
    tray->setDevice({}, &device);
    startServing();
    tray->showPreviewWindow();
    tray->showDeviceInfo();
    tray->showUpdateDialog();
    tray->showAbout();
    const QPointer<QDialog> about = windowOf<AboutDialog>();
    ASSERT_TRUE(about);

    tray->destroyPreviewWindow();
    EXPECT_FALSE(windows->preview);
    // A second destroy with no preview is allowed.
    tray->destroyPreviewWindow();
    // Forgotten as well: the next show makes a new one.
    tray->showPreviewWindow();
    EXPECT_EQ(windows->previewCreations, 2);

    const QPointer<QDialog> systemInfo = windows->systemInfo, update = windows->update;
    const QPointer<FakePreview> preview = windows->preview;
    // Destroying the tray deletes every dialog it opened, so each QPointer goes null.
    tray.reset();
    EXPECT_FALSE(about);
    EXPECT_FALSE(systemInfo);
    EXPECT_FALSE(update);
    EXPECT_FALSE(preview);
}

TEST_F(Tray, CloseSlmWindowCallsTheQuitHookOnlyWhileInstalled)
{
    QAction* close = entry("Close SLM Window");
    int calls = 0;
    // With no hook installed, the trigger counts nothing.
    close->trigger();
    tray->quitHook().install([&] { ++calls; });
    close->trigger();
    EXPECT_EQ(calls, 1);
    tray->quitHook().withdraw();
    close->trigger();
    EXPECT_EQ(calls, 1);
}

TEST_F(Tray, ClicksPopTheMenuUpAndTheContextClickIsLeftToTheIcon)
{
    // Unknown and Context activations leave the menu closed.
    for (auto reason : {QSystemTrayIcon::Unknown, QSystemTrayIcon::Context}) {
        tray->trayIconActivated(reason);
        EXPECT_FALSE(menu().isVisible()) << reason;
    }
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
        tray->trayIconActivated(reason);
        EXPECT_TRUE(menu().isVisible()) << reason;
        // Hiding between reasons means each one has to open the menu itself.
        menu().hide();
    }
}

// Stock GNOME and weston have no system tray. The log says so and how the
// SLM window is closed then; a tray that starts later gets the icon, as it
// is by then. Qt chooses the kind of tray when the icon is made, so none is
// made before a tray is there.
TEST(TrayWithoutSystemTray, TheLogSaysSoAndATrayThatStartsLaterGetsTheIcon)
{
    // The warning names this process's id, so it is built at run time.
    const std::string noTray = "[WRN] No system tray on this desktop: the tray icon, with the preview, About and "
                               "\"Close SLM Window\", shows once a tray starts. Until then the SLM window closes "
                               "with the client's quit or with \"kill " +
                               std::to_string(::getpid()) + "\".";
    const std::string started = "[INF] A system tray has started: the tray icon is in it.";
    // Each pass has its own log and fixture, so the counts below are per pass.
    for (const bool trayAtStart : {true, false}) {
        SCOPED_TRACE(trayAtStart ? "a tray at the start" : "a tray later");
        captured_log log("tray_without_system_tray");
        TrayFixture fixture(trayAtStart);
        TrayIcon& tray = *fixture.tray;
        // Without a tray at start, no icon exists yet.
        EXPECT_EQ(tray.systemTrayIcon() != nullptr, trayAtStart);
        EXPECT_EQ(log.count(noTray), trayAtStart ? 0u : 1u) << log.text();

        // Facts and serving come before the tray appears, so a late icon has to show the current
        // state.
        fixture.startServing();
        tray.setClientFacts(2, 1, "ansic", "C");
        // start() reports a tray that has just started.
        fixture.trayWatch->start();
        const QSystemTrayIcon* icon = tray.systemTrayIcon();
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isVisible());
        EXPECT_TRUE(showsImage(*icon, ":/trayicon.ico"));
        // Instance 2 and the ansic interface named "C" give these two lines.
        EXPECT_EQ(icon->toolTip(), "Pixolune 3.1 r5664\nInstance: 2\nAPI: C/C++ C");
        QAction* close = menuEntry(tray, QStringLiteral("Close SLM Window"));
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->isEnabled());
        // A tray that starts again (a desktop's restart) keeps the one icon.
        fixture.trayWatch->start();
        EXPECT_EQ(tray.systemTrayIcon(), icon);
        // The started message appears only when the tray came late, and only once across both
        // starts.
        EXPECT_EQ(log.count(started), trayAtStart ? 0u : 1u) << log.text();
    }
}

} // namespace
