// Draws the Qt resource images and the device selection's help pages into a
// folder (resources/ of the source tree), and the device selection's icons
// and pictures into another (the UI library's resources/):
//   pixolune-draw-resources FOLDER SELECTION_FOLDER
// The output is committed; run again only when a picture changes.

#include "ico_file.h"
#include "resource_pictures.h"
#include "selection_resources.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writePng(const QString& path, const QImage& image)
{
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeTrayIcon(const QString& path, bool enabled)
{
    QList<QImage> images;
    for (int size : {256, 48, 32, 16})
        images.append(trayIconPicture(size, enabled));
    return writeFile(path, icoFileData(images));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pixolune-draw-resources FOLDER SELECTION_FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QDir selectionFolder(QString::fromLocal8Bit(argv[2]));
    for (const auto& [parent, child] : {std::pair(folder, "preview_icons"), std::pair(folder, "help"),
                                        std::pair(selectionFolder, ".")}) {
        if (!parent.mkpath(child)) {
            std::fprintf(stderr, "Cannot create %s\n", qPrintable(parent.filePath(child)));
            return 1;
        }
    }
    bool ok = writeTrayIcon(folder.filePath("trayicon.ico"), true);
    ok = writeTrayIcon(folder.filePath("trayicon_disabled.ico"), false) && ok;
    ok = writePng(folder.filePath("about_logo.png"), aboutLogoPicture()) && ok;
    for (const QString& name : previewIconNames())
        ok = writePng(folder.filePath("preview_icons/" + name + ".png"), previewIconPicture(name)) && ok;
    ok = writeSelectionResources(selectionFolder, QDir(folder.filePath("help"))) && ok;
    return ok ? 0 : 1;
}
