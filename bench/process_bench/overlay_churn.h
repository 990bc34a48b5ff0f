#pragma once
// The process's memory after it has drawn overlays in every combination of
// their modes and masks.

#include <filesystem>

// Four canvases, each showing a pattern under an overlay of its own; the
// overlays go through every combination of their four modes, in turn with
// the mask of the canvases, of the SLM window and of both, each combination
// removed (220), defined (200) and drawn (a show with reply on canvas 0).
// A process of its own, with its home in `folder`.
void overlayChurn(const std::filesystem::path& folder);
