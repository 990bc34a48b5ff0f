#pragma once
// The lines a benchmark prints. The first says under what conditions it ran;
// every other line gives a figure and ends with its verdict in brackets:
// "[met]" or "[missed]" against the target it names, or "[for information:
// why]" for a figure without a target.

#include <string>

// The OpenGL renderer that the rendering layer runs on here, as the display
// process would find it (GL_RENDERER); empty when the layer does not start.
std::string renderingLayerRenderer();

// "conditions: N cores, load average ..., OpenGL renderer ..."
void printConditions(const std::string& renderer);

// The figure, "   target: " and the target, then [met] or [missed].
void printAgainstTarget(bool met, const std::string& target, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The figure, then [for information: why].
void printForInformation(const std::string& why, const char* format, ...) __attribute__((format(printf, 2, 3)));

// What could not be measured, then [missed: not measured].
void printNotMeasured(const char* format, ...) __attribute__((format(printf, 1, 2)));
