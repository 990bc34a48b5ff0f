// The figures of the display process, in the order they run; each entry
// below calls its probe, in the file of its family (link_speed, shows,
// sequences, preview, idle, changes, sigterm, overlay_churn).
//
//   round trip 150 -> 140      beside a raw loopback ping-pong with one
//                              hand-over between threads, and without
//   message 50 throughput      beside raw loopback TCP with the same bytes
//   page faults of a new 1080p pattern (message 50, then 130) in the steady
//                              state, beside the pages of one copy of its pixels
//   a new 1080p pattern Visible, in refresh periods, beside the show of a
//                              loaded handle
//   show -> Visible in frames  beside the next frame after the duration
//   one SLM frame's processor  (shows of duration 1 in turn)
//   240 handles, duration 1    frames dropped, beside a plain quad sequence
//                              of this process on the same present path,
//                              on a quiet machine and with half the cores busy;
//                              with a 640x400 preview open, beside the time
//                              without it
//   120 handles of 10 frames   with the preview resized every 35 ms from
//                              outside, beside the preview standing still
//   120 one-frame shows        each behind messages 40 that resize and zoom
//                              the preview, beside the shows alone
//   main thread capturing      its share of a core with the preview in
//                              "Capture SLM Screen" of a 1080p SLM whose
//                              picture changes ten times a second, beside the
//                              same preview in real time
//   idle CPU with a client and a pattern shown, in SLM frames of processor
//                              time a second
//   change -> on the SLM       a colour matrix (70), Zernike values (90) and
//                              an overlay's weights (200) and data (210), in
//                              refresh periods until the SLM screen shows
//                              them, beside a 110 update of the shown handle
//   show behind a flood of     a show with reply after 10 s of 70 and 90 in
//   changes                    turn at 4x the refresh rate, in refresh periods
//                              from the last change to Visible, beside a show
//                              with nothing before it
//   SIGTERM during a sequence  the time until the process has ended, beside
//                              one refresh period
//   overlay churn              RSS after cycling twice through every
//                              combination of overlay modes and masks on four
//                              canvases by 200 and 220, beside RSS after the
//                              first 20 combinations (a process of its own)
//
// A new figure: its entry here, and its probe in its family's file.

#include "figures.h"

#include "changes.h"
#include "idle.h"
#include "link_speed.h"
#include "overlay_churn.h"
#include "preview.h"
#include "sequences.h"
#include "shows.h"
#include "sigterm.h"

#include "SLMRendererBGFX/data/slm_data.h"

const std::vector<Figure> figures = {
    {"round-trip", true, {"round trip 150 -> 140"}, [](BenchRun& run) { roundTrip(*run.link.sdk); }},
    {"throughput", true, {"message 50, 1920x1080 Grayscale8", "message 50, 3840x2160 GrayscaleFloat"},
     [](BenchRun& run) {
         throughput(*run.link.sdk, "1920x1080 Grayscale8:", SLMData::Grayscale8, 1920, 1080, 1, 100);
         if (keepLink(run))
             throughput(*run.link.sdk, "3840x2160 GrayscaleFloat:", SLMData::GrayscaleFloat, 3840, 2160, 4, 200);
     }},
    {"new-pattern", true, {"new 1080p pattern, 50 + 130", "new 1080p pattern Visible"},
     [](BenchRun& run) { newPatterns(*run.link.sdk, run.link.process->pid()); }},
    {"show", true, {"show -> Visible", "one SLM frame"},
     [](BenchRun& run) { run.slmFrame = showToVisible(*run.link.sdk, run.link.process->pid()); }},
    {"sequence", true, {"sequence of 240 (duration 1), loaded"},
     [](BenchRun& run) { loadedSequence(*run.link.sdk, run.quadLoaded); }},
    {"preview-open", true,
     {"sequence of 240 (duration 1), preview closed (round 1 of 2)",
      "sequence of 240 (duration 1), preview open (round 1 of 2)",
      "sequence of 240 (duration 1), preview closed (round 2 of 2)",
      "sequence of 240 (duration 1), preview open (round 2 of 2)", "sequence of 240 with a 640x400 preview open"},
     [](BenchRun& run) { sequenceWithPreview(*run.link.sdk, run.quadQuiet); }},
    {"preview-resized", true, {"sequence with a resized preview"},
     [](BenchRun& run) { sequenceWhilePreviewResized(*run.link.sdk); }},
    {"preview-messages", true, {"120 shows of one frame, each behind messages 40 that resize and zoom the preview"},
     [](BenchRun& run) { showsBehindPreviewMessages(*run.link.sdk); }},
    {"capture", true, {"main thread with the preview capturing the SLM screen"},
     [](BenchRun& run) { mainThreadInCapture(*run.link.sdk, run.link.process->pid(), run.folder); }},
    {"idle", true, {"idle with a client and a pattern shown"},
     [](BenchRun& run) { idleCpu(*run.link.sdk, run.link.process->pid(), run.slmFrame); }},
    {"change", true,
     {"change -> on the SLM, colour matrix (70)", "change -> on the SLM, Zernike values (90)",
      "change -> on the SLM, overlay weights (200)", "change -> on the SLM, overlay data (210)"},
     [](BenchRun& run) { changesOnTheSlm(*run.link.sdk); }},
    {"flood", true, {"show behind a flood of changes"}, [](BenchRun& run) { showBehindAFlood(*run.link.sdk); }},
    {"sigterm", false, {"SIGTERM during a sequence"},
     [](BenchRun& run) { sigtermDuringSequence(run.folder / "terminated"); }},
    {"churn", false, {"overlay churn"}, [](BenchRun& run) { overlayChurn(run.folder / "churn"); }},
};
