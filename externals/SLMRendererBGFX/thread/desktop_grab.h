#pragma once
// Grab target -2: the SLM screen as the desktop shows it.

#include "slm_renderer.h"
#include "slm_renderer_records.h"

// Captures the screen rectangle into the request's buffer as RGB24 or
// RGBA32 (alpha 255) and writes its size into the request. False without
// buffer, for a buffer too small or another format, and for a rectangle
// without area (the SLM screen was never opened) or that cannot be read.
bool grabFromDesktop(const SLMRenderer::ScreenRect& screen, GrabDataRequest& request);
