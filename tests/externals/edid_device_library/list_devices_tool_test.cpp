#include "detection_topology.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

class ListDevicesTool : public SimFolder {
protected:
    // Runs the tool on the simulated displays of `machine`.
    ToolRun run(const std::string& arguments, const char* machine = twoAdaptersTwoSlms)
    {
        const std::filesystem::path file = write("displays.sim", machine);
        const std::string command = "PIXOLUNE_SIM_DISPLAYS='" + file.string() + "' timeout 30 " + LIST_DEVICES_TOOL +
                                    " " + arguments + " 2>&1";
        ToolRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            result.output.append(buffer, n);
        const int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
};

TEST_F(ListDevicesTool, PrintsTheSimulatedDevices)
{
    const ToolRun all = run("--all");
    EXPECT_EQ(all.exitCode, 0) << all.output;
    EXPECT_EQ(all.output.rfind("3 device(s)\n\nDevice 0\nScreen X:   0\n", 0), 0u) << all.output;
    for (const char* line : {"Name:       DELL U2720Q\n", "Name:       QUORVEL TARVO-2.1 SLM\n",
                             "Name:       QUORVEL SOLV-2 SLM\n", "Mirror: DELL U2720Q  Pos: 0x0  Res: 1920x1080@60Hz\n",
                             "\nDevice 2\n"})
        EXPECT_NE(all.output.find(line), std::string::npos) << line;
    EXPECT_EQ(all.output.find("GPU Name:"), std::string::npos);

    const ToolRun makers = run("--debug");
    EXPECT_EQ(makers.output.rfind("2 device(s)\n", 0), 0u) << makers.output;
    EXPECT_NE(makers.output.find("GPU Name:  HDMI-1\n"), std::string::npos) << makers.output;
}

// The adapters with their LUIDs as "-gpu" takes them.
TEST_F(ListDevicesTool, PrintsTheAdaptersWithTheirSelectors)
{
    const ToolRun run = this->run("");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\nAdapter 0: \"NVIDIA GeForce RTX 3060\"  -gpu \"low:0xC6A1;high:2\"\n"),
              std::string::npos)
        << run.output;
}

// The reason that the process's log gives, not just an empty machine.
TEST_F(ListDevicesTool, SaysWhyASimulationFileIsNotRead)
{
    const ToolRun broken = run("", "adapter\n");
    EXPECT_NE(broken.output.find("Simulated displays: "), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("displays.sim:1: adapter needs 1 word(s)\n"), std::string::npos) << broken.output;
    EXPECT_EQ(run("").output.find("Simulated displays"), std::string::npos);
}

TEST_F(ListDevicesTool, AnswersADeviceQuery)
{
    const ToolRun found = run("--query 'name:solv;serial:937420001'");
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(found.output.rfind("Screen X:   0\n", 0), 0u) << found.output;
    EXPECT_NE(found.output.find("Serial:     937420001\n"), std::string::npos);

    const ToolRun none = run("--query 'index:5'");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.output, "No device matches the query.\n");

    EXPECT_EQ(run("--bogus").exitCode, 2);
}

} // namespace
