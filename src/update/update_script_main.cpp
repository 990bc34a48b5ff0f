// pixolune-update-script: runs one update-server script for the display
// process, which starts it beside its own executable. The script may do what
// no limit inside Lua stops (loop in a finalizer, in an error handler or in
// one call into the C library), so this program puts hard limits on itself
// before it reads anything, and the display process kills it after a wall
// clock: a script can only end this program, never stall the display process.
//
// Standard input: the request (script_exchange.h). Descriptor 3: the outcome.
// Nothing is written when the request cannot be read.

#include "lua_sandbox.h"
#include "script_exchange.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr rlim_t cpuSeconds = 2;
constexpr rlim_t addressSpaceBytes = rlim_t(256) << 20;
constexpr qsizetype maxRequestBytes = 4 << 20;

bool limit(int resource, rlim_t value)
{
    const rlimit hard{value, value};
    return ::setrlimit(resource, &hard) == 0;
}

// The sanitizers reserve terabytes of address space for their shadow memory.
bool limitAddressSpace()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return limit(RLIMIT_AS, addressSpaceBytes);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    // At the CPU limit the kernel kills the program; a killed script leaves no core file.
    if (!limit(RLIMIT_CPU, cpuSeconds) || !limitAddressSpace() || !limit(RLIMIT_CORE, 0))
        ::_exit(2);
    // What Qt's HTML parser says of a page is of no use to anyone.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Qt's HTML parser asks the application for its thread and its palette;
    // the platform without a screen is enough for that.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QGuiApplication application(argc, argv);

    QByteArray bytes;
    if (readAvailable(0, bytes, maxRequestBytes) != ReadStop::ended)
        ::_exit(2);
    const std::optional<ScriptRequest> request = decodeRequest(bytes);
    if (!request)
        ::_exit(2);
    // Never closed, and the program ends with _exit: closing the interpreter
    // would run the script's finalizers.
    auto* lua = new LuaSandbox(limitsOf(*request));
    const ScriptOutcome outcome = evaluateScript(*request, *lua);
    ::_exit(writeAll(3, encodeOutcome(outcome)) ? 0 : 3);
}
