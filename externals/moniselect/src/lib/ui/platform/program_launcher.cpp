/*
 * Starts programs through a replaceable launcher held in one function-local static: LaunchProgram
 * calls whichever launcher is current, and SetProgramLauncher swaps it, with an empty one putting
 * StartProgram back. StartProgram looks the program up on PATH itself, so a missing program gives
 * false before any child exists. It then hands wx an argv array whose pointers borrow the caller's
 * strings.
 */
#include "program_launcher.h"

#include <wx/utils.h>

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An executable file named `name` in a folder of PATH.
bool OnPath(const std::string& name)
{
    // Only bare names are searched; a name containing a path is refused here.
    if (name.empty() || name.find('/') != std::string::npos)
        return false;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry stands for the current folder, as in "/usr/bin::/bin".
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

bool StartProgram(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || !OnPath(arguments.front()))
        return false;
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    // wx reaps the child when it ends.
    return wxExecute(argv.data(), wxEXEC_ASYNC) > 0;
}

ProgramLauncher& CurrentLauncher()
{
    static ProgramLauncher launcher = StartProgram;
    return launcher;
}

} // namespace

bool LaunchProgram(const std::vector<std::string>& arguments)
{
    return CurrentLauncher()(arguments);
}

void SetProgramLauncher(ProgramLauncher launcher)
{
    CurrentLauncher() = launcher ? std::move(launcher) : ProgramLauncher(StartProgram);
}
