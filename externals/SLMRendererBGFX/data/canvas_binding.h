#pragma once
// Binding a data handle to a canvas, as every show does before it queues the
// handle. A handle belongs to at most one canvas: its canvas byte changes only
// from "none" to a canvas id.

#include "slm_data.h"

#include <cstdint>

// 23 for a canvas id of 128 or more (every negative id too). Errors of an
// earlier show (9, 23, 24, 27, 31, 32) are cleared: the handle is
// ReadyToRender again. A handle in Error then answers its own code. 0 when
// the handle is on this canvas already or was on none and now is on it;
// 24 when another canvas holds it.
SLMData::ErrorCode bindDataHandleToCanvas(SLMData& handle, int32_t canvas);
