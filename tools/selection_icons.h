#pragma once
// The SVG icons of the device selection, written as text from geometry.

#include <QString>

// The SVG document of the icon `name` (24 x 24 user units); empty for a name
// that is not one of the two sets' icons.
QString selectionIconSvg(const QString& name);
