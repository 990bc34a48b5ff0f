// The server's script and page: the script runs in the script program, in a
// fresh sandboxed interpreter; its globals fill the page there, and what is
// shown of it comes back. The shown page's links open here.

#include "quorvel_update.h"

#include "page_filling.h"
#include "process/message_box.h"
#include "script_process.h"
#include "update_log.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Long enough for a script that uses its second of run time on a busy
// machine; the program's CPU limit normally ends a runaway script first.
constexpr std::chrono::seconds scriptWallClock(10);

} // namespace

// Resets the results first, so a run that fails keeps "unknown", 0 and an empty message. Then it
// packs the script, the page, the contact text, the parameters and the Lua limits into a request
// and starts it in the script program under a ten-second wall clock. The callback receives either
// an outcome or a failure text.
void QuorvelUpdate::runScript(const QString& script, const QString& html)
{
    latestVersion = QStringLiteral("unknown");
    latestRevision = 0;
    message.clear();
    ScriptRequest request;
    request.script = script.toUtf8().toStdString();
    request.html = html.toUtf8().toStdString();
    request.contactText = contactText.toUtf8().toStdString();
    request.parameters = parameters_;
    request.memoryBytes = luaLimits.memoryBytes;
    request.runTimeNanoseconds = std::chrono::nanoseconds(luaLimits.runTime).count();
    request.instructionBudget = luaLimits.instructionBudget;
    // Any earlier run still held is deleted before the new one starts, so script_ holds at most
    // one process.
    delete script_;
    ScriptProcess* run = new ScriptProcess(
        scriptProgram, encodeRequest(request), scriptWallClock,
        [this](std::optional<ScriptOutcome> outcome, const QString& failure) {
            // deleteLater defers the deletion to the event loop, since this callback may be
            // running inside that very object. script_ is nulled before scriptFinished, so a new
            // run started from the result does not delete it a second time.
            script_->deleteLater();
            script_ = nullptr;
            scriptFinished(outcome, failure);
        },
        this);
    script_ = run;
}

// Falls back to the built-in page, with the contact text as its error, when there is no outcome or
// no filled page. Otherwise it shows the shown page rebuilt by shownPageHtml. A Lua error or a set
// error variable only keeps the reset results; the page is still shown.
void QuorvelUpdate::scriptFinished(const std::optional<ScriptOutcome>& outcome, const QString& failure)
{
    if (!outcome) {
        logUpdateDebug(QStringLiteral("  LUA error:") + failure);
        emit updateResult(fillTemplate(htmlTemplate, contactText));
        return;
    }
    if (outcome->luaError) {
        logUpdateDebug(QStringLiteral("  LUA error:") + QString::fromStdString(*outcome->luaError));
    } else if (!outcome->errorSet) {
        if (outcome->latestVersion)
            latestVersion = QString::fromStdString(*outcome->latestVersion);
        latestRevision = outcome->latestRevision;
        message = QString::fromStdString(outcome->message);
        // Always logged empty, because this branch runs only when no error was set.
        logUpdateDebug(QStringLiteral("  VAR error:"));
        logUpdateDebug(QStringLiteral("  VAR latest_version:") +
                       QString::fromStdString(outcome->latestVersion.value_or(std::string())));
        logUpdateDebug(QStringLiteral("  VAR latest_revision:") + QString::number(latestRevision));
        logUpdateDebug(QStringLiteral("  VAR message:") + message);
    }
    // A missing filled page means it went over one of the three byte caps, which are logged with
    // their sizes.
    if (!outcome->filledPage) {
        logUpdateDebug(QStringLiteral("  HTML: over its caps (page ") + QString::number(maxPageTemplateBytes) +
                       QStringLiteral(", value ") + QString::number(maxPageValueBytes) +
                       QStringLiteral(", filled page ") + QString::number(maxFilledPageBytes) +
                       QStringLiteral(" bytes)"));
        emit updateResult(fillTemplate(htmlTemplate, contactText));
        return;
    }
    logUpdateDebug(QStringLiteral("  HTML:\r\n") + QString::fromStdString(*outcome->filledPage));
    // The filled HTML is only logged; what is shown is the capped page rebuilt from runs.
    emit updateResult(shownPageHtml(outcome->shown));
}

// Fills the page in this process with *lua, which must be set. A page that fillPage rejects gives
// an empty string, so the label shows nothing.
QString QuorvelUpdate::fillTemplate(const QString& html, const QString& errorText)
{
    const std::optional<std::string> page =
        fillPage(html.toUtf8().toStdString(), *lua, errorText.toUtf8().toStdString());
    const QString filled = page ? QString::fromStdString(*page) : QString();
    logUpdateDebug(QStringLiteral("  HTML:\r\n") + filled);
    return filled;
}

void QuorvelUpdate::openLink(const QString& link)
{
    if (!link.startsWith(QLatin1Char('#'))) {
        const QUrl url(link, QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
            QDesktopServices::openUrl(url);
        return;
    }
    if (link != QLatin1String("#showdata"))
        return;
    // Drops the query's first character, turns '&' into ", " and only then percent-decodes. For
    // example "?a=1&b=%20x" gives "a=1, b= x", and an encoded %26 becomes "&" without splitting.
    const QString facts = QUrl::fromPercentEncoding(query.mid(1).replace(QLatin1Char('&'), QStringLiteral(", ")).toUtf8());
    show_message_box(L"Updata Data Sent",
                     (QStringLiteral("The following data is sent to our update server:\n") + facts).toStdWString(),
                     mb_ok, mb_icon_information);
}
