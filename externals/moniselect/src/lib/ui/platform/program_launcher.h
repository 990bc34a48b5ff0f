#pragma once
// Starts desktop programs by their argument list: no shell, found on PATH,
// asynchronous (the caller never waits for the program). Tests put a
// launcher of their own in its place.

#include <functional>
#include <string>
#include <vector>

// Starts arguments[0] with the list; false, with nothing started, when the
// program is not there.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& arguments)>;

bool LaunchProgram(const std::vector<std::string>& arguments);

// Replaces the launcher; an empty one restores the real one.
void SetProgramLauncher(ProgramLauncher launcher);
