#include "update_script_program.h"

#include "lua_sandbox.h"
#include "script_confinement.h"
#include "script_exchange.h"

#include <QByteArray>
#include <QFontDatabase>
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

// Runs once what a script and its page use, so that whatever the
// interpreter, the C library and Qt load from files or set up on first use
// (the font database, the HTML and style sheet parsers, number formatting,
// the buffer of standard output) is there before the program is confined.
void warmUp(const LuaLimits& limits)
{
    QFontDatabase().families();
    ScriptRequest request;
    request.script = "print(tostring(1.5), string.format('%5.2f %d %q', 1, 2, 'x'), ('ab'):rep(3):find('b+'),"
                     " utf8.char(228), math.floor(2.5), table.concat({1, 2}, ','))"
                     " latest_version = '1' latest_revision = 1 message = 'm'";
    request.html = "<html><head><style>p { color: red; background-image: url(x.png) }</style>"
                   "<link rel=\"stylesheet\" href=\"x.css\"/></head><body bgcolor=\"#fff\">"
                   "<h1>h</h1><p align=\"center\" dir=\"rtl\" lang=\"ar\"><b>b</b><i>i</i><u>u</u><s>s</s>"
                   "<font color=\"red\" face=\"Sans\" size=\"+1\">f</font><span style=\"font-size:12pt;"
                   "font-family:Serif;color:rgb(1,2,3)\">s</span><a href=\"https://x.example\">a</a><br/>"
                   "<img src=\"x.png\" width=\"2\" height=\"2\"/>&nbsp;&amp;&#228;</p>"
                   "<table border=\"1\"><tr><td>c</td></tr></table><ul><li>l</li></ul><ol><li>o</li></ol>"
                   "<pre>p</pre><blockquote>q</blockquote><hr/><div>%message%$error$</div></body></html>";
    LuaSandbox lua(limits);
    encodeOutcome(evaluateScript(request, lua));
}

} // namespace

void runUpdateScriptProgram(int argc, char** argv, const std::function<void()>& afterConfinement)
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
    warmUp(limitsOf(*request));
    if (!confineScriptRun())
        ::_exit(4);
    if (afterConfinement)
        afterConfinement();
    const ScriptOutcome outcome = evaluateScript(*request, *lua);
    ::_exit(writeAll(3, encodeOutcome(outcome)) ? 0 : 3);
}
