#pragma once
// The user at the process's tray icon: the menu that opens, looked at once
// it is drawn; and in a test's system tray a right click on the icon, then
// a click on "Close SLM Window", the last entry of the menu.

#include "end_to_end_fixture.h"
#include "support/eventually.h"
#include "support/ui_shot_file.h"
#include "support/x_windows.h"

#include <QImage>

#include <algorithm>

// The tray in the free strip below the desk monitor (the SLM is right of it).
inline constexpr int trayX = 1880, trayY = 1150;

// The pop-up menu that has opened, once it is drawn (a new window is black
// until then), as the user sees it: saved to the ui-shots folder as `shot`.
// Nullopt, with a failure, when none is drawn in time.
inline std::optional<x_windows::place> drawnMenu(const QString& shot)
{
    std::optional<x_windows::place> menu;
    if (!eventually([&] { return bool(menu = x_windows::find_popup_menu()); }, patience, 20ms)) {
        ADD_FAILURE() << "no menu";
        return std::nullopt;
    }
    const x_windows::place& m = *menu;
    std::vector<uint8_t> rgb(size_t(m.width) * size_t(m.height) * 3);
    if (!eventually(
            [&] {
                return captureDesktop(m.x, m.y, m.width, m.height, false, rgb.data()) &&
                       size_t(std::count_if(rgb.begin(), rgb.end(), [](uint8_t value) { return value > 100; })) >
                           rgb.size() / 4;
            },
            patience, 20ms)) {
        ADD_FAILURE() << "the menu is not drawn";
        return std::nullopt;
    }
    QImage(rgb.data(), m.width, m.height, m.width * 3, QImage::Format_RGB888).save(uiShotFile(shot));
    return menu;
}

inline void closeFromTray(const system_tray& tray, const QString& shot = QStringLiteral("tray-menu"))
{
    ASSERT_TRUE(x_windows::click(tray.centre_x(), tray.centre_y(), 3));
    const std::optional<x_windows::place> menu = drawnMenu(shot);
    ASSERT_TRUE(menu);
    // The middle of the last entry, half an entry's height above the menu's bottom edge.
    ASSERT_TRUE(x_windows::click(menu->x + menu->width / 2, menu->y + menu->height - 12, 1));
}
