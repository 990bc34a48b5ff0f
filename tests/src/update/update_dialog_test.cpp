/*
 * Drives the update dialog through the tray menu against a local HTTPS test server. Each test
 * builds a tray icon on a simulated display, opens the dialog with the "Check for Updates" entry
 * and points the dialog's updater at the server. It then checks the labels, the page filled from
 * the server's reply, screenshots of the drawn dialog, and what happens on closing. The fixture's
 * reply is the default, and a test may replace its body or make it silent before starting the
 * check.
 */
#include "https_test_server.h"
#include "link_recorder.h"

#include "update/quorvel_update.h"
#include "src/ui/system_info/system_info_machine.h"
#include "src/ui/tray/fake_system_tray_watch.h"
#include "src/ui/tray/tray_user.h"
#include "support/qt_test_application.h"
#include "support/recording_renderer.h"
#include "support/ui_shot.h"
#include "support/x_windows.h"
#include "ui/tray/tray_icon.h"
#include "update/update_dialog.h"
#include "update/update_dialog_form.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixture is also a SystemInfoMachine, so the tests use its display detection and device facts
// directly when building the tray.
class UpdateTray : public ::testing::Test, public SystemInfoMachine {
protected:
    void SetUp() override
    {
        certificates = makeTestCertificates(scratch, "update");
        ASSERT_FALSE(certificates.server.isNull());
        server = std::make_unique<HttpsTestServer>(certificates);
        // Port 0 lets the system pick a free port, which the tests read back with serverPort()
        // when they aim the updater at the server.
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        // The reply's script sets latest_version to 3.2, and the html holds the placeholders
        // %device_type% and %latest_version% that the first test expects filled in, so "Download
        // %latest_version%" becomes "Download 3.2".
        server->answer.body =
            R"({"code":"success","script":"latest_version='3.2' latest_revision=6000 message='new'",)"
            R"("html":"<p>Server page for %device_type%</p><p align=\"center\">)"
            R"(<a href=\"https://downloads.example/pixolune-%latest_version%.deb\">Download %latest_version%</a></p>$error$"})";
        detectSimulatedDisplays();
        TrayIcon::Seams seams;
        seams.trayWatch = std::make_unique<FakeSystemTrayWatch>(true);
        tray = std::make_unique<TrayIcon>(QStringLiteral("Pixolune 3.1 r5664"), std::move(seams));
        tray->setDevice(detection, deviceInfo(1));
        tray->setClientFacts(1, 1, "C", "C API");
        // Events queued by setDevice and setClientFacts are handled before the renderer is
        // attached.
        QCoreApplication::processEvents();
        tray->setRenderer(&renderer);
    }

    TestCertificates certificates;
    std::unique_ptr<HttpsTestServer> server;
    RecordingRenderer renderer;
    std::unique_ptr<TrayIcon> tray;
};

TEST_F(UpdateTray, CheckForUpdatesOpensChecksOnEnterAndClosesOnTheSecondTrigger)
{
    QAction* updates = menuEntry(*tray, QStringLiteral("Check for Updates"));
    updates->trigger();
    auto* dialog = windowOf<UpdateDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_TRUE(updates->isChecked());
    EXPECT_EQ(dialog->windowTitle(), "Software Update");
    EXPECT_EQ(dialog->size(), QSize(340, 240));
    const UpdateDialogForm& ui = *dialog->ui;
    EXPECT_EQ(ui.label->text(), "Check online for a new software version.");
    EXPECT_TRUE(ui.htmlLabel->text().contains("The current version is v3.1."));
    EXPECT_TRUE(ui.htmlLabel->text().contains("<a href=\"#showdata\">What information is transmitted?</a>"));
    EXPECT_TRUE(ui.checkButton->isDefault());
    EXPECT_FALSE(ui.cancelButton->autoDefault());
    // The screenshot is taken once the dialog stops changing. It is empty when the dialog never
    // settles, and the test stops there.
    const std::optional<QImage> settledShot = saveSettledUiShot(dialog, QStringLiteral("update-dialog"));
    ASSERT_TRUE(settledShot) << "the dialog never settled";
    const QImage& shot = *settledShot;
    // The page's red line is empty: no red pixel anywhere yet.
    bool red = false;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // A pixel counts as red when its red channel is above 180 and both other channels are
            // below 80. Once one is found, the flag stays true for the rest of the scan.
            red = red || (pixel.red() > 180 && pixel.green() < 80 && pixel.blue() < 80);
        }
    }
    EXPECT_FALSE(red);
    // A darkest grey under 100 inside the page area shows that dark text was drawn there.
    EXPECT_LT(darkestGrey(shot, ui.htmlScrollArea->geometry()), 100) << "the page's text is drawn";

    dialog->updater->server = {QStringLiteral("127.0.0.1"), server->serverPort(), {certificates.authority}, 15000};
    // Return presses the check button because it is the default button, as asserted above. The
    // button then stays disabled until the reply is shown.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_FALSE(ui.checkButton->isEnabled());
    ASSERT_TRUE(processEventsUntil([&] { return ui.htmlLabel->text().contains("Server page"); }))
        << ui.htmlLabel->text().toStdString();
    // tarvo2.1 is the fixture's device type, filled into %device_type%.
    EXPECT_TRUE(ui.htmlLabel->text().contains(">Server page for tarvo2.1<")) << ui.htmlLabel->text().toStdString();
    EXPECT_TRUE(ui.htmlLabel->text().contains(
        "<a href=\"https://downloads.example/pixolune-3.2.deb\">Download 3.2</a>"));
    EXPECT_TRUE(ui.checkButton->isEnabled());
    const std::optional<QImage> settledPage = saveSettledUiShot(dialog, QStringLiteral("update-dialog-server-page"));
    ASSERT_TRUE(settledPage) << "the dialog never settled";
    const QImage& page = *settledPage;

    // A click on the link's text opens its address.
    const QColor linkColour = ui.htmlLabel->palette().color(QPalette::Link);
    // The page's area; the page lies at its top left, not scrolled.
    const QRect area = ui.htmlScrollArea->geometry();
    QPoint onLink(-1, -1);
    // Scans the page area row by row and stops at the first pixel close to the link colour, since
    // both loop conditions end once onLink is set.
    for (int y = area.top(); y <= area.bottom() && onLink.x() < 0; ++y) {
        for (int x = area.left(); x <= area.right() && onLink.x() < 0; ++x) {
            const QColor pixel = page.pixelColor(x, y);
            // Closeness is the sum of the absolute channel differences, which must be below 60.
            // For example, a pixel off by 20 in each channel sums to exactly 60 and is not taken.
            if (std::abs(pixel.red() - linkColour.red()) + std::abs(pixel.green() - linkColour.green()) +
                    std::abs(pixel.blue() - linkColour.blue()) < 60)
                onLink = QPoint(x, y) - area.topLeft();
        }
    }
    ASSERT_GE(onLink.x(), 0) << "the link is drawn in the link colour";
    // Collects in opened the https links that are opened while it lives.
    LinkRecorder links{"https"};
    // onLink is relative to the scroll area's top left, where the unscrolled label lies, so it can
    // serve as a point in the label.
    QTest::mouseClick(ui.htmlLabel, Qt::LeftButton, {}, onLink);
    ASSERT_TRUE(processEventsUntil([&] { return !links.opened.isEmpty(); }));
    EXPECT_EQ(links.opened, QStringList{"https://downloads.example/pixolune-3.2.deb"});
    ASSERT_EQ(server->targets.size(), 1);
    // The single request carries the device type and serial and the client facts from SetUp, with
    // the space in "C API" encoded as %20.
    EXPECT_TRUE(server->targets[0].endsWith("&device_type=tarvo2.1&device_serial=123&sdk_api=C&sdk_apiname=C%20API"))
        << server->targets[0].toStdString();

    // A QPointer turns null when the dialog is deleted, which shows whether
    // checkUpdateDialogClosed deleted it.
    const QPointer<UpdateDialog> opened = dialog;
    // A second trigger of the checked entry hides the dialog and unchecks the entry, but the
    // dialog still exists until checkUpdateDialogClosed runs.
    updates->trigger();
    EXPECT_FALSE(opened->isVisible());
    EXPECT_FALSE(updates->isChecked());
    tray->checkUpdateDialogClosed();
    EXPECT_TRUE(opened.isNull());
}

// A page far longer than the screen is high scrolls inside a dialog that
// lies wholly on the screen with both its buttons, and a real click on
// "Close" closes it.
TEST_F(UpdateTray, ALongPageScrollsInsideADialogThatLiesOnTheScreen)
{
    // Sixty-four paragraphs make a page taller than the 720-pixel screen asserted below.
    QString paragraphs;
    for (int i = 1; i <= 64; ++i)
        paragraphs += QStringLiteral("<p>Paragraph %1: what changed and why.</p>").arg(i);
    server->answer.body =
        QJsonDocument(QJsonObject{{QStringLiteral("code"), QStringLiteral("success")},
                                  {QStringLiteral("script"), QStringLiteral("latest_revision=1 message='m'")},
                                  {QStringLiteral("html"), paragraphs + QStringLiteral("$error$")}})
            .toJson(QJsonDocument::Compact);
    QAction* updates = menuEntry(*tray, QStringLiteral("Check for Updates"));
    updates->trigger();
    auto* dialog = windowOf<UpdateDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const QRect screen = dialog->screen()->availableGeometry();
    // The placement checks below rely on this screen size.
    ASSERT_EQ(screen.size(), QSize(1280, 720)) << "an X screen of 1280 x 720 (PIXOLUNE_XVFB_SCREEN)";
    const UpdateDialogForm& ui = *dialog->ui;
    dialog->updater->server = {QStringLiteral("127.0.0.1"), server->serverPort(), {certificates.authority}, 15000};
    ui.checkButton->click();
    ASSERT_TRUE(processEventsUntil([&] { return ui.htmlLabel->text().contains("Paragraph 64:"); }));
    // A short wait lets the dialog finish growing with the page before its geometry is read.
    QTest::qWait(100);

    // Returns an empty string when the area lies within the screen and a message otherwise, so a
    // failing EXPECT_EQ shows the reason.
    const auto on = [&screen](const QRect& area) {
        return screen.contains(area) ? std::string() : "outside the screen";
    };
    EXPECT_EQ(on(dialog->frameGeometry()), "");
    EXPECT_GT(dialog->height(), 240) << "the dialog grows with the page";
    for (QPushButton* button : {ui.checkButton, ui.cancelButton}) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(on(QRect(button->mapToGlobal(QPoint()), button->size())), "") << button->text().toStdString();
    }
    EXPECT_GT(ui.htmlScrollArea->verticalScrollBar()->maximum(), 0) << "the page scrolls inside the dialog";
    saveUiShot(dialog, QStringLiteral("update-dialog-long-page"));

    // The centre of the Close button in global coordinates, used for a click sent through the X
    // server rather than through Qt.
    const QPoint close = ui.cancelButton->mapToGlobal(ui.cancelButton->rect().center());
    ASSERT_TRUE(x_windows::click(close.x(), close.y(), 1));
    EXPECT_TRUE(processEventsUntil([&] { return !dialog->isVisible(); }));
    EXPECT_FALSE(updates->isChecked());
}

// Starts a check, closes the dialog while the request is pending, and expects no updateResult to
// arrive afterwards.
TEST_F(UpdateTray, ClosingWithARequestPendingShowsNothingMore)
{
    QAction* updates = menuEntry(*tray, QStringLiteral("Check for Updates"));
    updates->trigger();
    auto* dialog = windowOf<UpdateDialog>();
    ASSERT_NE(dialog, nullptr);
    server->answer.silent = true;
    dialog->updater->server = {QStringLiteral("127.0.0.1"), server->serverPort(), {certificates.authority}, 15000};
    int results = 0;
    QObject::connect(dialog->updater, &QuorvelUpdate::updateResult, [&results] { ++results; });
    dialog->ui->checkButton->click();
    // Waiting until the server has received the request makes sure it is still pending when Close
    // is clicked.
    ASSERT_TRUE(processEventsUntil([&] { return server->targets.size() == 1; }));
    dialog->ui->cancelButton->click();
    tray->checkUpdateDialogClosed();
    EXPECT_TRUE(windowsOf<UpdateDialog>().empty());
    // The 50 ms wait gives a late result time to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(results, 0);
}

} // namespace
