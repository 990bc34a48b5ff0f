/*
 * Draws the tray icon, the about logo and the preview tool-button glyphs with QPainter, using only
 * paths, lines and gradients on transparent premultiplied ARGB images. trayIconPicture and
 * aboutLogoPicture both build on drawZonePlate, and the logo also strokes its letters from
 * letterPath. previewIconPicture looks a name up in the static glyphs() table, sets a 2-pixel
 * round-capped ink pen and no brush, then runs the glyph's lambda on a 32 x 32 canvas. When a
 * lambda changes the pen, the change lasts for the rest of its strokes. previewIconNames lists the
 * same 19 names the table holds.
 */
#include "resource_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>
#include <functional>
#include <map>

namespace {

// The pixel data of a new QImage is uninitialised, so the transparent fill gives every pixel that
// is never painted an alpha of 0. The premultiplied format lets antialiased edges blend over any
// background.
QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Rings of a zone plate: radius_n = outer * sqrt(n / count); every other zone is drawn.
void drawZonePlate(QPainter& painter, QPointF centre, qreal outer, int count, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Walks from the outermost zone inward in steps of two, filling zones count, count-2, and so
    // on, so that every zone has equal area. With count 7 and outer 10, zone 7 spans radii 9.26 to
    // 10, zone 5 spans 7.56 to 8.45, and zone 1 is a disc of radius 3.78.
    for (int n = count; n >= 1; n -= 2) {
        const qreal r = outer * std::sqrt(qreal(n) / count);
        const qreal inner = outer * std::sqrt(qreal(n - 1) / count);
        QPainterPath ring;
        ring.addEllipse(centre, r, r);
        // Only n == 1 gives inner 0, so the centre is a solid disc for an odd count. For an even
        // count the loop stops at n = 2 and leaves the centre empty.
        if (inner > 0) {
            QPainterPath hole;
            hole.addEllipse(centre, inner, inner);
            // Subtracting the hole makes the path a true annulus, so the background shows through
            // the gaps between drawn zones.
            ring = ring.subtracted(hole);
        }
        painter.drawPath(ring);
    }
}

// Stroke letters of the maker's word mark on a box `w` wide and 1 high.
QPainterPath letterPath(QChar letter, qreal w)
{
    // The coordinates run from 0 to w across and from 0 to 1 down; the caller scales y by the
    // letter height. A letter without a case gives an empty path and draws nothing; every letter
    // of the word in aboutLogoPicture has a case.
    QPainterPath p;
    switch (letter.unicode()) {
    case 'O':
        p.addEllipse(QRectF(0, 0, w, 1));
        break;
    case 'R':
        p.moveTo(0, 1);
        p.lineTo(0, 0);
        p.lineTo(0.55 * w, 0);
        // This draws the bowl in the box x 0.3w to w, y 0 to 0.5. arcTo first draws a line from
        // (0.55w, 0) to the arc's start at the top, (0.65w, 0), then sweeps 180 degrees clockwise
        // down to y 0.5.
        p.arcTo(QRectF(0.3 * w, 0, 0.7 * w, 0.5), 90, -180);
        p.lineTo(0, 0.5);
        p.moveTo(0.45 * w, 0.5);
        p.lineTo(w, 1);
        break;
    case 'V':
        p.moveTo(0, 0);
        p.lineTo(0.5 * w, 1);
        p.lineTo(w, 0);
        break;
    case 'E':
        p.moveTo(w, 0);
        p.lineTo(0, 0);
        p.lineTo(0, 1);
        p.lineTo(w, 1);
        p.moveTo(0, 0.5);
        p.lineTo(0.8 * w, 0.5);
        break;
    case 'T':
        p.moveTo(0, 0);
        p.lineTo(w, 0);
        p.moveTo(0.5 * w, 0);
        p.lineTo(0.5 * w, 1);
        break;
    case 'A':
        p.moveTo(0, 1);
        p.lineTo(0.5 * w, 0);
        p.lineTo(w, 1);
        p.moveTo(0.22 * w, 0.6);
        p.lineTo(0.78 * w, 0.6);
        break;
    case 'N':
        p.moveTo(0, 1);
        p.lineTo(0, 0);
        p.lineTo(w, 1);
        p.lineTo(w, 0);
        break;
    case 'L':
        p.moveTo(0, 0);
        p.lineTo(0, 1);
        p.lineTo(w, 1);
        break;
    default:
        break;
    }
    return p;
}

const QColor glyphInk(64, 64, 72);
const QColor glyphAccent(40, 110, 190);

// Round caps make drawPoint paint a round dot as wide as the pen, which the glyphs use for their
// dots.
QPen glyphPen(const QColor& colour = glyphInk, qreal width = 2.0)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void arrowHead(QPainter& p, QPointF tip, qreal angleDegrees, qreal length = 5)
{
    const qreal a = qDegreesToRadians(angleDegrees);
    for (qreal side : {-0.5, 0.5}) {
        const qreal b = a + M_PI + side * 1.2;
        p.drawLine(tip, tip + QPointF(std::cos(b) * length, std::sin(b) * length));
    }
}

// `top` is the wave's centre line. One full period spans x 3 to 29 (26 pixels); a phase of pi
// mirrors the wave.
void sineWave(QPainter& p, qreal top, qreal amplitude, qreal phase)
{
    QPainterPath wave;
    for (int x = 3; x <= 29; ++x) {
        const QPointF point(x, top + amplitude * std::sin((x - 3) / 26.0 * 2 * M_PI + phase));
        if (x == 3)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    p.drawPath(wave);
}

void circularArrow(QPainter& p, QRectF box, int startAngle, int span)
{
    QPainterPath arc;
    arc.arcMoveTo(box, startAngle);
    arc.arcTo(box, startAngle, span);
    p.drawPath(arc);
    const QPointF end = arc.currentPosition();
    const qreal endAngle = startAngle + span;
    // Tangent direction of the arc's end on screen (y grows downward).
    const qreal tangent = span > 0 ? -endAngle - 90 : -endAngle + 90;
    // Example for "repaint": the start is 120 and the span 270, so the end lies at 390, that is at
    // 30 degrees, upper right. The tangent is -480, equivalent to -120, so the head points up and
    // to the left.
    arrowHead(p, end, tangent);
}

using Glyph = std::function<void(QPainter&)>;

const std::map<QString, Glyph>& glyphs()
{
    // Built once on the first call. Each lambda draws in 32 x 32 units, starting from the pen and
    // brush that previewIconPicture sets.
    static const std::map<QString, Glyph> table = {
        {"repaint",
         [](QPainter& p) {
             circularArrow(p, QRectF(6, 6, 20, 20), 120, 270);
             p.setBrush(glyphAccent);
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(16, 16), 3.5, 3.5);
         }},
        {"wavefront", [](QPainter& p) { sineWave(p, 16, 7, 0); }},
        {"timeline",
         [](QPainter& p) {
             p.drawLine(QPointF(4, 28), QPointF(28, 28));
             p.setPen(glyphPen(glyphAccent, 4));
             p.drawLine(QPointF(5, 7), QPointF(15, 7));
             p.drawLine(QPointF(11, 14), QPointF(22, 14));
             p.drawLine(QPointF(17, 21), QPointF(27, 21));
         }},
        {"zernike_radius",
         [](QPainter& p) {
             p.drawEllipse(QPointF(16, 16), 12, 12);
             p.setPen(glyphPen(glyphAccent));
             // The end point lies on the circle: dx 10.4 and dy -6 give a length of about 12.0,
             // the circle's radius.
             p.drawLine(QPointF(16, 16), QPointF(26.4, 10));
             p.drawPoint(QPointF(16, 16));
         }},
        {"color_matrix",
         [](QPainter& p) {
             // The column picks the colour. Only diagonal cells are opaque; the others have alpha
             // 90. Cells 7 wide at a pitch of 8.5 fill 4 to 28 on each axis.
             const QColor colours[3] = {QColor(210, 60, 60), QColor(60, 170, 80), QColor(60, 100, 210)};
             p.setPen(Qt::NoPen);
             for (int row = 0; row < 3; ++row) {
                 for (int column = 0; column < 3; ++column) {
                     QColor c = colours[column];
                     c.setAlpha(row == column ? 255 : 90);
                     p.setBrush(c);
                     p.drawRoundedRect(QRectF(4 + column * 8.5, 4 + row * 8.5, 7, 7), 1.5, 1.5);
                 }
             }
         }},
        {"load",
         [](QPainter& p) {
             // "save" uses the same tray outline; here the arrow points up (-90), and in "save" it
             // points down (90).
             p.drawPolyline(QPolygonF({{5, 20}, {5, 27}, {27, 27}, {27, 20}}));
             p.setPen(glyphPen(glyphAccent));
             p.drawLine(QPointF(16, 22), QPointF(16, 5));
             arrowHead(p, QPointF(16, 5), -90, 7);
         }},
        {"wavefront_compensation",
         [](QPainter& p) {
             sineWave(p, 11, 5, 0);
             p.setPen(glyphPen(glyphAccent));
             sineWave(p, 21, 5, M_PI);
         }},
        {"overlayfuncs",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
             p.setPen(glyphPen(glyphAccent));
             p.drawRoundedRect(QRectF(12, 12, 16, 16), 2, 2);
         }},
        {"1_1",
         [](QPainter& p) {
             p.drawPolyline(QPolygonF({{6, 9}, {9, 6}, {9, 26}}));
             p.drawPolyline(QPolygonF({{20, 9}, {23, 6}, {23, 26}}));
             p.setPen(glyphPen(glyphAccent, 3));
             p.drawPoint(QPointF(15, 12));
             p.drawPoint(QPointF(15, 21));
         }},
        {"edit_shaders",
         [](QPainter& p) {
             p.drawPolyline(QPolygonF({{9, 8}, {3, 16}, {9, 24}}));
             p.drawPolyline(QPolygonF({{23, 8}, {29, 16}, {23, 24}}));
             p.setPen(glyphPen(glyphAccent));
             p.drawLine(QPointF(19, 6), QPointF(13, 26));
         }},
        {"save",
         [](QPainter& p) {
             p.drawPolyline(QPolygonF({{5, 20}, {5, 27}, {27, 27}, {27, 20}}));
             p.setPen(glyphPen(glyphAccent));
             p.drawLine(QPointF(16, 4), QPointF(16, 21));
             arrowHead(p, QPointF(16, 21), 90, 7);
         }},
        {"center",
         [](QPainter& p) {
             p.drawEllipse(QPointF(16, 16), 9, 9);
             p.drawLine(QPointF(16, 3), QPointF(16, 10));
             p.drawLine(QPointF(16, 22), QPointF(16, 29));
             p.drawLine(QPointF(3, 16), QPointF(10, 16));
             p.drawLine(QPointF(22, 16), QPointF(29, 16));
             p.setPen(glyphPen(glyphAccent, 4));
             p.drawPoint(QPointF(16, 16));
         }},
        {"renderdoc",
         [](QPainter& p) {
             // A frame-capture glyph: a camera body with its lens.
             p.drawRoundedRect(QRectF(4, 9, 24, 17), 3, 3);
             p.drawLine(QPointF(11, 9), QPointF(13, 5));
             p.drawLine(QPointF(13, 5), QPointF(19, 5));
             p.drawLine(QPointF(19, 5), QPointF(21, 9));
             p.setPen(glyphPen(glyphAccent));
             p.drawEllipse(QPointF(16, 17.5), 5, 5);
         }},
        {"nvidia",
         [](QPainter& p) {
             // A neutral graphics-chip glyph.
             p.drawRect(QRectF(9, 9, 14, 14));
             for (int i = 0; i < 3; ++i) {
                 const qreal at = 12 + i * 4;
                 p.drawLine(QPointF(at, 4), QPointF(at, 8));
                 p.drawLine(QPointF(at, 24), QPointF(at, 28));
                 p.drawLine(QPointF(4, at), QPointF(8, at));
                 p.drawLine(QPointF(24, at), QPointF(28, at));
             }
             p.setPen(Qt::NoPen);
             p.setBrush(glyphAccent);
             p.drawRect(QRectF(13, 13, 6, 6));
         }},
        {"on_top",
         [](QPainter& p) {
             p.drawRect(QRectF(4, 12, 16, 14));
             // The white brush fills the front window, so it hides the edges of the back window
             // where the two overlap.
             p.setBrush(Qt::white);
             p.setPen(glyphPen(glyphAccent));
             p.drawRect(QRectF(12, 5, 16, 14));
         }},
        {"wireframe",
         [](QPainter& p) {
             const QPointF a(4, 27), b(28, 27), c(16, 5), d(10, 16), e(22, 16), f(16, 27);
             p.drawPolygon(QPolygonF({a, b, c}));
             p.setPen(glyphPen(glyphAccent, 1.5));
             p.drawPolygon(QPolygonF({d, e, f}));
         }},
        {"refresh",
         [](QPainter& p) {
             // Two 150-degree arcs half a turn apart, each with its own head, both running
             // counterclockwise.
             circularArrow(p, QRectF(5, 5, 22, 22), 100, 150);
             circularArrow(p, QRectF(5, 5, 22, 22), 280, 150);
         }},
        {"fit",
         [](QPainter& p) {
             p.drawPolyline(QPolygonF({{4, 11}, {4, 4}, {11, 4}}));
             p.drawPolyline(QPolygonF({{21, 4}, {28, 4}, {28, 11}}));
             p.drawPolyline(QPolygonF({{28, 21}, {28, 28}, {21, 28}}));
             p.drawPolyline(QPolygonF({{11, 28}, {4, 28}, {4, 21}}));
             p.setPen(glyphPen(glyphAccent));
             p.drawRect(QRectF(10, 12, 12, 8));
         }},
        {"properties",
         [](QPainter& p) {
             // The pen is switched on every row: first a 4-pixel accent dot, then the default ink
             // line.
             for (int row = 0; row < 3; ++row) {
                 const qreal y = 8 + row * 8;
                 p.setPen(glyphPen(glyphAccent, 4));
                 p.drawPoint(QPointF(6, y));
                 p.setPen(glyphPen());
                 p.drawLine(QPointF(11, y), QPointF(27, y));
             }
         }},
    };
    return table;
}

} // namespace

QImage trayIconPicture(int size, bool enabled)
{
    // For size 32 the margin is 1, the box 30 x 30 with corner radius 6.4, and the plate has 3
    // zones with an outer radius of 12.16.
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient background(0, 0, 0, s);
    background.setColorAt(0, enabled ? QColor(46, 128, 196) : QColor(150, 150, 150));
    background.setColorAt(1, enabled ? QColor(24, 64, 128) : QColor(96, 96, 96));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    const qreal margin = s / 32;
    painter.drawRoundedRect(QRectF(margin, margin, s - 2 * margin, s - 2 * margin), s / 5, s / 5);
    // Fewer zones where the pixels are few.
    const int zones = size >= 48 ? 7 : 3;
    drawZonePlate(painter, QPointF(s / 2, s / 2), s * 0.38, zones,
                  enabled ? QColor(236, 246, 255) : QColor(214, 214, 214));
    painter.end();
    return image;
}

QImage aboutLogoPicture()
{
    QImage image = transparentImage(800, 369);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // 184.5 is half of 369, so the disc of radius 140 is centred vertically; its 9-zone plate
    // stays inside at radius 112.
    const QPointF centre(175, 184.5);
    QRadialGradient disc(centre, 140);
    disc.setColorAt(0, QColor(52, 140, 210));
    disc.setColorAt(1, QColor(20, 56, 116));
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(centre, 140, 140);
    drawZonePlate(painter, centre, 112, 9, QColor(236, 246, 255));

    const QString word = QStringLiteral("VELTRANO");
    const qreal letterWidth = 42, letterHeight = 84, spacing = 14, left = 340, top = 120;
    // With 8 letters: 8 * 42 + 7 * 14 = 434, so the word spans x 340 to 774 of the 800-pixel
    // width.
    const qreal wordWidth = word.size() * letterWidth + (word.size() - 1) * spacing;
    painter.setPen(QPen(QColor(24, 64, 128), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < word.size(); ++i) {
        QTransform place;
        // Scale is applied to points before translate, so a letter's y of 0 to 1 maps to 120 to
        // 204 and x shifts by 56 per letter.
        place.translate(left + i * (letterWidth + spacing), top);
        place.scale(1, letterHeight);
        // Scaling the path, not the pen, keeps the stroke even.
        painter.drawPath(place.map(letterPath(word[i], letterWidth)));
    }

    QPainterPath wave;
    // Two sine periods (4 pi) across the word width, around y 255 with amplitude 9. x steps by 2
    // and reaches 434 exactly.
    for (int x = 0; x <= int(wordWidth); x += 2) {
        const QPointF point(left + x, 255 + 9 * std::sin(x / wordWidth * 4 * M_PI));
        if (x == 0)
            wave.moveTo(point);
        else
            wave.lineTo(point);
    }
    painter.setPen(QPen(QColor(46, 128, 196), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(wave);
    painter.end();
    return image;
}

QStringList previewIconNames()
{
    // This list sets the order; the map in glyphs() is sorted by name instead.
    return {"repaint", "wavefront", "timeline", "zernike_radius", "color_matrix", "load", "wavefront_compensation",
            "overlayfuncs", "1_1", "edit_shaders", "save", "center", "renderdoc", "nvidia", "on_top", "wireframe",
            "refresh", "fit", "properties"};
}

QImage previewIconPicture(const QString& name)
{
    // An unknown name gives this blank transparent image, not a null one.
    QImage image = transparentImage(32, 32);
    const auto glyph = glyphs().find(name);
    if (glyph == glyphs().end())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(glyphPen());
    painter.setBrush(Qt::NoBrush);
    glyph->second(painter);
    painter.end();
    return image;
}
