#pragma once
// The test program's operator new, which can be made to fail once: for
// faults that only a lack of memory brings about.

#include <cstddef>

// The next allocation of exactly `size` bytes on the calling thread throws
// std::bad_alloc; 0 disarms.
void fail_next_allocation_of(size_t size);
