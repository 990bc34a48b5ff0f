#include "process_readings.h"

#include "support/pixolune_process.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A numbered field of a /proc stat file (counted as proc(5) counts them, from
// 1; from 3 on), 0 when the file has none.
unsigned long long statField(const fs::path& statFile, int number)
{
    std::ifstream stat(statFile);
    std::string line;
    std::getline(stat, line);
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(nameEnd + 2));
    std::string field;
    // The state (field 3) comes first here.
    for (int i = 3; fields >> field; ++i)
        if (i == number)
            return std::stoull(field);
    return 0;
}

// utime + stime (fields 14 and 15) of a /proc stat file, in seconds.
double cpuSecondsIn(const fs::path& statFile)
{
    return double(statField(statFile, 14) + statField(statFile, 15)) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace

// Field 10 of its stat file.
unsigned long long minorFaultsOf(pid_t pid)
{
    return statField("/proc/" + std::to_string(pid) + "/stat", 10);
}

std::pair<double, double> cpuSecondsOf(pid_t pid)
{
    const fs::path process = "/proc/" + std::to_string(pid);
    double rasteriser = 0.0;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(process / "task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe", 0) == 0)
            rasteriser += cpuSecondsIn(task.path() / "stat");
    }
    return {cpuSecondsIn(process / "stat"), rasteriser};
}

double mainThreadCpuSecondsOf(pid_t pid)
{
    const std::string id = std::to_string(pid);
    return cpuSecondsIn("/proc/" + id + "/task/" + id + "/stat");
}

double residentMiB(pid_t pid)
{
    return double(status_bytes(pid, "VmRSS:")) / double(1 << 20);
}
