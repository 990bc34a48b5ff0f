#pragma once
// What the preview window costs a sequence: open, resized from outside, and
// resized and zoomed by messages 40 between shows; and what its capture of
// the SLM screen costs the process's main thread.

#include "support/sdk_client.h"

#include <sys/types.h>

#include <filesystem>

// The sequence with the preview open and without, in alternate rounds. It
// stops at the first line not measured.
void sequenceWithPreview(sdk_client& sdk, double referenceDropped);

// 120 handles of 10 frames with the preview open and standing still, then
// while it is resized every 35 ms from outside, as a window manager resizes
// it while the user drags its edge.
void sequenceWhilePreviewResized(sdk_client& sdk);

// 120 shows of one frame, each answered (130 with reply), alone and each
// behind a message 40 that resizes the preview and one that zooms it.
void showsBehindPreviewMessages(sdk_client& sdk);

// The main thread's share of a core while the preview, 640 x 400 and fitted,
// shows the SLM screen through "Capture SLM Screen" (picked with the
// keyboard as a user picks it), the SLM's picture changing ten times a
// second, beside the same preview in real time; under a window manager
// (openbox, its log in `folder`).
void mainThreadInCapture(sdk_client& sdk, pid_t pid, const std::filesystem::path& folder);
