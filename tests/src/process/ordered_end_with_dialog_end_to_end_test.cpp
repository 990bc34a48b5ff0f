// Every ordered end while a modal dialog of the preview holds the main
// thread in a loop of its own: SIGTERM, the client's quit (message 30 with
// action 0) and the tray's "Close SLM Window", clicked in the menu that a
// StatusNotifierItem host shows (a tray whose icon window Qt's modality
// blocks gives the user no menu while the dialog is open). The real process
// under a window manager (openbox), the preview shown by the client's
// message 40, the dialog opened with XTest's keys and clicks as a user opens
// it. The process ends through its ordered shut-down with the exit code of
// the same end without the dialog; the dialog is cancelled as its Cancel
// would, so a file it was asked to replace is left as it was. The file
// dialogs are Qt's own (a KDE desktop without KDE's Qt theme) and GTK's,
// which Qt's GTK theme opens on GNOME's desktop.

#include "end_to_end_fixture.h"
#include "focused_window.h"

#include "support/eventually.h"
#include "support/file_text.h"
#include "support/occurrences.h"
#include "support/screen_picture.h"
#include "support/session_bus.h"
#include "support/status_notifier_desktop.h"
#include "support/ui_shot_file.h"
#include "support/window_manager.h"
#include "support/x_windows.h"

#include <QDate>

#include <signal.h>

#include <algorithm>
#include <utility>

namespace {

constexpr int previewX = 100, previewY = 100, previewWidth = 640, previewHeight = 400;
// The preview's tool bar across its top.
constexpr int toolBarHeight = 32;

enum class End {
    sigterm,
    clientsQuit,
    traysClose,
};

enum class Opened {
    // "Save Image Data": the keyboard focus is on the preview's first control
    // when it shows; the save button is the sixth.
    saveDialog,
    // In it Return pressed on the name it proposes, that of the day's
    // screenshot taken before: it asks in a dialog of its own whether to
    // replace that.
    replaceQuestion,
    // "Data ID": a right click on the properties button.
    dataIdDialog,
};

struct Case {
    const char* shot;
    End end;
    const char* desktop;
    Opened opened;
    const char* title;
    // The dialogs the log tells cancelled.
    size_t cancelled;
};

const Case cases[] = {
    {"sigterm-with-qt-file-dialog", End::sigterm, "KDE", Opened::saveDialog, "Save Image Data", 1},
    {"sigterm-with-gtk-file-dialog", End::sigterm, "GNOME", Opened::saveDialog, "Save Image Data", 1},
    {"sigterm-with-qt-replace-question", End::sigterm, "KDE", Opened::replaceQuestion, "Save Image Data", 2},
    {"sigterm-with-gtk-replace-question", End::sigterm, "GNOME", Opened::replaceQuestion, "Save Image Data", 2},
    {"sigterm-with-data-id-dialog", End::sigterm, "KDE", Opened::dataIdDialog, "Data ID", 1},
    {"clients-quit-with-qt-file-dialog", End::clientsQuit, "KDE", Opened::saveDialog, "Save Image Data", 1},
    {"clients-quit-with-gtk-file-dialog", End::clientsQuit, "GNOME", Opened::saveDialog, "Save Image Data", 1},
    {"clients-quit-with-qt-replace-question", End::clientsQuit, "KDE", Opened::replaceQuestion, "Save Image Data", 2},
    {"clients-quit-with-gtk-replace-question", End::clientsQuit, "GNOME", Opened::replaceQuestion, "Save Image Data",
     2},
    {"trays-close-with-qt-file-dialog", End::traysClose, "KDE", Opened::saveDialog, "Save Image Data", 1},
    {"trays-close-with-gtk-file-dialog", End::traysClose, "GNOME", Opened::saveDialog, "Save Image Data", 1},
    {"trays-close-with-qt-replace-question", End::traysClose, "KDE", Opened::replaceQuestion, "Save Image Data", 2},
    {"trays-close-with-gtk-replace-question", End::traysClose, "GNOME", Opened::replaceQuestion, "Save Image Data",
     2},
};

class OrderedEndWithDialog : public EndToEnd {
protected:
    // The day's screenshots taken before, where the file dialog proposes
    // the next (the process's working folder, this test's), by the name it
    // proposes: today's, and tomorrow's for a run across midnight.
    void SetUp() override
    {
        EndToEnd::SetUp();
        for (const QDate day : {QDate::currentDate(), QDate::currentDate().addDays(1)})
            earlierScreenshots.push_back(fs::current_path() /
                                         ("Screenshot_QUORVEL_TARVO-2.1_SLM_" +
                                          day.toString(Qt::ISODate).toStdString() + ".png"));
        for (const fs::path& file : earlierScreenshots)
            std::ofstream(file) << kept;
    }
    void TearDown() override
    {
        EndToEnd::TearDown();
        for (const fs::path& file : earlierScreenshots)
            fs::remove(file);
    }

    // A 40 with the place and the show, framed as the preview starts: with
    // the settings too the preview is shown and, frameless, at once taken
    // off the screen and shown anew, which openbox does not always follow.
    static bool showPreview(sdk_client& sdk)
    {
        message_preview_window_v1 message;
        message.parts = message_preview_window_v1::geometry_part | message_preview_window_v1::visibility_part;
        message.x = previewX;
        message.y = previewY;
        message.width = previewWidth;
        message.height = previewHeight;
        message.show = true;
        return sdk.send(message);
    }

    // The preview's tool bar once it is drawn and stays as it is.
    static std::vector<uint32_t> settledToolBar(unsigned long preview)
    {
        std::vector<uint32_t> before, now;
        eventually(
            [&] {
                before = std::exchange(now, toolBar(preview));
                return !now.empty() && now == before &&
                       std::any_of(now.begin(), now.end(), [](uint32_t rgb) { return rgb != 0; });
            },
            patience, 100ms);
        return now;
    }
    static std::vector<uint32_t> toolBar(unsigned long preview)
    {
        const window_pixels::picture shown = window_pixels(preview).read_picture();
        if (shown.width != previewWidth || shown.height < toolBarHeight)
            return {};
        return {shown.pixels.begin(), shown.pixels.begin() + std::ptrdiff_t(previewWidth * toolBarHeight)};
    }

    // The properties button shows in the tool bar once the client shows a
    // handle: the middle of what changes there, on the screen; nullopt when nothing does.
    std::optional<std::pair<int, int>> propertiesButton(sdk_client& sdk, const x_windows::shown_window& preview)
    {
        const std::vector<uint32_t> without = settledToolBar(preview.id);
        if (without.empty() || showSmallPattern(sdk) != "id 1 shown error 0")
            return std::nullopt;
        std::vector<uint32_t> with;
        if (!eventually([&] { return (with = settledToolBar(preview.id)) != without && !with.empty(); }, patience,
                        100ms))
            return std::nullopt;
        int left = previewWidth, right = -1, top = toolBarHeight, bottom = -1;
        for (size_t i = 0; i < with.size(); ++i) {
            if (with[i] != without[i]) {
                left = std::min(left, int(i) % previewWidth);
                right = std::max(right, int(i) % previewWidth);
                top = std::min(top, int(i) / previewWidth);
                bottom = std::max(bottom, int(i) / previewWidth);
            }
        }
        return std::make_pair(preview.at.x + (left + right) / 2, preview.at.y + (top + bottom) / 2);
    }

    // Opens the case's dialog; the window that has the focus then, nullopt when it did not open.
    std::optional<x_windows::shown_window> open(const Case& c, sdk_client& sdk,
                                                const x_windows::shown_window& preview)
    {
        if (c.opened == Opened::dataIdDialog) {
            const auto button = propertiesButton(sdk, preview);
            if (!button || !x_windows::click(button->first, button->second, 3))
                return std::nullopt;
            return focusedWindow(c.title);
        }
        if (!x_windows::press_keys({"Tab", "Tab", "Tab", "Tab", "Tab", "space"}))
            return std::nullopt;
        const std::optional<x_windows::shown_window> dialog = focusedWindow(c.title);
        if (!dialog || c.opened == Opened::saveDialog)
            return dialog;
        if (!x_windows::press_keys({"Return"}))
            return std::nullopt;
        // The question takes the focus; the file dialog stays under it.
        const bool asked = eventually(
            [&] { return !x_windows::focus_within(dialog->id) && x_windows::find_on_screen(c.title); }, patience,
            20ms);
        return asked ? dialog : std::nullopt;
    }

    // The case's end: false when it could not be asked for.
    static bool end(const Case& c, pixolune_process& run, sdk_client& sdk, status_notifier_desktop* tray)
    {
        switch (c.end) {
        case End::sigterm:
            run.signal(SIGTERM);
            return true;
        case End::clientsQuit:
            return sdk.quit();
        case End::traysClose: {
            const QStringList items = tray->items();
            const std::optional<dbus_menu_entry> menu = items.isEmpty() ? std::nullopt : tray->open_menu(items.front());
            if (!menu || menu->children.empty())
                return false;
            const dbus_menu_entry& close = menu->children.back();
            return close.label == QStringLiteral("Close SLM Window") && tray->click(items.front(), close.id);
        }
        }
        return false;
    }

    const std::string kept = "a screenshot the user keeps";
    std::vector<fs::path> earlierScreenshots;
};

TEST_F(OrderedEndWithDialog, EndsInOrderWhateverModalDialogHoldsTheMainThread)
{
    const window_manager manager(folder / "openbox.log", patience);
    ASSERT_TRUE(manager.ready()) << file_text(folder / "openbox.log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        environment = {std::string("XDG_CURRENT_DESKTOP=") + c.desktop};
        port = unused_loopback_port();
        // The tray's menu through a host on a session bus of the row's own.
        std::unique_ptr<session_bus> bus;
        std::unique_ptr<status_notifier_desktop> tray;
        if (c.end == End::traysClose) {
            bus = std::make_unique<session_bus>();
            ASSERT_FALSE(bus->address().empty()) << "the session bus did not start";
            tray = std::make_unique<status_notifier_desktop>(bus->address());
            ASSERT_TRUE(tray->ready());
            tray->start_host();
            environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus->address());
        }

        pixolune_process& run = startOnSlm();
        auto sdk = configuredClient();
        ASSERT_TRUE(sdk);
        if (tray) {
            ASSERT_TRUE(eventually([&] { return !tray->items().isEmpty(); }, patience)) << "no tray icon";
        }
        ASSERT_TRUE(showPreview(*sdk));
        const std::optional<x_windows::shown_window> preview = focusedWindow("SLM Preview");
        ASSERT_TRUE(preview) << "the preview never had the keyboard focus";
        const std::optional<x_windows::shown_window> dialog = open(c, *sdk, *preview);
        ASSERT_TRUE(dialog) << "the dialog did not open";
        const x_windows::place& at = dialog->at;
        EXPECT_TRUE(screenPicture(std::max(at.x, 0), std::max(at.y, 0), at.width, at.height)
                        .save(uiShotFile(QString::fromLatin1(c.shot))));

        ASSERT_TRUE(end(c, run, *sdk, tray.get())) << "the end could not be asked for";
        EXPECT_TRUE(sdk->sees_end());
        EXPECT_EQ(exitCode(), 0) << run.output();
        const std::string log = run.log();
        EXPECT_TRUE(inOrder(log, std::vector<std::string>(std::begin(orderedShutDown), std::end(orderedShutDown))))
            << log;
        // The main thread leaves the dialog's loop for the shut-down.
        EXPECT_TRUE(inOrder(log, {"The dialog \"" + std::string(c.title) + "\" is cancelled as the process ends.",
                                  "Quitting process, waiting for message loop."}))
            << log;
        EXPECT_EQ(occurrences(log, "\" is cancelled as the process ends."), c.cancelled) << log;
        for (const fs::path& file : earlierScreenshots)
            EXPECT_EQ(file_text(file), kept);
    }
}

} // namespace
