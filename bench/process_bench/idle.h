#pragma once
// The processor time of a process that has nothing to do but show a pattern.

#include "support/sdk_client.h"

#include <sys/types.h>

// With a 1080p pattern shown, the process only repaints every 100 ms.
// The processor time a second counts in SLM frames of `slmFrame` seconds.
void idleCpu(sdk_client& sdk, pid_t pid, double slmFrame);
