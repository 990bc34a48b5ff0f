#pragma once
// Writes the value of an edited row of a property page into the data handle
// and tells the renderer (except for the duration). Fields shared with other
// writers (show flags, transform, beam) change only the edited part: a
// change of the rest made meanwhile is kept.

#include "SLMRendererBGFX/data/slm_data.h"

#include <QVariant>

// Rows 12 to 22; any other row id does nothing.
void writePropertyEdit(SLMData& handle, int rowId, const QVariant& value);
