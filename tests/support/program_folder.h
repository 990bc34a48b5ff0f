#pragma once
// Paths of the source and build trees that a program's target gives it
// relative to the program's own folder (pixolune_relative_path() in
// cmake/PixoluneTargets.cmake), so that its objects are the same in every
// clone.

#include <filesystem>

// `relative` taken from the folder of the running program.
inline std::filesystem::path fromProgramFolder(const char* relative)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / relative).lexically_normal();
}
