/*
 * Paints the device selection's raster pictures: a close mark, three connector faces, device
 * pictures and help pictures. Most helpers draw on a fresh transparent premultiplied image.
 * selectionPicture checks the fixed names first, then looks the name up in a static table of
 * DeviceLook entries that devicePicture renders at 512 x 512; an unknown name gives a null QImage.
 * helpPicture instead paints on an opaque RGB32 image with a dark background.
 */
#include "selection_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <map>

namespace {

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPen outline(qreal width = 1.2)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage closeMark()
{
    QImage image = transparentImage(18, 18);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(outline(2));
    p.drawLine(QPointF(4, 4), QPointF(14, 14));
    p.drawLine(QPointF(14, 4), QPointF(4, 14));
    return image;
}

// A plug's face: its outline as a polygon, with `pins` dots along it.
QImage connector(int width, int height, const QPolygonF& face, int pins)
{
    QImage image = transparentImage(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(outline());
    p.drawPolygon(face);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Pins are spread across the width less 4-pixel margins. For conn_dp, (36 - 8) / 5 = 5.6, so
    // the dots sit at x 6.8, 12.4, ... 29.2 on y 5.5.
    const qreal step = (width - 8.0) / pins;
    for (int i = 0; i < pins; ++i)
        p.drawEllipse(QPointF(4 + step * (i + 0.5), height / 2.0), 0.9, 0.9);
    return image;
}

struct DeviceLook {
    QColor body;
    QSizeF panel; // share of the body that the display panel covers
    int stripes;  // the pattern on the panel: a grating of that many periods, 0 for rings
};

// An SLM device seen from the front: a body with a display panel showing a
// phase pattern, and its cable.
QImage devicePicture(const DeviceLook& look)
{
    QImage image = transparentImage(512, 512);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(56, 120, 400, 272);
    p.setPen(Qt::NoPen);
    p.setBrush(look.body);
    p.drawRoundedRect(body, 24, 24);
    p.setBrush(look.body.darker(140));
    p.drawRect(QRectF(236, 392, 40, 60));
    p.drawRoundedRect(QRectF(196, 440, 120, 24), 8, 8);
    // Example: shares of 0.42 x 0.46 of the 400 x 272 body give a 168 x 125.12 panel, centred on
    // the body centre (256, 256).
    const QSizeF panelSize(body.width() * look.panel.width(), body.height() * look.panel.height());
    const QRectF panel(body.center() - QPointF(panelSize.width() / 2, panelSize.height() / 2), panelSize);
    QLinearGradient grating(panel.topLeft(), panel.topRight());
    // The final stop sets one period to panel.width() / stripes, and RepeatSpread repeats that
    // dark-to-light ramp across the panel: 6 stripes on 168 pixels give 28-pixel periods. With 0
    // stripes, rings of radius height / 6 repeat outward from the panel centre.
    if (look.stripes > 0) {
        grating.setSpread(QGradient::RepeatSpread);
        grating.setFinalStop(panel.left() + panel.width() / look.stripes, panel.top());
        grating.setColorAt(0, QColor(20, 20, 24));
        grating.setColorAt(1, QColor(220, 220, 230));
        p.setBrush(grating);
    } else {
        QRadialGradient rings(panel.center(), panel.height() / 6);
        rings.setSpread(QGradient::RepeatSpread);
        rings.setColorAt(0, QColor(220, 220, 230));
        rings.setColorAt(1, QColor(20, 20, 24));
        p.setBrush(rings);
    }
    p.drawRect(panel);
    return image;
}

QImage unknownDevice()
{
    QImage image = transparentImage(256, 256);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(111, 111, 111));
    p.drawRoundedRect(QRectF(28, 60, 200, 136), 12, 12);
    QPainterPath mark;
    // The arc lies on a circle centred at (128, 106) with radius 24. It starts at 160 degrees and
    // turns 250 degrees clockwise to the bottom point (128, 130); the line then continues down to
    // 150, above the dot at 174.
    mark.arcMoveTo(QRectF(104, 82, 48, 48), 160);
    mark.arcTo(QRectF(104, 82, 48, 48), 160, -250);
    mark.lineTo(128, 150);
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(128, 174), 7, 7);
    return image;
}

} // namespace

QImage selectionPicture(const QString& name)
{
    static const std::map<QString, DeviceLook> devices = {
        {"select_device_tarvo", {QColor(60, 64, 72), {0.42, 0.46}, 6}},
        {"select_device_mirk", {QColor(30, 70, 120), {0.38, 0.4}, 0}},
        {"select_device_mirk3", {QColor(30, 90, 150), {0.46, 0.46}, 0}},
        {"select_device_mt-s_1080", {QColor(90, 90, 96), {0.6, 0.5}, 8}},
        {"select_device_mt-s_720", {QColor(110, 110, 116), {0.54, 0.44}, 5}},
        {"select_device_rt5580", {QColor(40, 110, 90), {0.5, 0.5}, 10}},
        {"select_device_solv", {QColor(150, 70, 40), {0.44, 0.52}, 0}},
        {"select_device_solv2", {QColor(170, 90, 50), {0.5, 0.56}, 4}},
        {"select_device_zq07310", {QColor(80, 50, 120), {0.36, 0.5}, 12}},
        {"select_device_vexa", {QColor(140, 140, 150), {0.66, 0.56}, 0}},
    };
    // Fixed names are checked before the device table; none of them is a key in it.
    if (name == "close")
        return closeMark();
    if (name == "conn_dp")
        return connector(36, 11, QPolygonF({{0.5, 0.5}, {35.5, 0.5}, {35.5, 7}, {32, 10.5}, {0.5, 10.5}}), 5);
    if (name == "conn_dvi")
        return connector(38, 10, QPolygonF({{0.5, 0.5}, {37.5, 0.5}, {35.5, 9.5}, {2.5, 9.5}}), 6);
    if (name == "conn_hdmi")
        return connector(32, 11, QPolygonF({{0.5, 0.5}, {31.5, 0.5}, {31.5, 5}, {27, 10.5}, {5, 10.5}, {0.5, 5}}), 5);
    if (name == "select_device_unknown")
        return unknownDevice();
    const auto device = devices.find(name);
    return device == devices.end() ? QImage() : devicePicture(device->second);
}

QImage helpPicture(QSize size, QColor accent)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(42, 42, 42));
    QPainter p(&image);
    // For 320 x 180 the screen spans x 32 to 176 and y 27 to 126. The cable leaves its right edge
    // at mid-height and curves to (288, 153).
    const QRectF screen(size.width() * 0.1, size.height() * 0.15, size.width() * 0.45, size.height() * 0.55);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(screen);
    p.setPen(QPen(accent, 5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath cable(QPointF(screen.right(), screen.center().y()));
    cable.cubicTo(QPointF(size.width() * 0.75, screen.center().y()), QPointF(size.width() * 0.7, size.height() * 0.85),
                  QPointF(size.width() * 0.9, size.height() * 0.85));
    p.drawPath(cable);
    return image;
}
