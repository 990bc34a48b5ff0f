// Stands in for pixolune-update-script in the tests. A script whose first
// line is "-- stand-in: WHAT" makes it do WHAT; with any other script it
// runs as the real program does.
//
// After the real program's confinement, the script runs only when the
// confinement did not kill what comes before it:
//   open a file, open a socket, start a program, start a thread,
//   signal another process, make memory executable, advise merging memory,
//   write to standard error
// In place of the real program:
//   answer 4 MB         a well-formed outcome that shows 4 MB of text
//   answer over caps    a well-formed outcome of 100 paragraphs of 100 characters
//   tell how it runs    answers with its environment and whether it leads
//                       its process group as the message
//   leave a child       writes its own and a child's process id to the file
//                       that the page names, and waits with the child

#include "script_exchange.h"
#include "update_script_program.h"

#include <QByteArray>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

const char standardErrorMarker[] = "the script program wrote this to standard error\n";

const std::map<std::string, std::function<void()>> forbidden = {
    {"open a file", [] { ::open("/dev/null", O_RDONLY | O_CLOEXEC); }},
    {"open a socket", [] { ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }},
    {"start a program", [] { ::execl("/bin/true", "true", nullptr); }},
    {"start a thread", [] { std::thread([] {}).join(); }},
    {"signal another process", [] { ::kill(::getppid(), SIGCONT); }},
    {"make memory executable",
     [] { ::mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0); }},
    {"advise merging memory",
     [] {
         void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         ::madvise(page, 4096, MADV_MERGEABLE);
     }},
    {"write to standard error", [] { (void)!::write(2, standardErrorMarker, sizeof standardErrorMarker - 1); }},
};

ScriptOutcome answering(int paragraphs, int characters)
{
    ScriptOutcome outcome;
    outcome.latestRevision = 1;
    outcome.message = "m";
    outcome.filledPage = "page";
    for (int i = 0; i < paragraphs; ++i) {
        ShownPage::Run run;
        run.text = QString(characters, QLatin1Char('x'));
        outcome.shown.paragraphs.push_back({ShownPage::Alignment::left, {run}});
    }
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    // The request is in a memory file: read here, and again by the real program.
    QByteArray bytes;
    readAvailable(0, bytes, 64 << 20);
    ::lseek(0, 0, SEEK_SET);
    const std::optional<ScriptRequest> request = decodeRequest(bytes);
    const std::string script = request ? request->script : std::string();
    const std::string prefix = "-- stand-in: ";
    const std::string what =
        script.rfind(prefix, 0) == 0 ? script.substr(prefix.size(), script.find('\n') - prefix.size()) : "";

    if (const auto action = forbidden.find(what); action != forbidden.end())
        runUpdateScriptProgram(argc, argv, action->second);
    if (what == "answer 4 MB")
        ::_exit(writeAll(3, encodeOutcome(answering(1, 2 << 20))) ? 0 : 3);
    if (what == "answer over caps")
        ::_exit(writeAll(3, encodeOutcome(answering(100, 100))) ? 0 : 3);
    if (what == "tell how it runs") {
        ScriptOutcome outcome = answering(1, 1);
        outcome.message = "environment:";
        for (char** variable = environ; *variable; ++variable)
            outcome.message += std::string(" ") + *variable;
        outcome.message += ::getpgrp() == ::getpid() ? "; leads its group" : "; in another group";
        ::_exit(writeAll(3, encodeOutcome(outcome)) ? 0 : 3);
    }
    if (what == "leave a child") {
        const pid_t child = ::fork();
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        std::ofstream(request->html) << ::getpid() << ' ' << child << std::endl;
        ::pause();
    }
    runUpdateScriptProgram(argc, argv);
}
