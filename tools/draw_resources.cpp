// Draws the Qt resource images into a folder (resources/ of the source tree):
//   pixolune-draw-resources FOLDER
// The output is committed; run again only when a picture changes.

#include "ico_file.h"
#include "resource_pictures.h"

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixolune-draw-resources FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath("preview_icons")) {
        std::fprintf(stderr, "Cannot create %s/preview_icons\n", argv[1]);
        return 1;
    }
    bool ok = writeTrayIcon(folder.filePath("trayicon.ico"), true);
    ok = writeTrayIcon(folder.filePath("trayicon_disabled.ico"), false) && ok;
    ok = writePng(folder.filePath("about_logo.png"), aboutLogoPicture()) && ok;
    for (const QString& name : previewIconNames())
        ok = writePng(folder.filePath("preview_icons/" + name + ".png"), previewIconPicture(name)) && ok;
    return ok ? 0 : 1;
}
