#pragma once
// The raster pictures of the device selection, drawn with QPainter from
// geometry alone: the close mark, the connector pictures, the device
// pictures and the help pages' pictures.

#include <QImage>
#include <QString>

// The picture `name` of the dialog set at its fixed size; a null image for
// an unknown name.
QImage selectionPicture(const QString& name);

// A help page's picture of `size`, showing a screen and a cable in the
// page's accent colour.
QImage helpPicture(QSize size, QColor accent);
