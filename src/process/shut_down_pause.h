#pragma once
// Test seam: with PIXOLUNE_SHUT_DOWN_PAUSE_MS, the end of main pauses that
// long at three points, each logged as "Shut-down paused: <point>." first:
// "serving ended" (the SIGTERM watch still runs), "tray" (inside the tray
// icon's tear-down) and "Qt" (inside the Qt application's, after the tray's),
// so that a test can send a signal there. Without the variable, or with a
// value outside 1 to 60000, nothing pauses.

class QObject;

// Pauses at `point` when the seam is on.
void shut_down_pause(const char* point);
// Pauses at `point` while `object` is being destroyed, when the seam is on.
void shut_down_pause_in_destruction(QObject& object, const char* point);
