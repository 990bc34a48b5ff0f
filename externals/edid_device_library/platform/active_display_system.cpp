#include "active_display_system.h"

#include "simulated_display_system.h"
#include "xrandr_display_system.h"

#include <cstdlib>
#include <mutex>

namespace edid::platform {
namespace {

std::mutex activeMutex;
std::shared_ptr<DisplaySystem> active;

} // namespace

std::shared_ptr<DisplaySystem> activeDisplaySystem()
{
    std::lock_guard<std::mutex> lock(activeMutex);
    if (!active) {
        const char* file = std::getenv(simulatedDisplaysVariable);
        if (file && *file)
            active = SimulatedDisplaySystem::fromFile(file);
        else
            active = std::make_shared<XrandrDisplaySystem>();
    }
    return active;
}

void setActiveDisplaySystem(std::shared_ptr<DisplaySystem> system)
{
    std::lock_guard<std::mutex> lock(activeMutex);
    active = std::move(system);
}

} // namespace edid::platform
