#pragma once
// How soon a pattern is Visible: a new one loaded and shown, and loaded ones
// shown in turn, with the page faults and processor time they cost.

#include "support/sdk_client.h"

#include <sys/types.h>

// New 1080p patterns, each loaded (message 50), shown (130 with reply) and
// released: the page faults of the process per pattern in the steady state,
// after 20 warm-up patterns, and how soon each is Visible.
void newPatterns(sdk_client& sdk, pid_t pid);

// Shows of duration 1 in turn, each with reply: how soon each is Visible,
// and the processor seconds of one SLM frame, which it returns (each show
// draws the SLM pass, the deferred pass and the present); 0 when it was not
// measured.
double showToVisible(sdk_client& sdk, pid_t pid);
