// The update dialog against a broken or hostile update server: scripts that
// escape every limit inside Lua, pages that would fill or load without end,
// and replies without end. Each check ends with the failure text or with a
// page that loaded nothing, the process stays small, and the main loop keeps
// running while the script does.

#include "https_test_server.h"
#include "named_files.h"
#include "opened_files.h"

#include "support/qt_test_application.h"
#include "support/ui_shot.h"
#include "update/quorvel_update.h"
#include "update/shown_page.h"
#include "update/update_dialog.h"
#include "update/update_dialog_form.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The process stays below 500 MiB at its peak. Under AddressSanitizer the
// resident size counts the sanitizer's shadow memory, so it is not looked at.
void expectPeakBelow500MiB()
{
#if !defined(__SANITIZE_ADDRESS__)
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            EXPECT_LT(std::stol(line.substr(6)) / 1024, 500);
        }
    }
#endif
}

// How long a check may take: a stopped script costs its program's CPU
// limit, longer on a busy machine.
constexpr int checkTimeoutMilliseconds = 2 * 60 * 1000;

QByteArray reply(const QString& script, const QString& html)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), QStringLiteral("success")},
                                     {QStringLiteral("script"), script},
                                     {QStringLiteral("html"), html}})
        .toJson(QJsonDocument::Compact);
}

const QString answer = QStringLiteral(" latest_revision=1 message='m'");

class HostileServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::filesystem::current_path() / "hostile";
        std::filesystem::create_directories(folder);
        certificates = makeTestCertificates(folder, "hostile");
        named = std::make_unique<NamedFiles>(folder / "named");
    }
    static void TearDownTestSuite() { named.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(certificates.server.isNull());
        ASSERT_TRUE(named->ready());
        server = std::make_unique<HttpsTestServer>(certificates);
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        dialog = std::make_unique<UpdateDialog>();
        dialog->setUpdateFile("pixolune.lua", nullptr);
        dialog->updater->server = {QStringLiteral("127.0.0.1"), server->serverPort(), {certificates.authority}, 15000};
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        failurePage = dialog->updater->fillTemplate(dialog->updater->htmlTemplate, dialog->updater->contactText);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            if (dialog && dialog->updater->scriptRunning())
                ++ticksWhileScriptRan;
        });
        ticker.start(10);
        opened = std::make_unique<OpenedFiles>(named->folder);
    }

    // One check from a click on the button; the page shown at its end.
    QString check(const QByteArray& body)
    {
        server->answer.body = body;
        ticksWhileScriptRan = 0;
        UpdateDialogForm& ui = *dialog->ui;
        QTest::mouseClick(ui.checkButton, Qt::LeftButton);
        EXPECT_FALSE(ui.checkButton->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ui.checkButton->isEnabled(); }, checkTimeoutMilliseconds))
            << "the check never ended";
        return ui.htmlLabel->text();
    }

    static inline std::filesystem::path folder;
    static inline TestCertificates certificates;
    static inline std::unique_ptr<NamedFiles> named;
    std::unique_ptr<HttpsTestServer> server;
    std::unique_ptr<UpdateDialog> dialog;
    QString failurePage;
    QTimer ticker;
    int ticksWhileScriptRan = 0;
    std::unique_ptr<OpenedFiles> opened;
};

TEST_F(HostileServer, EachCheckEndsWithTheFailureTextOrAPageThatLoadedNothing)
{
    const std::string pages = named->folder.string();
    const QString svgBomb = QStringLiteral("data:image/svg+xml;base64,") +
                            QString::fromLatin1(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" "
                                                           "height=\"30000\"><rect width=\"30000\" height=\"30000\"/></svg>")
                                                    .toBase64());
    const QString nestedTables =
        QStringLiteral("<table border=\"1\"><tr><td>").repeated(20) + QStringLiteral("deep") +
        QStringLiteral("</td></tr></table>").repeated(20);
    const QString nestedBlocks = QStringLiteral("<blockquote><ul><li><div>").repeated(1000) + QStringLiteral("deeper");
    const struct {
        const char* name;
        QString script;
        QString html;
        std::optional<QString> filled; // the filled page that is shown; none: the failure text
        bool stopped;                   // the script runs until its program is killed
    } cases[] = {
        // Escapes from every limit inside Lua.
        {"finalizer-collected",
         QStringLiteral("setmetatable({}, {__gc = function() while true do end end}) collectgarbage()") + answer,
         QStringLiteral("ok$error$"), std::nullopt, true},
        // Left to the end of the interpreter, the finalizer never runs.
        {"finalizer-left", QStringLiteral("setmetatable({}, {__gc = function() while true do end end})") + answer,
         QStringLiteral("ok$error$"), QStringLiteral("ok"), false},
        {"error-handler",
         QStringLiteral("xpcall(function() while true do end end, function() while true do end end)") + answer,
         QStringLiteral("ok$error$"), std::nullopt, true},
        // Globals are read raw.
        {"globals-index", QStringLiteral("setmetatable(_G, {__index = function() while true do end end})") + answer,
         QStringLiteral("%message%[%missing%]$error$"), QStringLiteral("m[]"), false},
        {"string-rep", QStringLiteral("string.rep('', 2^53)") + answer, QStringLiteral("ok"), std::nullopt, true},
        {"table-move", QStringLiteral("table.move({}, 1, 2^53, 1, {})") + answer, QStringLiteral("ok"), std::nullopt,
         true},
        {"pattern", QStringLiteral("(\"a\"):rep(3000):find((\"a-\"):rep(12)..\"b\")") + answer, QStringLiteral("ok"),
         std::nullopt, true},
        // Page filling without end.
        {"value-bomb", QStringLiteral("latest_revision=1 message=string.rep('x', 7 * 1024 * 1024)"),
         QStringLiteral("%message%").repeated(200), std::nullopt, false},
        {"placeholder-bomb", answer, QStringLiteral("%a%").repeated(300000), std::nullopt, false},
        // What a page would load.
        {"dev-zero", answer, QStringLiteral("before<img src=\"/dev/zero\">after$error$"),
         QStringLiteral("beforeafter"), false},
        {"fifo", answer, QString::fromStdString("before<img src=\"" + pages + "/fifo\">after$error$"),
         QStringLiteral("beforeafter"), false},
        {"svg-bomb", answer, QStringLiteral("before<img src=\"") + svgBomb + QStringLiteral("\">after$error$"),
         QStringLiteral("beforeafter"), false},
        {"file-url", answer,
         QString::fromStdString("<link rel=\"stylesheet\" href=\"file://" + pages + "/style.css\"/><body background=\"" +
                                pages + "/picture.png\">before<img src=\"file://" + pages + "/picture.png\">after$error$"),
         QStringLiteral("beforeafter"), false},
        // Nesting whose layout took minutes.
        {"nested-tables", answer, nestedTables + QStringLiteral("$error$"), QStringLiteral("deep"), false},
        {"nested-blocks", answer, nestedBlocks + QStringLiteral("$error$"), QStringLiteral("deeper"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString page = check(reply(c.script, c.html));
        const QString expected = c.filled ? shownPageHtml(shownPageOf(*c.filled)) : failurePage;
        EXPECT_EQ(page.toStdString(), expected.toStdString());
        if (c.stopped) {
            EXPECT_GE(ticksWhileScriptRan, 3) << "the main loop waited for the script";
        }
        QTest::qWait(50);
        saveUiShot(dialog.get(), QStringLiteral("update-hostile-") + QLatin1String(c.name));
        EXPECT_EQ(opened->names(), std::vector<std::string>{});
        expectPeakBelow500MiB();
    }
}

// A reply longer than 1 MiB ends the check as soon as that much has come.
TEST_F(HostileServer, ALongReplyEndsTheCheck)
{
    server->answer.streamedLength = 50'000'000;
    EXPECT_EQ(check(reply(answer, QStringLiteral("ok"))).toStdString(), failurePage.toStdString());
    saveUiShot(dialog.get(), QStringLiteral("update-hostile-long-reply"));
    expectPeakBelow500MiB();
}

// Closing the dialog while a script loops: the program is killed and
// collected at once.
TEST_F(HostileServer, ClosingWhileTheScriptLoopsEndsItsProgram)
{
    server->answer.body = reply(QStringLiteral("string.rep('', 2^53)"), QStringLiteral("ok"));
    QTest::mouseClick(dialog->ui->checkButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->updater->scriptRunning(); }, checkTimeoutMilliseconds));
    dialog.reset();
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
