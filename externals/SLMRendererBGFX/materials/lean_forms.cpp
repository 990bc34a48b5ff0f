/*
 * Recognises colour matrices that only pick channels and builds the shader lines for the lean
 * forms. Each column is reduced to a 3-bit pick, the picks are packed into a form, and replaceLine
 * swaps the full text's line for the shorter one.
 */
#include "lean_forms.h"

#include <cstring>

namespace {

// Three bits per column: 1-4 pick red, green, blue or alpha, 5 is zero.
constexpr uint32_t kZeroColumn = 5;
constexpr int kColumnBits = 3;

uint32_t columnSelection(const float* column)
{
    int picked = -1;
    for (int row = 0; row < 4; ++row) {
        const float value = column[row];
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        if (bits == 0) // +0 alone: -0 would turn a zero sum negative
            continue;
        // Any value other than +0 or a single 1, NaN included, rules the column out; so does a
        // second 1 in the same column.
        if (value != 1.0f || picked >= 0)
            return 0;
        picked = row;
    }
    return picked < 0 ? kZeroColumn : uint32_t(picked + 1);
}

} // namespace

const char* const kColorMatrixLine = "  vec4 data = mul(color, clrmat);\n";
const char* const kDeferredGammaLine = "  data = pow1(data, 1.0 / slmdata[slm].SLM_GAMMA);\n";
const char* const kSlmGammaLine = "  data = pow(data, 1.0 / gamma);\n";

LeanForm colorMatrixSelection(const std::array<float, 16>& matrix)
{
    LeanForm form = 0;
    for (int column = 0; column < 4; ++column) {
        const uint32_t selection = columnSelection(matrix.data() + 4 * column);
        if (selection == 0)
            return 0;
        // The identity matrix gives picks 1, 2, 3, 4 and the form 1 | 2<<3 | 3<<6 | 4<<9 = 0x8D1,
        // which fits in kColorSelectionBits.
        form |= selection << (kColumnBits * column);
    }
    return form;
}

std::string colorSelectionLine(LeanForm selection)
{
    // Picks 5 to 7 all give zero; a valid form holds only picks 1 to 5.
    static const char* const kPicks[8] = {"0.0", "color.r", "color.g", "color.b", "color.a", "0.0", "0.0", "0.0"};
    std::string line = "  vec4 data = vec4(";
    for (int column = 0; column < 4; ++column) {
        const uint32_t pick = (selection >> (kColumnBits * column)) & 7;
        line.append(column ? ", " : "").append(kPicks[pick]);
    }
    return line.append(");\n");
}

ShaderText replaceLine(const ShaderText& text, const char* line, const std::string& replacement)
{
    ShaderText replaced;
    const std::string_view source = text.view();
    const size_t at = source.find(line);
    if (at == std::string_view::npos)
        return replaced;
    replaced.appendRange(text.data(), 0, int(at));
    replaced.append(replacement.c_str());
    replaced.appendRange(text.data(), int(at + std::strlen(line)), -1);
    return replaced;
}
