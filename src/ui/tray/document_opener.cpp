/*
 * Finds a document by wildcard in a folder under the application's folder and hands it to the
 * desktop to open. documentBaseFolder only picks the relative prefix used for that lookup.
 */
#include "document_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

bool openDocumentFile(const QString& pattern, const QString& folder, const QString& applicationFolder)
{
    QString searched = QDir(applicationFolder).absolutePath();
    // A plain slash join: folder "../../doc" gives "<app>/../../doc", and QDir resolves the dots
    // when it checks and lists the folder.
    if (!folder.isEmpty())
        searched += QLatin1Char('/') + folder;
    const QDir directory(searched);
    if (!directory.exists())
        return false;
    const QFileInfoList matches =
        directory.entryInfoList(QStringList{pattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (matches.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(matches.first().absoluteFilePath()));
}

QString documentBaseFolder(int apiId)
{
    return apiId == 1 ? QStringLiteral("../../../") : QStringLiteral("../../");
}
