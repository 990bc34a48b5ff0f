/*
 * Builds 24 x 24 SVG icon documents as text. Small helpers format circle, rect and polyline or
 * polygon elements, each followed by either a fill or a round-capped stroke attribute string.
 * Shared drawings (sliders, start button, gear, sine, error badge) take a colour or stand alone,
 * and icons() maps each icon name to a function that returns the element markup. selectionIconSvg
 * wraps that markup in an XML header and an svg root with a 0 0 24 24 viewBox, and gives an empty
 * string for an unknown name. Colours are hex strings inserted verbatim.
 */
#include "selection_icons.h"

#include <QStringList>

#include <cmath>
#include <functional>
#include <map>

namespace {

const QString good = "#abd372";
const QString warn = "#c8a244";
const QString error = "#f26c4e";
const QString blue = "#0855a4";
const QString white = "#ffffff";
const QString grey = "#959595";
const QString dark = "#212121";

QString stroke(const QString& colour, double width = 2)
{
    // The text starts with a space so that it can follow an element's other attributes directly.
    // fill none keeps the shape an outline. A width of 2 prints as "2" and 2.5 as "2.5".
    return QString(" fill=\"none\" stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"")
        .arg(colour)
        .arg(width);
}

QString circle(double cx, double cy, double r, const QString& paint)
{
    return QString("<circle cx=\"%1\" cy=\"%2\" r=\"%3\"%4/>").arg(cx).arg(cy).arg(r).arg(paint);
}

QString rect(double x, double y, double w, double h, const QString& paint, double radius = 0)
{
    return QString("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"%6/>")
        .arg(x)
        .arg(y)
        .arg(w)
        .arg(h)
        .arg(radius)
        .arg(paint);
}

QString polyline(const QString& points, const QString& paint, const char* element = "polyline")
{
    // `points` is inserted as given, "x,y x,y ...". Passing "polygon" as `element` closes the
    // shape so that a fill paint fills it.
    return QString("<%1 points=\"%2\"%3/>").arg(element, points, paint);
}

QString fill(const QString& colour)
{
    return QString(" fill=\"%1\"").arg(colour);
}

QString statusError()
{
    return circle(12, 12, 10, fill(error)) + polyline("8,8 16,16", stroke(white, 2.5)) +
           polyline("16,8 8,16", stroke(white, 2.5));
}

// Three sliders whose knobs carry the verdict's colour.
QString adjust(const QString& colour)
{
    QString body;
    const double knobs[] = {8, 15, 11};
    for (int i = 0; i < 3; ++i) {
        // Tracks at y 6, 12 and 18 run from x 3 to 21, with knobs at x 8, 15 and 11.
        const double y = 6 + 6 * i;
        body += polyline(QString("3,%1 21,%1").arg(y), stroke(white, 1.5));
        body += circle(knobs[i], y, 2.5, fill(colour));
    }
    return body;
}

QString start(const QString& colour)
{
    return circle(12, 12, 10, fill(colour)) + polyline("9.5,7 17,12 9.5,17", fill(white), "polygon");
}

QString gear()
{
    QStringList points;
    // 32 points at 11.25-degree steps. Since i % 4 < 2, two points sit on radius 10.5 and the next
    // two on 8, giving 8 teeth. The coordinates are printed with two decimals.
    for (int i = 0; i < 32; ++i) {
        const double angle = i * M_PI / 16;
        const double radius = (i % 4 < 2) ? 10.5 : 8;
        points << QString("%1,%2").arg(12 + radius * std::cos(angle), 0, 'f', 2).arg(12 + radius * std::sin(angle), 0, 'f', 2);
    }
    // The dark circle drawn over the white gear makes the centre hole.
    return polyline(points.join(' '), fill(white), "polygon") + circle(12, 12, 3.5, fill(dark));
}

QString sine()
{
    QStringList points;
    for (int x = 2; x <= 22; ++x)
        points << QString("%1,%2").arg(x).arg(12 - 6 * std::sin((x - 2) / 20.0 * 2 * M_PI), 0, 'f', 2);
    return polyline(points.join(' '), stroke(grey));
}

const std::map<QString, std::function<QString()>>& icons()
{
    static const std::map<QString, std::function<QString()>> table = {
        {"action_adjust_error", [] { return adjust(error); }},
        {"action_adjust_good", [] { return adjust(good); }},
        {"action_adjust_info", [] { return adjust(blue); }},
        {"action_identify",
         [] {
             return circle(12, 12, 7, stroke(white)) + circle(12, 12, 2.5, fill(white)) +
                    polyline("12,1 12,5", stroke(white)) + polyline("12,19 12,23", stroke(white)) +
                    polyline("1,12 5,12", stroke(white)) + polyline("19,12 23,12", stroke(white));
         }},
        {"action_quit",
         [] {
             // The arc goes from (7.5, 6.2) to (16.5, 6.2) with radius 8. The large-arc flag 1 and
             // sweep flag 0 make it run down the left side, round the bottom and up the right,
             // leaving a gap at the top for the vertical bar.
             return "<path d=\"M7.5 6.2 A8 8 0 1 0 16.5 6.2\"" + stroke(error, 2.5) + "/>" +
                    polyline("12,2.5 12,11", stroke(error, 2.5));
         }},
        {"action_start_error", [] { return start(error); }},
        {"action_start_good", [] { return start(good); }},
        {"info",
         [] {
             return circle(12, 12, 10, stroke(white, 1.8)) + rect(11, 10, 2, 8, fill(white)) +
                    circle(12, 7, 1.3, fill(white));
         }},
        {"settings", gear},
        {"status_error", statusError},
        {"status_error_low", [] { return "<g opacity=\"0.4\">" + statusError() + "</g>"; }},
        {"status_good",
         [] { return circle(12, 12, 10, fill(good)) + polyline("7,12.5 10.5,16 17,8.5", stroke(white, 2.5)); }},
        {"status_screen",
         [] {
             return rect(2.5, 4, 19, 12.5, stroke(white), 1.5) + polyline("12,16.5 12,20", stroke(white)) +
                    polyline("8,20.5 16,20.5", stroke(white));
         }},
        {"status_slm",
         [] {
             return rect(3, 5, 18, 14, stroke(white), 2) + rect(7, 8.5, 10, 7, fill(white)) +
                    polyline("9,8.5 9,15.5 11,15.5 11,8.5 13,8.5 13,15.5 15,15.5 15,8.5", stroke(dark, 1));
         }},
        {"status_warn",
         [] {
             return polyline("12,2 23,21.5 1,21.5", fill(warn), "polygon") + rect(11, 8.5, 2, 7, fill(dark)) +
                    circle(12, 18.3, 1.2, fill(dark));
         }},
        {"status_conn",
         [] {
             return rect(4, 7, 10, 10, stroke(grey), 2) + polyline("14,10 19,10", stroke(grey)) +
                    polyline("14,14 19,14", stroke(grey)) + polyline("4,12 1,12", stroke(grey));
         }},
        {"status_gpu",
         [] {
             return rect(2, 6, 20, 11, stroke(grey), 1.5) + circle(9, 11.5, 3, stroke(grey, 1.5)) +
                    rect(14.5, 9.5, 4.5, 4, fill(grey)) + polyline("4,17 4,20 11,20 11,17", stroke(grey, 1.5));
         }},
        {"status_screen_hz", sine},
        {"status_screen_size",
         [] {
             return rect(2, 4, 20, 16, stroke(grey), 1.5) + polyline("6,16 18,8", stroke(grey)) +
                    polyline("6,12 6,16 10,16", stroke(grey)) + polyline("14,8 18,8 18,12", stroke(grey));
         }},
    };
    return table;
}

} // namespace

QString selectionIconSvg(const QString& name)
{
    // The markup is produced anew by the function on every call.
    const auto found = icons().find(name);
    if (found == icons().end())
        return QString();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">\n" +
           found->second() + "\n</svg>\n";
}
