#pragma once
// Keeps the display awake while the SLM screen is open. Requests carry the
// flag words of the execution-state request the process was designed
// around. On X11 a held display suspends the screen saver and switches DPMS
// off where the server has them; giving it back undoes exactly that. The
// system itself is not kept from sleeping: system_required is only recorded.
//
// The state is process-wide: the last request holds, whichever thread made it.

#include <cstdint>

namespace keep_awake {

constexpr uint32_t system_required = 0x00000001;
constexpr uint32_t display_required = 0x00000002;
constexpr uint32_t continuous = 0x80000000;

// With `continuous`, the other flags say what is held from now on (without
// display_required the display is given back). Without it nothing changes
// but the record.
void request(uint32_t flags);

struct record {
    // Of the last request; 0 before any.
    uint32_t flags = 0;
    uint64_t requests = 0;
    // What was done on the X server and is undone when the display is given back.
    bool screenSaverSuspended = false;
    bool dpmsSwitchedOff = false;
};

record recorded();

} // namespace keep_awake
