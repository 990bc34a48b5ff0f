#pragma once
// Runs pixolune-set-edid against the test's Xvfb: its exit code, or -1.

#include "support/program_folder.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

inline int setEdid(const std::string& arguments)
{
    const std::string command = "timeout 30 " + fromProgramFolder(SET_EDID_TOOL).string() + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
