#pragma once
// The handles that clients name by id. One mutex covers every lookup together
// with the reference it takes, and every removal, so a lookup never returns a
// handle that is being released or destroyed.

#include "slm_data_ref.h"

#include <cstdint>

class DataHandleRegistry {
public:
    // A reference to the handle registered under `id`, or none.
    static SLMDataRef find(uint32_t id);
    // The client's release: clears the handle's id and removes it; the handle
    // is released now when nothing references it, else by its last reference.
    // False when the id is not registered.
    static bool release(uint32_t id);
    // The same for every registered handle.
    static void releaseAll();

private:
    friend class SLMData;
    // Registers a handle under its id. A handle registered there before is
    // released as by the client: it can no longer be found by that id.
    static void enter(SLMData* handle);
};
