#pragma once
// The lines a benchmark prints. The first says under what conditions it ran;
// every other line gives a figure and ends with its verdict in brackets:
// "[met]" or "[missed]" against the target it names, or "[for information:
// why]" for a figure without a target.

#include <string>

// The OpenGL renderer that the rendering layer runs on here, as the display
// process would find it (GL_RENDERER); empty when the layer does not start.
std::string renderingLayerRenderer();

// The machine's load beside its cores: the load averages
// and the threads running now (this one not counted).
struct MachineLoad {
    unsigned cores = 0;
    // Over 1, 5 and 15 minutes; below 0: unknown.
    double averages[3] = {-1.0, -1.0, -1.0};
    unsigned runningNow = 0;
    // Either measure above the cores: no figure taken now is a quiet machine's.
    bool aboveCores() const;
};
MachineLoad machineLoad();

// "quiet" while the machine's load is not above its cores, else what the load
// is, so that no figure of a loaded machine is labelled quiet.
std::string quietOrLoad();

// "conditions: N cores, load average ..., M other threads running, OpenGL renderer
// ...", and whether the load is above the cores.
void printConditions(const std::string& renderer);

// The figure, "   target: " and the target, then [met] or [missed].
void printAgainstTarget(bool met, const std::string& target, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The figure, then [for information: why].
void printForInformation(const std::string& why, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The figure that could not be measured and why, then [missed: not measured].
void printNotMeasured(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The lines printNotMeasured printed so far: a benchmark that sees the count
// grow over a figure knows that figure's requests failed, and that answers
// may still be on their way on its link.
unsigned notMeasuredLines();
// The figure lines printed so far, of every kind: a benchmark that knows the
// lines a probe owes sees how many it printed.
unsigned figureLines();
