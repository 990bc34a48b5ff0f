#pragma once
// The display system the process uses: one a test installed, else the
// simulation that PIXOLUNE_SIM_DISPLAYS names, else the machine's displays.

#include "display_system.h"

#include <memory>

namespace edid::platform {

constexpr const char* simulatedDisplaysVariable = "PIXOLUNE_SIM_DISPLAYS";

// Chosen on the first call and kept.
std::shared_ptr<DisplaySystem> activeDisplaySystem();

// Replaces the choice; null makes the next call choose again.
void setActiveDisplaySystem(std::shared_ptr<DisplaySystem> system);

} // namespace edid::platform
