#pragma once
// GTK picks its backend by itself, Wayland first where a compositor is found.
// The device selection's windows are the process's, and those are X windows
// on the process's X display (DISPLAY), beside its SLM window.

// Call before GTK starts (once is enough; later calls do nothing): GDK then
// opens the X display alone.
void UseX11GdkBackend();
