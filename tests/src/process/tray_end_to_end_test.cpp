// The display process's tray icon on the desktops that users have: without
// a system tray (stock GNOME, weston), with an XEmbed tray that starts after
// the process, and through a StatusNotifierItem host on the session bus (KDE
// Plasma, Ubuntu's GNOME), before or after the process starts.

#include "end_to_end_fixture.h"
#include "support/eventually.h"
#include "support/occurrences.h"
#include "support/session_bus.h"
#include "support/silent_socket.h"
#include "support/status_notifier_desktop.h"
#include "support/ui_shot_file.h"
#include "support/x_windows.h"
#include "tray_menu_clicks.h"

#include <QIcon>
#include <QPainter>

namespace {

const std::string trayStarted = "[INF] A system tray has started: the tray icon is in it.";

std::string noTray(pid_t process)
{
    return "[WRN] No system tray on this desktop: the tray icon, with the preview, About and \"Close SLM Window\", "
           "shows once a tray starts. Until then the SLM window closes with the client's quit or with \"kill " +
           std::to_string(process) + "\".";
}

// The labels of a menu's entries, "-" for a separator, a sub-menu's in braces.
std::vector<std::string> labels(const dbus_menu_entry& menu)
{
    std::vector<std::string> found;
    for (const dbus_menu_entry& entry : menu.children) {
        std::string label = entry.type == QStringLiteral("separator") ? "-" : entry.label.toStdString();
        if (!entry.children.empty()) {
            std::string inner;
            for (const std::string& part : labels(entry))
                inner += (inner.empty() ? "" : ", ") + part;
            label += " {" + inner + "}";
        }
        found.push_back(label);
    }
    return found;
}

const dbus_menu_entry* entryLabelled(const dbus_menu_entry& menu, const QString& label)
{
    for (const dbus_menu_entry& entry : menu.children)
        if (entry.label == label)
            return &entry;
    return nullptr;
}

// The enabled icon as the tray shows it: drawn over the tray's black, 0xRRGGBB row by row.
std::vector<uint32_t> enabledIconInTray()
{
    QImage drawn(system_tray::icon_size, system_tray::icon_size, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    QPainter painter(&drawn);
    QIcon(QStringLiteral(":/trayicon.ico")).paint(&painter, drawn.rect());
    painter.end();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            pixels.push_back(drawn.pixel(x, y) & 0xFFFFFF);
    return pixels;
}

class TrayEndToEnd : public EndToEnd {};

// Without a tray the log says so at once, with how the SLM window is closed;
// a tray started later takes the icon, and its "Close SLM Window" ends the
// process with 0. With no session bus, and with one that has no
// StatusNotifierItem watcher, as stock GNOME's.
TEST_F(TrayEndToEnd, WithoutATrayTheLogSaysHowToCloseAndATrayStartedLaterTakesTheIcon)
{
    for (const bool withBus : {false, true}) {
        SCOPED_TRACE(withBus ? "a session bus without a watcher" : "no session bus");
        std::unique_ptr<session_bus> bus;
        if (withBus) {
            bus = std::make_unique<session_bus>();
            ASSERT_FALSE(bus->address().empty()) << "the session bus did not start";
            environment = {"DBUS_SESSION_BUS_ADDRESS=" + bus->address()};
        } else {
            unset = {"DBUS_SESSION_BUS_ADDRESS"};
        }
        pixolune_process& run = startOnSlm();
        auto sdk = configuredClient();
        ASSERT_TRUE(sdk);
        EXPECT_EQ(occurrences(run.log(), noTray(run.pid())), 1u) << run.log();

        const system_tray tray(trayX, trayY);
        ASSERT_TRUE(tray.ready());
        EXPECT_TRUE(eventually([&] { return tray.docked(); }, patience)) << "no tray icon";
        EXPECT_TRUE(run.logged(trayStarted, patience)) << run.log();
        ASSERT_NO_FATAL_FAILURE(closeFromTray(tray, QStringLiteral("tray-menu-of-a-tray-started-later")));
        EXPECT_EQ(exitCode(), 0);
        EXPECT_TRUE(sdk->sees_end());
        environment.clear();
        unset.clear();
    }
}

// A tray that takes the icon only a while after it asked to be docked (a
// loaded machine, a desktop's panel busy at log-in), there before the process
// or started after it: the icon's window is never shown on the screen on its
// own, only in the tray, where it is drawn and its menu ends the process.
TEST_F(TrayEndToEnd, ASlowTrayShowsTheIconOnlyInItself)
{
    for (const bool trayFirst : {true, false}) {
        SCOPED_TRACE(trayFirst ? "the tray before the process" : "the tray after the process");
        top_level_maps maps;
        ASSERT_TRUE(maps.ready());
        const auto slowTray = [] { return std::make_unique<system_tray>(trayX, trayY, 300ms); };
        std::unique_ptr<system_tray> tray = trayFirst ? slowTray() : nullptr;
        startOnSlm();
        auto sdk = configuredClient();
        ASSERT_TRUE(sdk);
        if (!trayFirst)
            tray = slowTray();
        ASSERT_TRUE(tray->ready());
        ASSERT_TRUE(eventually([&] { return tray->docked(); }, patience)) << "no tray icon";
        window_pixels icon(tray->icon());
        EXPECT_TRUE(eventually([&] { return icon.read() == enabledIconInTray(); }, patience, 20ms))
            << "the icon is not drawn in the tray";
        EXPECT_FALSE(maps.seen(tray->icon())) << "the icon's window was shown outside the tray";
        ASSERT_NO_FATAL_FAILURE(closeFromTray(*tray, QStringLiteral("tray-menu-of-a-slow-tray")));
        EXPECT_EQ(exitCode(), 0);
    }
}

// Through a StatusNotifierItem host the process's item shows its icon and
// tool tip, and its menu opens: "Preview Window" shows the preview and
// "Close SLM Window" ends the process with 0; a click on the icon pops the
// tray's menu up at the pointer. So whether the host was there before the
// process or starts after it (the log then first says that there is no
// tray).
TEST_F(TrayEndToEnd, AStatusNotifierHostShowsTheItemAndItsMenuWorks)
{
    for (const bool hostFirst : {true, false}) {
        SCOPED_TRACE(hostFirst ? "the host before the process" : "the host after the process");
        const session_bus bus;
        ASSERT_FALSE(bus.address().empty()) << "the session bus did not start";
        status_notifier_desktop desktop(bus.address());
        ASSERT_TRUE(desktop.ready());
        if (hostFirst)
            desktop.start_host();
        environment = {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()};
        pixolune_process& run = startOnSlm();
        auto sdk = configuredClient();
        ASSERT_TRUE(sdk);
        if (!hostFirst) {
            EXPECT_EQ(occurrences(run.log(), noTray(run.pid())), 1u) << run.log();
            EXPECT_TRUE(desktop.items().isEmpty());
            desktop.start_host();
        }
        ASSERT_TRUE(eventually([&] { return !desktop.items().isEmpty(); }, patience)) << "no item registered";
        const QString item = desktop.items().front();

        const QVariantMap properties = desktop.properties(item);
        EXPECT_EQ(properties.value(QStringLiteral("Status")).toString().toStdString(), "Active");
        EXPECT_EQ(tool_tip_title(properties).toStdString(),
                  "Pixolune 3.1 r5664\nAPI: CPP C++\nDevice: QUORVEL TARVO-2.1 SLM\nS/N: 9352-1 8241-0123\n"
                  "1920x1080@60.00Hz");
        const QImage icon = largest_icon_pixmap(properties);
        ASSERT_FALSE(icon.isNull()) << "no icon";
        icon.save(uiShotFile(QStringLiteral("tray-status-notifier-icon")));
        // The enabled icon: serving on a device.
        EXPECT_EQ(icon, QIcon(QStringLiteral(":/trayicon.ico")).pixmap(icon.size()).toImage().convertToFormat(
                            QImage::Format_ARGB32));

        const std::optional<dbus_menu_entry> menu = desktop.open_menu(item);
        ASSERT_TRUE(menu) << "the menu cannot be read";
        EXPECT_EQ(labels(*menu), (std::vector<std::string>{"Preview Window",
                                                           "Help {About, Manual, Documentation, System Info}",
                                                           "Check for Updates", "-", "Close SLM Window"}));
        const dbus_menu_entry* preview = entryLabelled(*menu, QStringLiteral("Preview Window"));
        const dbus_menu_entry* close = entryLabelled(*menu, QStringLiteral("Close SLM Window"));
        ASSERT_TRUE(preview && close);
        EXPECT_TRUE(preview->enabled && close->enabled);

        // A click on the icon pops the menu up where the user clicked: Qt's
        // icon does not know where the host shows it.
        constexpr int clickX = 700, clickY = 500;
        ASSERT_TRUE(x_windows::click(clickX, clickY, 1));
        ASSERT_TRUE(desktop.activate(item, clickX, clickY));
        const std::optional<x_windows::place> popup = drawnMenu(QStringLiteral("tray-status-notifier-menu"));
        ASSERT_TRUE(popup);
        EXPECT_EQ(std::make_pair(popup->x, popup->y), std::make_pair(clickX, clickY));
        // Closed again by a click beside it.
        ASSERT_TRUE(x_windows::click(clickX - 100, clickY, 1));
        EXPECT_TRUE(eventually([] { return !x_windows::find_popup_menu(); }, patience, 20ms));

        ASSERT_TRUE(desktop.click(item, preview->id));
        EXPECT_TRUE(eventually([] { return x_windows::find("SLM Preview").has_value(); }, patience, 20ms))
            << "no preview";
        ASSERT_TRUE(desktop.click(item, close->id));
        EXPECT_EQ(exitCode(), 0);
        EXPECT_TRUE(sdk->sees_end());
        EXPECT_EQ(occurrences(run.log(), trayStarted), hostFirst ? 0u : 1u) << run.log();
        environment.clear();
    }
}

// A session bus that never answers (a socket that takes no connection, as a
// hung bus daemon's): the process waits for it no longer than for the other
// desktop services at start-up, says so, serves, and ends as asked.
TEST_F(TrayEndToEnd, ASessionBusThatNeverAnswersHoldsNothingUp)
{
    const fs::path socket = fs::temp_directory_path() / ("silent_bus_" + std::to_string(::getpid()));
    const silent_socket bus(socket);
    ASSERT_TRUE(bus.bound());
    const std::string address = "unix:path=" + socket.string();
    environment = {"DBUS_SESSION_BUS_ADDRESS=" + address};
    pixolune_process& run = startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    EXPECT_TRUE(run.logged("[WRN] The D-Bus session bus at \"" + address +
                               "\" does not answer within 1000 ms: the process runs without one "
                               "(DBUS_SESSION_BUS_ADDRESS=disabled:); the tray icon shows only in an XEmbed tray.",
                           patience))
        << run.log();
    EXPECT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
    fs::remove(socket);
}

} // namespace
