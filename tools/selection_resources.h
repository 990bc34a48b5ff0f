#pragma once
// Writes the device selection's pictures: its SVG icons, raster pictures
// and XRC documents into the UI library's resources folder, and the help
// pages with their pictures into resources/help.

#include <QDir>

bool writeSelectionResources(const QDir& bitmapFolder, const QDir& helpFolder);
