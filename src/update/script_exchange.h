#pragma once
// What the update check hands to the program that runs the server's script
// (update_script_main.cpp), and what that program hands back: the script's
// results, the filled page and what of it is shown.

#include "lua_sandbox.h"
#include "page_filling.h"
#include "shown_page.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ScriptRequest {
    std::string script;      // UTF-8
    std::string html;        // UTF-8
    std::string contactText; // the error text of a page without a usable answer
    std::vector<std::pair<std::string, LuaValue>> parameters;
    uint64_t memoryBytes = 0;
    int64_t runTimeNanoseconds = 0;
    uint64_t instructionBudget = 0;
};

struct ScriptOutcome {
    std::optional<std::string> luaError;      // the script did not compile or raised an error
    bool errorSet = false;                    // it set "error" to a string or a number
    std::optional<std::string> latestVersion; // "latest_version" when it is a string or a number
    int32_t latestRevision = 0;
    std::string message;
    std::optional<std::string> filledPage;    // nullopt: the page was over its caps
    ShownPage shown;
};

// The outcome's texts besides the pages (the Lua error, the version and the
// message), which only the log shows, are cut to this many bytes.
inline constexpr qsizetype maxOutcomeTextBytes = 4096;

// The longest outcome in its stream form: the three texts, each with its
// length and presence, the flag and the revision, the filled page under its
// cap and the shown page under its caps (shown_page.h).
inline constexpr qsizetype maxOutcomeBytes =
    3 * (1 + 4 + maxOutcomeTextBytes) + 1 + 4 + (1 + 4 + qsizetype(maxFilledPageBytes)) + maxShownPageBytes;

LuaLimits limitsOf(const ScriptRequest& request);

// Runs the script in the interpreter, which holds nothing yet, reads its
// results and fills the page; the outcome keeps to its caps.
ScriptOutcome evaluateScript(const ScriptRequest& request, LuaSandbox& lua);

// Writes all the bytes to a descriptor; false when it cannot.
bool writeAll(int fd, const QByteArray& bytes);

// Why readAvailable stopped.
enum class ReadStop { ended, wouldBlock, failed, tooLong };
// Appends what a descriptor holds to `bytes`, until its end, until a
// non-blocking descriptor has nothing more for now, or until `bytes` would
// grow past `maxBytes`.
ReadStop readAvailable(int fd, QByteArray& bytes, qsizetype maxBytes);

QByteArray encodeRequest(const ScriptRequest& request);
std::optional<ScriptRequest> decodeRequest(const QByteArray& bytes);
QByteArray encodeOutcome(const ScriptOutcome& outcome);
// The outcome cut to its caps again: it comes from a program that ran a
// script from outside.
std::optional<ScriptOutcome> decodeOutcome(const QByteArray& bytes);
