#pragma once
// The tray as its user meets it: the entries of the icon's menu and the
// windows that they open, found as the user finds them.

#include "tray/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <gtest/gtest.h>

#include <vector>

// The entry at `path` of the icon's menu, sub-menus parted by '/'
// ("Help/System Info"); null when there is none, or no icon.
inline QAction* menuEntry(const TrayIcon& tray, const QString& path)
{
    if (!tray.systemTrayIcon())
        return nullptr;
    QMenu* menu = tray.systemTrayIcon()->contextMenu();
    QAction* entry = nullptr;
    for (const QString& text : path.split(QLatin1Char('/'))) {
        if (!menu)
            return nullptr;
        entry = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                entry = action;
                break;
            }
        }
        if (!entry)
            return nullptr;
        menu = entry->menu();
    }
    return entry;
}

// The top-level windows of type Window that exist, shown or hidden.
template <typename Window>
std::vector<Window*> windowsOf()
{
    std::vector<Window*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* typed = dynamic_cast<Window*>(window))
            found.push_back(typed);
    }
    return found;
}

// The one top-level window of type Window; null when there is none, and a
// failure when there are several.
template <typename Window>
Window* windowOf()
{
    const std::vector<Window*> found = windowsOf<Window>();
    EXPECT_LE(found.size(), 1u) << "several windows of one kind";
    return found.empty() ? nullptr : found.front();
}
