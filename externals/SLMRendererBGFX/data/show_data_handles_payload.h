#pragma once
// Payloads that hold data handle references: the handle list of
// ShowDataHandles and the single handle of UploadDataHandle. Whoever ends up
// with such a command (the render thread, or the caller whose command was
// dropped) takes the references out with the take functions.

#include "render_command.h"
#include "slm_data_ref.h"

#include <cstdint>
#include <vector>

// A ShowDataHandles command whose block (from the C heap: the count, then
// that many handle pointers packed behind it) holds `count` empty entries.
// A negative count counts as 0; the payload is null when the memory cannot be
// had.
RenderCommand makeShowDataHandlesCommand(int32_t count);

// Stores the handle at `index` with one reference of its own (a handle stored
// there before is let go). False for an index outside the block.
bool setShowDataHandlesEntry(RenderCommand& command, int32_t index, const SLMDataRef& handle);

// Moves every entry's reference into `handles` (one per entry, empty where
// none was stored), frees the block and clears the payload.
void takeShowDataHandles(void*& payload, std::vector<SLMDataRef>& handles);

// Moves the one referenced handle of a single-handle payload into `handle`
// (whose former handle is let go) and clears the payload.
void takeDataHandlePayload(void*& payload, SLMDataRef& handle);
