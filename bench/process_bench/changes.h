#pragma once
// How soon changes reach the SLM screen: each kind alone, and a show behind
// a flood of them.

#include "support/sdk_client.h"

// A 1080p pattern is shown and updated a hundred times by 110, so that its
// change count stays far above its canvas's; an overlay on the canvases
// takes the data of a gradient. In each round every change is sent in one
// form and back, each at a random moment as a client would send it (not in
// step with the repaints), and timed until the SLM screen shows it; a 110
// update of the shown pattern in the same rounds is the reference.
void changesOnTheSlm(sdk_client& sdk);

// A slider on a lab's panel: colour matrices (70) and Zernike values (90) in
// turn at four times the refresh rate for 10 s, then a show with reply.
void showBehindAFlood(sdk_client& sdk);
