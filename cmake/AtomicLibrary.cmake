# PIXOLUNE_ATOMIC_LIBRARY: what a target links for std::atomic of a small
# struct less aligned than its size (a data handle's transform). GCC inlines
# those operations; clang calls libatomic for them. Empty when nothing is needed.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

set(pixolune_atomic_probe [[
#include <atomic>
#include <cstdint>
struct Transform { int16_t x; int16_t y; float scale; };
std::atomic<Transform> shared{Transform{}};
int main()
{
    Transform value = shared.load();
    value.x = 1;
    shared.store(value);
    return shared.exchange(value).y;
}
]])

cmake_push_check_state(RESET)
check_cxx_source_compiles("${pixolune_atomic_probe}" PIXOLUNE_ATOMIC_WITHOUT_LIBRARY)
if(PIXOLUNE_ATOMIC_WITHOUT_LIBRARY)
  set(PIXOLUNE_ATOMIC_LIBRARY "")
else()
  set(CMAKE_REQUIRED_LIBRARIES atomic)
  check_cxx_source_compiles("${pixolune_atomic_probe}" PIXOLUNE_ATOMIC_WITH_LIBRARY)
  if(NOT PIXOLUNE_ATOMIC_WITH_LIBRARY)
    message(FATAL_ERROR "std::atomic of an 8-byte struct links neither alone nor with libatomic")
  endif()
  set(PIXOLUNE_ATOMIC_LIBRARY atomic)
endif()
cmake_pop_check_state()
