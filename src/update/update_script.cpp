// The server's script and page: the script runs in a fresh sandboxed
// interpreter, its globals fill the page, and the shown page's links open.

#include "quorvel_update.h"

#include "process/message_box.h"
#include "update_log.h"

#include <QDesktopServices>
#include <QRegExp>
#include <QUrl>

namespace {

bool isText(const LuaSandbox::Global& global)
{
    return global.type == LUA_TSTRING || global.type == LUA_TNUMBER;
}

} // namespace

void QuorvelUpdate::runScript(const QString& script, const QString& html)
{
    latestVersion = QStringLiteral("unknown");
    latestRevision = 0;
    message.clear();
    // Nothing of an earlier script is kept.
    freshInterpreter();
    if (const auto error = lua->run(script.toUtf8().toStdString())) {
        logUpdateDebug(QStringLiteral("  LUA error:") + QString::fromUtf8(error->data(), int(error->size())));
    } else {
        if (isText(lua->global("error"))) {
            emit updateResult(fillTemplate(html, contactText));
            return;
        }
        const LuaSandbox::Global version = lua->global("latest_version");
        if (isText(version))
            latestVersion = QString::fromStdString(version.text);
        const LuaSandbox::Global revision = lua->global("latest_revision");
        if (revision.type != LUA_TNIL)
            latestRevision = int32_t(revision.integer.value_or(0));
        const LuaSandbox::Global text = lua->global("message");
        if (isText(text))
            message = QString::fromStdString(text.text);
        logUpdateDebug(QStringLiteral("  VAR error:"));
        logUpdateDebug(QStringLiteral("  VAR latest_version:") + (isText(version) ? latestVersion : QString()));
        logUpdateDebug(QStringLiteral("  VAR latest_revision:") + QString::number(latestRevision));
        logUpdateDebug(QStringLiteral("  VAR message:") + message);
    }
    const bool answered = !latestVersion.isEmpty() && latestRevision > 0 && !message.isEmpty();
    emit updateResult(fillTemplate(html, answered ? QString() : contactText));
}

QString QuorvelUpdate::fillTemplate(const QString& html, const QString& errorText)
{
    QString page = html;
    const QRegExp placeholder(QStringLiteral("(%[a-z_]+%)"));
    int position = 0;
    while ((position = placeholder.indexIn(page, position)) != -1) {
        const int length = placeholder.matchedLength();
        const LuaSandbox::Global global = lua->global(page.mid(position + 1, length - 2).toStdString());
        const QString value = isText(global) ? QString::fromStdString(global.text) : QString();
        page.replace(position, length, value);
        // What a value brings is never expanded again.
        position += value.size();
    }
    page.replace(QStringLiteral("$error$"), errorText);
    logUpdateDebug(QStringLiteral("  HTML:\r\n") + page);
    return page;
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
    const QString facts = QUrl::fromPercentEncoding(query.mid(1).replace(QLatin1Char('&'), QStringLiteral(", ")).toUtf8());
    show_message_box(L"Updata Data Sent",
                     (QStringLiteral("The following data is sent to our update server:\n") + facts).toStdWString(),
                     mb_ok, mb_icon_information);
}
