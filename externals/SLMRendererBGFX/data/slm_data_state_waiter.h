#pragma once
// What a show hands to the render thread: the handle, held for as long as the
// show lasts, and the promise of the show's error code.

#include "slm_data_ref.h"

#include <future>

struct SLMDataStateWaiter {
    explicit SLMDataStateWaiter(SLMData* handle) : data(handle) {}

    SLMDataRef data;
    // Declared last, so it goes first: an unanswered waiter's future reports a
    // broken promise before the handle is let go.
    std::promise<SLMData::ErrorCode> promise;
};
