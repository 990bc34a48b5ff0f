/*
 * Runs the device-listing tool as a child process on simulated display machines and checks its
 * printed output and exit codes. Each test writes a simulation file into the fixture's folder and
 * passes its path through the PIXOLUNE_SIM_DISPLAYS environment variable. The tool runs under a
 * 30-second timeout, with stderr merged into stdout so that logged reasons can be checked as well.
 * The tests cover device listings, adapter selectors for the -gpu option, selectors that survive a
 * shell unchanged, unreadable simulation files and device queries.
 */
#include "detection_topology.h"
#include "sim_fixture.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// What a shell command writes to stdout, and its exit code.
ToolRun shellRun(const std::string& command)
{
    // exitCode stays -1 with empty output if the pipe cannot be opened, or if the child does not
    // exit normally.
    ToolRun result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    // Reads until fread returns 0, at end of stream or on error.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class ListDevicesTool : public SimFolder {
protected:
    // Runs the tool on the simulated displays of `machine`.
    ToolRun run(const std::string& arguments, const char* machine = twoAdaptersTwoSlms)
    {
        // The machine text is written to displays.sim in the fixture's folder, and that file's
        // path is then handed to the tool.
        return runOn(write("displays.sim", machine), arguments);
    }

    // Runs the tool on the simulated displays that `file` describes.
    ToolRun runOn(const std::filesystem::path& file, const std::string& arguments)
    {
        // The trailing 2>&1 puts the tool's log on the pipe, and timeout keeps a hung tool from
        // stalling the test run.
        return shellRun("PIXOLUNE_SIM_DISPLAYS='" + file.string() + "' timeout 30 " + fromProgramFolder(LIST_DEVICES_TOOL).string() + " " +
                        arguments + " 2>&1");
    }
};

TEST_F(ListDevicesTool, PrintsTheSimulatedDevices)
{
    const ToolRun all = run("--all");
    EXPECT_EQ(all.exitCode, 0) << all.output;
    // rfind with position 0 checks that the output starts with this text.
    EXPECT_EQ(all.output.rfind("3 device(s)\n\nDevice 0\nScreen X:   0\n", 0), 0u) << all.output;
    for (const char* line : {"Name:       DELL U2720Q\n", "Name:       QUORVEL TARVO-2.1 SLM\n",
                             "Name:       QUORVEL SOLV-2 SLM\n", "Mirror: DELL U2720Q  Pos: 0x0  Res: 1920x1080@60Hz\n",
                             "\nDevice 2\n"})
        EXPECT_NE(all.output.find(line), std::string::npos) << line;
    // Only --debug prints the GPU name line.
    EXPECT_EQ(all.output.find("GPU Name:"), std::string::npos);

    const ToolRun makers = run("--debug");
    // Without --all, one of the three devices is left out and two are listed.
    EXPECT_EQ(makers.output.rfind("2 device(s)\n", 0), 0u) << makers.output;
    EXPECT_NE(makers.output.find("GPU Name:  HDMI-1\n"), std::string::npos) << makers.output;
}

// The adapters with their LUIDs as "-gpu" takes them.
TEST_F(ListDevicesTool, PrintsTheAdaptersWithTheirSelectors)
{
    const ToolRun run = this->run("");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\nAdapter 0: \"NVIDIA GeForce RTX 3060\"  -gpu 'low:0xC6A1;high:2'\n"),
              std::string::npos)
        << run.output;
}

// An adapter that its own LUID cannot select is said to be so, with a
// selector that picks it where one exists.
TEST_F(ListDevicesTool, OffersAnotherSelectorWhereTheLuidCannotSelect)
{
    const ToolRun run = this->run("", R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 desc="NVIDIA GeForce RTX 3060 Ti"
adapter any  pci=10DE:2204 luid=0:0 desc="NVIDIA GeForce RTX 3090"
adapter none pci=1002:73BF luid=0:-1 desc="AMD Radeon RX 6900 XT"
adapter twin pci=10DE:2204 luid=0:0 desc="NVIDIA GeForce RTX 3090"
adapter igpu pci=8086:9BC8 luid=0x77 desc="Intel(R) UHD Graphics 630"
adapter same pci=10DE:2504 luid=0x77 desc="NVIDIA GeForce RTX 3060"
adapter copy pci=8086:9BC8 luid=0x77 desc="Intel(R) UHD Graphics 630"
)");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // If the heading is missing, the min picks the output's size, and substr then gives an empty
    // string that fails the comparison below.
    const std::string adapters = run.output.substr(std::min(run.output.find("\n7 adapter(s)\n"), run.output.size()));
    // The expected selectors follow these rules. A unique LUID selects an adapter directly. LUID
    // 0:0 (any) or 0:-1 (no search) falls back to the name when the name is unique. A LUID shared
    // with an earlier adapter is combined with the name. Adapters that neither the name nor the
    // LUID sets apart get no selector.
    EXPECT_EQ(adapters, "\n7 adapter(s)\n"
                        "Adapter 0: \"NVIDIA GeForce RTX 3060 Ti\"  -gpu 'low:0xC6A1;high:2'\n"
                        "Adapter 1: \"NVIDIA GeForce RTX 3090\"  LUID 0x0:0 means any adapter; "
                        "-gpu 'name:NVIDIA GeForce RTX 3090'\n"
                        "Adapter 2: \"AMD Radeon RX 6900 XT\"  LUID 0x0:-1 means no search; "
                        "-gpu 'name:AMD Radeon RX 6900 XT'\n"
                        "Adapter 3: \"NVIDIA GeForce RTX 3090\"  LUID 0x0:0 means any adapter; no -gpu selector picks it\n"
                        "Adapter 4: \"Intel(R) UHD Graphics 630\"  -gpu 'low:0x77;high:0'\n"
                        "Adapter 5: \"NVIDIA GeForce RTX 3060\"  LUID 0x77:0 is adapter 4's too; "
                        "-gpu 'name:NVIDIA GeForce RTX 3060;low:0x77;high:0'\n"
                        "Adapter 6: \"Intel(R) UHD Graphics 630\"  LUID 0x77:0 is adapter 4's too; "
                        "no -gpu selector picks it\n");
}

// A selector pasted into a shell reaches the process as printed: the shell
// expands nothing in it, whatever the adapter's description holds.
TEST_F(ListDevicesTool, PrintsSelectorsThatAShellLeavesAsTheyAre)
{
    // The description holds a single quote, a variable, a command substitution and a backslash,
    // each of which a shell could otherwise change.
    const std::string description = "It's $HOME, `echo no` and \\x";
    const ToolRun run = this->run("", ("adapter odd pci=10DE:2204 luid=0:0 desc=\"" + description + "\"\n").c_str());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const size_t at = run.output.find(" -gpu ");
    ASSERT_NE(at, std::string::npos) << run.output;
    // The selector is the text after " -gpu " (6 characters) up to the end of that line.
    const std::string selector = run.output.substr(at + 6, run.output.find('\n', at) - at - 6);
    // printf '%s' prints the argument exactly as the shell passed it, so any quoting fault would
    // show up as a difference.
    EXPECT_EQ(shellRun("printf '%s' " + selector).output, "name:" + description) << run.output;
}

// The reason that the process's log gives, not just an empty machine, and
// an exit code that says the machine was not read.
TEST_F(ListDevicesTool, SaysWhyASimulationFileIsNotRead)
{
    std::filesystem::create_directories(folder / "a folder");
    const struct {
        const char* name;
        std::filesystem::path file;
        std::string reason;
    } cases[] = {
        {"a line that cannot be parsed", write("displays.sim", "adapter\n"), "displays.sim:1: adapter needs 1 word(s)\n"},
        {"no such file", folder / "missing.sim", "missing.sim: cannot be read\n"},
        {"a folder", folder / "a folder", "a folder: cannot be read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both a plain listing and a query must fail the same way when the file cannot be read.
        for (const char* arguments : {"", "--query name:tarvo"}) {
            const ToolRun broken = runOn(c.file, arguments);
            EXPECT_EQ(broken.exitCode, 3) << broken.output;
            EXPECT_EQ(broken.output.rfind("Simulated displays: ", 0), 0u) << broken.output;
            EXPECT_NE(broken.output.find(c.reason), std::string::npos) << broken.output;
        }
    }
    // A readable file produces no such message.
    EXPECT_EQ(run("").output.find("Simulated displays"), std::string::npos);
}

TEST_F(ListDevicesTool, AnswersADeviceQuery)
{
    const ToolRun found = run("--query 'name:solv;serial:937420001'");
    EXPECT_EQ(found.exitCode, 0);
    // A match prints only that device's block, so the output begins with its first line.
    EXPECT_EQ(found.output.rfind("Screen X:   0\n", 0), 0u) << found.output;
    EXPECT_NE(found.output.find("Serial:     937420001\n"), std::string::npos);

    const ToolRun none = run("--query 'index:5'");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.output, "No device matches the query.\n");

    // An unknown option gives exit code 2, which differs from no match (1) and from an unreadable
    // simulation file (3).
    EXPECT_EQ(run("--bogus").exitCode, 2);
}

} // namespace
