#pragma once
// The wx library's start and end around one run of the device selection
// when the process has no wx application of its own.

// Starts wx with a plain application ("Pixolune" of "Veltrano"), wx's
// messages going to the process log, and loads both bitmap sets. False when
// wx cannot start (no display); wx is then cleaned up again.
bool CreateWxAppInstance();
// Ends wx; the next start loads the bitmap sets again.
void DestroyWxAppInstance();
