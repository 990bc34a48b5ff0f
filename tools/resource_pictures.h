#pragma once
// The pictures of the Qt resources, drawn with QPainter from geometry alone
// (no fonts), so that every run draws the same pixels.

#include <QImage>
#include <QString>
#include <QStringList>

// The tray icon at `size` pixels square, in its enabled or disabled look.
QImage trayIconPicture(int size, bool enabled);

// The maker's logo, 800 x 369.
QImage aboutLogoPicture();

// The names of the preview tool-button glyphs, and one glyph at 32 x 32.
QStringList previewIconNames();
QImage previewIconPicture(const QString& name);
