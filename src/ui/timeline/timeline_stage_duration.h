#pragma once
// How long a data handle stayed in a stage that it has left, from its state
// time stamps.

#include <cstdint>

class SLMData;

// Milliseconds, or -1 when the stage has no known end: it was never entered,
// nothing followed it, or it has no length of its own (ReadyToRender,
// Finished, Error). Visible runs to `now` while the handle is Visible.
int32_t stageDuration(const SLMData& handle, int stage, uint32_t now);
