#pragma once
// Saves a window as the user sees it to build/ui-shots/NAME.png, for people
// who look at what a test drove.

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline bool saveUiShot(QWidget* window, const QString& name)
{
    const QString folder = QStringLiteral(PIXOLUNE_UI_SHOTS_DIR);
    return QDir().mkpath(folder) && window->grab().toImage().save(folder + QLatin1Char('/') + name + ".png", "PNG");
}
