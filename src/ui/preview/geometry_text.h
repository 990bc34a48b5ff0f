#pragma once
// A window's size and place as the log writes them: "480x300", "200,150".

#include <QPoint>
#include <QSize>

#include <string>

inline std::string sizeText(const QSize& size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

inline std::string placeText(const QPoint& place)
{
    return std::to_string(place.x()) + "," + std::to_string(place.y());
}
