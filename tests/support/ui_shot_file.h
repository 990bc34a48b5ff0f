#pragma once
// Where tests save pictures of windows for people to look at: the build's
// ui-shots folder (the pixolune_ui_shots target defines PIXOLUNE_UI_SHOTS_DIR).

#include "support/program_folder.h"

#include <QDir>
#include <QString>

// <ui-shots>/<name>.png, the folder made if missing.
inline QString uiShotFile(const QString& name)
{
    const QDir folder(QString::fromStdString(fromProgramFolder(PIXOLUNE_UI_SHOTS_DIR).string()));
    folder.mkpath(QStringLiteral("."));
    return folder.filePath(name + QStringLiteral(".png"));
}
