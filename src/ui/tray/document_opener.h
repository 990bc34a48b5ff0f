#pragma once
// Opens the product's manual and documentation, looked up relative to the
// application's folder, with the desktop's program for each file.

#include <QCoreApplication>
#include <QString>

// Opens the first file (in the file system's order) that matches the wildcard
// `pattern` in `folder`, a path relative to `applicationFolder` (the folder
// itself when empty). True when the desktop reported that it opened the file.
bool openDocumentFile(const QString& pattern, const QString& folder,
                      const QString& applicationFolder = QCoreApplication::applicationDirPath());

// Where the manual and the "doc/" folder lie: two levels up, or three for a
// client of the C interface (API id 1).
QString documentBaseFolder(int apiId);
