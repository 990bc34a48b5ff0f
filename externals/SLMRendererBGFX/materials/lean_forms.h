#pragma once
// Shorter fragment texts for values that make a step of the full text an
// identity: a colour matrix whose columns each pick one channel or nothing
// becomes a swizzle, and the gamma power goes when every gamma is 1. On the
// software rasteriser these steps cost as much as the rest of the shader.
// Each form gives the bits that the full text gives for the inputs its
// check admits; every other draw uses the full text.

#include "shader_text.h"

#include <array>
#include <cstdint>
#include <string>

// One lean form of a material's fragment text; 0 is the full text.
using LeanForm = uint32_t;

// The lines of the full texts that the lean forms replace.
extern const char* const kColorMatrixLine;
extern const char* const kDeferredGammaLine;
extern const char* const kSlmGammaLine;

// The deferred material's one lean form: no gamma power.
constexpr LeanForm kWithoutGammaPower = 1;

// The SLM material's forms: a colour selection in the low bits, with or
// without the gamma power.
constexpr LeanForm kColorSelectionBits = 0xFFF;
constexpr LeanForm kWithoutSlmGammaPower = 0x1000;

// The form that picks channels instead of multiplying by `matrix` (column
// by column, as the shader holds it), or 0 when a column holds anything but
// one 1 among (positive) zeros, or only zeros.
LeanForm colorMatrixSelection(const std::array<float, 16>& matrix);

// The line that stands for kColorMatrixLine in a selection form.
std::string colorSelectionLine(LeanForm selection);

// `text` with its first `line` replaced; empty when the line is missing.
ShaderText replaceLine(const ShaderText& text, const char* line, const std::string& replacement);
