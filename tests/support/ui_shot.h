#pragma once
// Screenshots of windows as the X server shows them, saved for people under
// the build's ui-shots folder.

#include "support/settled.h"
#include "support/ui_shot_file.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

// Saves a picture as <ui-shots>/<name>.png.
inline void saveUiShot(const QImage& image, const QString& name)
{
    image.save(uiShotFile(name), "PNG");
}

// Reads the window's pixels back from the X server, saves them as
// <ui-shots>/<name>.png and returns them.
inline QImage saveUiShot(QWidget* window, const QString& name)
{
    const QImage image = window->screen()->grabWindow(window->winId()).toImage();
    saveUiShot(image, name);
    return image;
}

// The same once the window has settled, its events processed between the
// readings (support/settled.h); nothing is saved when it never settled.
inline std::optional<QImage> saveSettledUiShot(QWidget* window, const QString& name)
{
    const std::optional<QImage> image = settled([window] {
        QCoreApplication::processEvents();
        return window->screen()->grabWindow(window->winId()).toImage();
    });
    if (image)
        saveUiShot(*image, name);
    return image;
}

// The darkest grey inside an area of a picture (255 for an area outside it).
inline int darkestGrey(const QImage& image, const QRect& area)
{
    int darkest = 255;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}
