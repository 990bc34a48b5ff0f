#pragma once
// The screen's resolution as GDK reports it (the desktop's font DPI).

// Dots per inch; 0 when GDK reports none.
double GdkScreenDpi();
