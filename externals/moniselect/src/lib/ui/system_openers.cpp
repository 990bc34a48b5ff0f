/*
 * Launches desktop tools: the display settings try each candidate in turn and stop at the first
 * launch that succeeds; nvidia-settings is tried alone.
 */
#include "system_openers.h"

#include "platform/program_launcher.h"

void OpenDisplaySettings()
{
    // Each entry is a program followed by its arguments, so GNOME's tool opens straight at its
    // display page.
    const std::vector<std::vector<std::string>> tools = {
        {"gnome-control-center", "display"}, {"xfce4-display-settings"}, {"arandr"}};
    for (const std::vector<std::string>& tool : tools) {
        if (LaunchProgram(tool))
            return;
    }
}

void OpenNvidiaControlPanel()
{
    LaunchProgram({"nvidia-settings"});
}
