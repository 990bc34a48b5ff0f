#pragma once
// The desktop's own tools that the configuration page opens: the display
// settings and the NVIDIA control panel. A tool that is not installed is
// passed over without a word.

// The first installed of GNOME's display settings, Xfce's display settings
// and arandr.
void OpenDisplaySettings();

// nvidia-settings.
void OpenNvidiaControlPanel();
