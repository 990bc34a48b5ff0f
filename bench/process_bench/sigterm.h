#pragma once
// How soon the process ends when it is told to, in the middle of its work.

#include <filesystem>

// SIGTERM 2 s into a sequence of 8 handles of 150 frames (20 s at 60 Hz),
// with the preview open: the seconds until the process has ended.
// A process of its own, with its home in `folder`.
void sigtermDuringSequence(const std::filesystem::path& folder);
