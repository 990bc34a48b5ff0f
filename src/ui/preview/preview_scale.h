#pragma once
// What the preview's scale box makes of a text: "xN" and "/N" (a factor and
// its inverse) and "P:S" (preview pixels per SLM pixels). Commas count as
// decimal points; numbers are read in the C locale.

#include <QString>

#include <optional>

// The smallest and largest scale taken: beyond them the preview would be a
// dot, or the scroll ranges and the renderer's arithmetic would overflow.
constexpr float kSmallestPreviewScale = 0.001f;
constexpr float kLargestPreviewScale = 1000.0f;

// The scale the text names, or none when it names no finite scale within the
// bounds above.
std::optional<float> previewScaleFromText(const QString& text);

// The text "z:1" for a zoom, z with up to six significant digits.
QString previewScaleText(float zoom);
