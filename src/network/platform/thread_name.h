#pragma once
// Thread names, as ps -L, top -H, gdb and perf show them.

#include <cstddef>
#include <string_view>

namespace quorvel::platform {

// Linux keeps this many bytes of a thread's name.
inline constexpr std::size_t thread_name_limit = 15;

// Names the calling thread, cut to the bytes Linux keeps.
void name_this_thread(std::string_view name);

} // namespace quorvel::platform
