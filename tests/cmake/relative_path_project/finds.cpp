// Says which of the paths it was given lead to no file.
#include "program_folder.h"

#include <cstdio>

int main()
{
    int missing = 0;
    for (const char* relative : {IN_SOURCE, IN_BUILD, OTHER_PROGRAM})
        if (!std::filesystem::exists(fromProgramFolder(relative))) {
            std::printf("no file at %s from the program's folder\n", relative);
            ++missing;
        }
    return missing;
}
