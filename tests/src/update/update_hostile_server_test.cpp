// The update dialog against a broken or hostile update server: scripts that
// escape every limit inside Lua, pages that would fill or load without end,
// and replies without end. Each check ends with the failure text or with a
// page that loaded nothing, the process stays small, and the main loop keeps
// running while the script does.

#include "connect_test_proxy.h"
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
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QScrollArea>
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

// The process's peak resident size so far, in MiB. Under AddressSanitizer
// it counts the sanitizer's shadow memory, so it is not looked at: 0.
long peakResidentMiB()
{
#if !defined(__SANITIZE_ADDRESS__)
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
#endif
    return 0;
}

void expectPeakBelow500MiB()
{
    EXPECT_LT(peakResidentMiB(), 500);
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

// A reply without end in any of its parts, or compressed though it was asked
// not to be, ends the check with the failure text as soon as a cap is
// passed, and costs the process little.
TEST_F(HostileServer, RepliesPastTheirCapsEndTheCheck)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // 8 MiB of blanks in 8 KiB.
    const QByteArray deflated = qCompress(QByteArray(8 << 20, ' '), 9).mid(4);
    const struct {
        const char* name;
        HttpsTestServer::Answer answer;
    } cases[] = {
        {"long-body", {200, reply(answer, QStringLiteral("ok")), false, 50'000'000, {}, {}}},
        {"endless-head", {200, {}, false, 0, ok, ("X-Filler: " + QByteArray(1000, 'h') + "\r\n").repeated(64)}},
        {"endless-chunk-size", {200, {}, false, 0, chunked, QByteArray(64 * 1024, '0')}},
        {"endless-small-chunks", {200, {}, false, 0, chunked, QByteArray("1\r\nb\r\n").repeated(10000)}},
        {"compressed",
         {200, {}, false, 0,
          ok + "Content-Encoding: deflate\r\nContent-Length: " + QByteArray::number(deflated.size()) + "\r\n\r\n" +
              deflated,
          {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = peakResidentMiB();
        server->answer = c.answer;
        EXPECT_EQ(check(c.answer.body).toStdString(), failurePage.toStdString());
        EXPECT_LE(peakResidentMiB() - before, 100);
        QTest::qWait(50);
        saveUiShot(dialog.get(), QStringLiteral("update-hostile-") + QLatin1String(c.name));
    }
}

// An HTTP proxy's answer to CONNECT without end ends the check with the
// failure text as soon as it passes the cap on a head, and costs the process
// little.
TEST_F(HostileServer, ProxyAnswersPastTheHeadCapEndTheCheck)
{
    ConnectTestProxy proxy(server->serverPort());
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost, 0));
    dialog->updater->networkManager->setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.serverPort()));
    const struct {
        const char* name;
        ConnectTestProxy::Answer answer;
    } cases[] = {
        {"endless-status-line", {"HTTP/1.1 200 ", QByteArray(64 * 1024, 'o'), false}},
        {"endless-header-lines",
         {"HTTP/1.1 200 OK\r\n", ("X-Filler: " + QByteArray(1000, 'h') + "\r\n").repeated(64), false}},
        {"endless-header-line", {"HTTP/1.1 200 OK\r\nX-Filler: ", QByteArray(64 * 1024, 'h'), false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        proxy.answer = c.answer;
        const int requests = proxy.requests.size();
        const long before = peakResidentMiB();
        EXPECT_EQ(check(reply(answer, QStringLiteral("ok"))).toStdString(), failurePage.toStdString());
        EXPECT_LE(peakResidentMiB() - before, 100);
        EXPECT_GT(proxy.requests.size(), requests) << "the check went through the proxy";
        EXPECT_TRUE(server->targets.isEmpty());
    }
}

// A word longer than the dialog is wide wraps at the dialog's width, and the
// dialog keeps its size.
TEST_F(HostileServer, ALongWordWrapsAtTheDialogsWidth)
{
    const QSize size = dialog->size();
    const QString word(4000, QLatin1Char('w'));
    EXPECT_EQ(check(reply(answer, word + QStringLiteral("$error$"))).toStdString(),
              shownPageHtml(shownPageOf(word)).toStdString());
    QTest::qWait(50);
    EXPECT_EQ(dialog->size(), size);
    EXPECT_LE(dialog->minimumSizeHint().width(), size.width());
    const QImage shot = saveUiShot(dialog.get(), QStringLiteral("update-hostile-long-word"));
    // The word fills line after line of the page.
    const QRect label = dialog->ui->htmlScrollArea->geometry();
    int lines = 0;
    bool inLine = false;
    for (int y = label.top(); y <= label.bottom(); ++y) {
        const bool dark = darkestGrey(shot, QRect(label.left(), y, label.width(), 1)) < 100;
        lines += dark && !inLine;
        inLine = dark;
    }
    EXPECT_GE(lines, 3);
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
