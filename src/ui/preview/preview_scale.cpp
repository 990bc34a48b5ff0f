/*
 * Turns the scale box's text into a zoom, and a zoom back into text. previewScaleFromText swaps
 * commas for points and lets candidate pick the form by the first character or by a colon. It then
 * refuses any result that is not finite or lies outside the preview's scale bounds.
 */
#include "preview_scale.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

std::optional<double> number(const QString& text)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Examples: "x2" gives 2, "/4" gives 0.25 and "3:2" gives 1.5. "/0" gives 0 and "1:0" gives
// infinity, and the bounds check refuses both later. Text in none of the forms gives none.
std::optional<double> candidate(const QString& text)
{
    if (text.startsWith(QLatin1Char('x')))
        return number(text.mid(1));
    if (text.startsWith(QLatin1Char('/'))) {
        const std::optional<double> divisor = number(text.mid(1));
        if (!divisor)
            return std::nullopt;
        return *divisor == 0.0 ? 0.0 : 1.0 / *divisor;
    }
    if (text.contains(QLatin1Char(':'))) {
        const QStringList parts = text.split(QLatin1Char(':'));
        const std::optional<double> preview = number(parts.at(0));
        const std::optional<double> slm = number(parts.at(1));
        if (!preview || !slm || *preview <= 0.0 || *slm < 0.0)
            return std::nullopt;
        return *preview / *slm;
    }
    return std::nullopt;
}

} // namespace

std::optional<float> previewScaleFromText(const QString& text)
{
    QString readable = text;
    readable.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> candidateScale = candidate(readable);
    if (!candidateScale)
        return std::nullopt;
    const float scale = float(*candidateScale);
    if (!std::isfinite(scale) || scale < kSmallestPreviewScale || scale > kLargestPreviewScale)
        return std::nullopt;
    return scale;
}

QString previewScaleText(float zoom)
{
    return QString::number(double(zoom), 'g', 6) + QStringLiteral(":1");
}
