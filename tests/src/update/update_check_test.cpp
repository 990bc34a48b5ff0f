// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "support/captured_log.h"

#include "https_test_server.h"

#include "update/quorvel_update.h"
#include "update/update_dialog.h"
#include "src/ui/system_info/system_info_machine.h"
#include "support/qt_test_application.h"

#include <QDesktopServices>
#include <QMetaMethod>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The built-in page as a check shows it with an error text.
QString builtInPage(const QString& error)
{
    return QStringLiteral("<html><body>\n"
                          "<p style=\"text-align:center\">The current version is v3.1.</p>\n"
                          "<p style=\"text-align:center\">Check for updates.</p>\n"
                          "<p style=\"text-align:center\"><a href=\"#showdata\">What information is transmitted?</a></p>\n"
                          "<p style=\"text-align:center;color:red\">") +
           error + QStringLiteral("</p>\n</body></html>\n");
}

const QString contact =
    QStringLiteral("Please <a href=\"mailto:software-support@veltrano.example\">contact support</a>.");

const char* const machineQuery = "?os_name=linux&os_version=6.1&os_dist=Debian%20GNU%2FLinux%2012%20%28bookworm%29"
                                 "&os_release=12&os_bitness=64&version_string=3.1&version_major=3&version_minor=1"
                                 "&version_hotfix=0&version_revision=5664";

class UpdateFacts : public ::testing::Test, public SystemInfoMachine {};

TEST_F(UpdateFacts, QueryAndGlobals)
{
    QuorvelUpdate update;
    EXPECT_EQ(update.query.toStdString(), machineQuery);
    EXPECT_EQ(update.htmlTemplate.size(), 296);
    EXPECT_EQ(update.fillTemplate(update.htmlTemplate, QString()), builtInPage(QString()));

    DeviceInfo device{};
    device.model = DeviceModelTarvo21;
    device.serial = 123;
    update.setDevice(&device);
    update.setParameter("sdk_api", "C++ API");
    update.setParameter("sdk_apiname", "\xC3\xA9t\xC3\xA9 & co");
    update.setParameter("sdk_api", "twice");
    update.setParameter("zoom", 8.1f);
    EXPECT_EQ(update.query.toStdString(), std::string(machineQuery) +
                                              "&device_type=tarvo2.1&device_serial=123&sdk_api=C%2B%2B%20API"
                                              "&sdk_apiname=%C3%A9t%C3%A9%20%26%20co&sdk_api=twice&zoom=8.1");
    // Lua sees the later value, the float widened to double, numbers in Lua's own text.
    EXPECT_EQ(update.fillTemplate(QStringLiteral("%sdk_api%|%zoom%|%os_version%|%device_serial%|%os_bitness%|%sdk_apiname%"),
                                  QString()),
              QStringLiteral("twice|8.1000003814697|6.0999999046326|123|64|\u00E9t\u00E9 & co"));
    EXPECT_EQ(update.lua->stackSize(), 0);
}

TEST_F(UpdateFacts, DevicesAndMissingSystemFacts)
{
    {
        QuorvelUpdate update;
        update.setDevice(nullptr);
        EXPECT_FALSE(update.query.contains(QStringLiteral("device_")));
        DeviceInfo unknown{};
        update.setDevice(&unknown);
        EXPECT_TRUE(update.query.endsWith(QStringLiteral("&device_type=&device_serial=0")));
    }
    // No os-release: the registry reads throw inside, the values stay empty.
    writeFile("etc/os-release", nullptr);
    writeFile("proc/sys/kernel/osrelease", "5.15.0-91-generic\n");
    QuorvelUpdate update;
    EXPECT_TRUE(update.query.startsWith(QStringLiteral("?os_name=linux&os_version=5.15&os_dist=&os_release=0&")));
}

// The server's script and page, run directly.
class UpdateScript : public ::testing::Test {
protected:
    UpdateScript()
    {
        QObject::connect(&update, &QuorvelUpdate::updateResult, [this](const QString& html) { results << html; });
    }
    QString run(const QString& script, const QString& html = QStringLiteral("$error$"))
    {
        results.clear();
        update.runScript(script, html);
        EXPECT_EQ(results.size(), 1) << script.toStdString();
        EXPECT_EQ(update.lua->stackSize(), 0) << script.toStdString();
        return results.value(0);
    }

    QuorvelUpdate update;
    QStringList results;
};

TEST_F(UpdateScript, ContractAndPageFilling)
{
    const QString answered = QStringLiteral("latest_version='3.2' latest_revision=6000 message='new' ");
    const struct {
        QString script;
        QString html;
        QString page;
    } cases[] = {
        {answered, QStringLiteral("no placeholders $error$|$error$"), QStringLiteral("no placeholders |")},
        {answered + QStringLiteral("return 1, 2, 3"), QStringLiteral("[$error$]"), QStringLiteral("[]")},
        {answered, QStringLiteral("%Os_name% %os1% %% %os_name% %message%"),
         QStringLiteral("%Os_name% %os1% %% linux new")},
        {QStringLiteral("latest_revision=1 message='%os_name% %message%'"), QStringLiteral("%message%$error$"),
         QStringLiteral("%os_name% %message%")},
        {QStringLiteral("latest_revision='12' message='m'"), QStringLiteral("$error$"), QString()},
        {QStringLiteral("latest_revision=1.5 message='m'"), QStringLiteral("$error$"), contact},
        {QStringLiteral("latest_revision=0 message='m'"), QStringLiteral("$error$"), contact},
        {QStringLiteral("latest_version='' latest_revision=1 message='m'"), QStringLiteral("$error$"), contact},
        {QStringLiteral("latest_revision=1 message=''"), QStringLiteral("$error$"), contact},
        {QStringLiteral("latest_revision=1"), QStringLiteral("$error$"), contact},
        {answered + QStringLiteral("error='boom'"), QStringLiteral("%error% $error$"),
         QStringLiteral("boom ") + contact},
        {answered + QStringLiteral("error=7"), QStringLiteral("$error$"), contact},
        {QStringLiteral("this is no Lua"), QStringLiteral("$error$"), contact},
        {answered + QStringLiteral("error('raised')"), QStringLiteral("$error$"), contact},
        {answered + QStringLiteral("missing=nil"), QStringLiteral("[%missing%][%print%]$error$"),
         QStringLiteral("[][]")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.script, c.html), c.page) << c.script.toStdString() << " | " << c.html.toStdString();
}

TEST_F(UpdateScript, NothingOfAnEarlierScriptIsKept)
{
    EXPECT_EQ(run(QStringLiteral("error='spoilt' os_name='changed'")), contact);
    EXPECT_EQ(run(QStringLiteral("latest_revision=2 message='m'"), QStringLiteral("%os_name%$error$")),
              QStringLiteral("linux"));
}

// What a script from outside may not do: each ends in the contact fragment,
// touches no file and leaves the process as it was.
TEST_F(UpdateScript, Sandbox)
{
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("update_sandbox_" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const std::string made = (scratch / "made").string();

    // A binary chunk of a script that would answer.
    lua_State* compiler = luaL_newstate();
    luaL_loadstring(compiler, "latest_revision=1 message='m'");
    std::string binary;
    lua_dump(
        compiler,
        [](lua_State*, const void* bytes, size_t size, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
            return 0;
        },
        &binary, 0);
    lua_close(compiler);

    update.luaLimits.instructionBudget = 2'000'000;
    const std::string answer = " latest_revision=1 message='m'";
    const std::string scripts[] = {
        "os.execute('touch " + made + "')" + answer,
        "io.open('" + made + "', 'w')" + answer,
        "require('os')" + answer,
        "package.loadlib('libc.so.6', 'system')" + answer,
        "debug.getregistry()" + answer,
        "dofile('" + made + "')" + answer,
        "load(" + [&] {
            std::string quoted = "\"";
            for (unsigned char c : binary)
                quoted += "\\" + std::to_string(c);
            return quoted + "\")()";
        }() + answer,
        "string.dump(print)" + answer,
        "(''):dump()" + answer,
        "while true do end" + answer,
        "while true do pcall(function() while true do end end) end" + answer,
        "local s = string.rep('x', 1 << 30)" + answer,
        "local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 64) .. i end" + answer,
    };
    for (const std::string& script : scripts) {
        EXPECT_EQ(run(QString::fromStdString(script)), contact) << script;
        EXPECT_FALSE(std::filesystem::exists(made)) << script;
    }
    // A script that is a binary chunk is refused before it runs.
    EXPECT_EQ(run(QString::fromLatin1(binary.data(), int(binary.size()))), contact);
    LuaSandbox sandbox;
    EXPECT_NE(sandbox.run(binary), std::nullopt);
    EXPECT_EQ(sandbox.global("latest_revision").type, LUA_TNIL);
    // The sandbox is still usable after all of it.
    EXPECT_EQ(run(QStringLiteral("latest_revision=3 message='m'")), QString());
    std::filesystem::remove_all(scratch);
}

// The clock ends a run that has no instruction budget.
TEST(LuaSandbox, TheClockEndsALoop)
{
    auto now = std::chrono::steady_clock::time_point();
    LuaLimits limits;
    limits.clock = [&now] {
        now += std::chrono::milliseconds(1);
        return now;
    };
    LuaSandbox sandbox(limits);
    const auto error = sandbox.run("while true do end");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("ran too long"), std::string::npos);
    EXPECT_EQ(sandbox.stackSize(), 0);
}

// The budget ends a loop, also one that catches the limit's error.
TEST(LuaSandbox, TheBudgetEndsLoopsThatCatchItsError)
{
    LuaLimits limits;
    limits.instructionBudget = 100'000;
    LuaSandbox sandbox(limits);
    for (const char* script : {"while true do end", "while true do pcall(function() while true do end end) end",
                               "local s = '' while true do s = string.rep('x', 100) end"}) {
        const auto error = sandbox.run(script);
        ASSERT_TRUE(error.has_value()) << script;
        EXPECT_NE(error->find("ran too long"), std::string::npos) << script << ": " << *error;
    }
    // A huge string is refused by the memory cap instead.
    const auto error = sandbox.run("local s = string.rep('x', 1 << 30)");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("not enough memory"), std::string::npos) << *error;
    EXPECT_EQ(sandbox.run("x = 1"), std::nullopt);
}

std::vector<std::string> ownMethods(const QMetaObject& meta)
{
    std::vector<std::string> methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.push_back(meta.method(i).methodSignature().toStdString());
    return methods;
}

TEST(UpdateMetaObjects, MethodOrder)
{
    EXPECT_EQ(ownMethods(QuorvelUpdate::staticMetaObject),
              (std::vector<std::string>{"versionRevisionChanged()", "versionFileNameChanged()", "updateResult(QString)",
                                        "downloadFinished(QNetworkReply*)", "checkForUpdate()"}));
    EXPECT_EQ(ownMethods(UpdateDialog::staticMetaObject),
              (std::vector<std::string>{"CheckOnline()", "CancelUpdate()", "OnUpdateResult(QString)",
                                        "OnLinkClicked(QString)"}));
}

class LinkRecorder : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { opened << url.toString(); }

public:
    QStringList opened;
};

TEST(UpdateLinks, ShowDataAndAddresses)
{
    QuorvelUpdate update;
    LinkRecorder recorder;
    const char* schemes[] = {"http", "https", "mailto", "file", "smb", "pixolune", "javascript"};
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    for (const char* link : {"https://www.quorvel.example/a", "http://x.example/", "mailto:a@b.example",
                             "file:///etc/passwd", "smb://host/share", "pixolune:run", "javascript:alert(1)", "#x",
                             "HTTPS://upper.example/"})
        update.openLink(QString::fromLatin1(link));
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    EXPECT_EQ(recorder.opened, (QStringList{"https://www.quorvel.example/a", "http://x.example/", "mailto:a@b.example",
                                            "https://upper.example/"}));

    captured_log log("update_links");
    update.setParameter("sdk_api", "a&b c");
    update.openLink(QStringLiteral("#showdata"));
    EXPECT_NE(log.text().find("Message box \"Updata Data Sent\": The following data is sent to our update server:\n"
                              "os_name=linux, os_version="),
              std::string::npos);
    EXPECT_NE(log.text().find(", version_revision=5664, sdk_api=a&b c\n"), std::string::npos) << log.text();
}

// Checks against a loopback HTTPS server.
class UpdateServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::filesystem::temp_directory_path() / ("update_tls_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        trusted = makeTestCertificates(folder, "trusted");
        rogue = makeTestCertificates(folder, "rogue");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    void SetUp() override
    {
        ASSERT_FALSE(trusted.server.isNull());
        ASSERT_FALSE(rogue.server.isNull());
        startServer(trusted);
    }

    void startServer(const TestCertificates& certificates)
    {
        server = std::make_unique<HttpsTestServer>(certificates);
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        update->fileName = QStringLiteral("pixolune.lua");
        update->server = {QStringLiteral("127.0.0.1"), server->serverPort(), {trusted.authority}, 15000};
    }

    // One check: its one result (empty when none came).
    QString check()
    {
        const int before = results.size();
        update->checkForUpdate();
        if (!processEventsUntil([&] { return results.size() > before; }))
            return QString();
        QTest::qWait(50);
        EXPECT_EQ(results.size(), before + 1);
        return results.value(before);
    }

    static std::string jsonReply(const char* code, const char* script, const char* html)
    {
        return std::string("{\"code\":") + code + ",\"script\":\"" + script + "\",\"html\":\"" + html + "\"}";
    }

    static inline std::filesystem::path folder;
    static inline TestCertificates trusted;
    static inline TestCertificates rogue;
    std::unique_ptr<QuorvelUpdate> update = std::make_unique<QuorvelUpdate>();
    std::unique_ptr<HttpsTestServer> server;
    QStringList results;
    QMetaObject::Connection recording =
        QObject::connect(update.get(), &QuorvelUpdate::updateResult, [this](const QString& html) { results << html; });
};

TEST_F(UpdateServer, Replies)
{
    const struct {
        int status;
        std::string body;
        QString page;
    } cases[] = {
        {404, "", builtInPage(QStringLiteral("Failed to connect to update server. (Content Not Found)"))},
        {500, "", builtInPage(QStringLiteral("Failed to connect to update server. (Internal Server Error)"))},
        {301, "", builtInPage(QStringLiteral("Failed to connect to update server."))},
        {302, "", builtInPage(QStringLiteral("Failed to connect to update server."))},
        {303, "", builtInPage(QStringLiteral("Failed to connect to update server."))},
        {305, "", builtInPage(QStringLiteral("Failed to connect to update server."))},
        {307, "", builtInPage(QStringLiteral("Failed to connect to update server."))},
        {308, "", builtInPage(QStringLiteral("Failed to connect to update server."))},
        {304, "", builtInPage(contact)},
        {200, "{not json", builtInPage(contact)},
        {200, "{\"code\":\"success\",\"script\":\"\"}", builtInPage(contact)},
        {200, jsonReply("\"SUCCESS\"", "latest_revision=1 message='m'", "page $error$"), builtInPage(contact)},
        {200, jsonReply("1", "latest_revision=1 message='m'", "page $error$"), builtInPage(contact)},
        {200, jsonReply("\"success\"", "latest_revision=1 message='m'", "page %os_name% [$error$]"),
         QStringLiteral("page linux []")},
    };
    for (const auto& c : cases) {
        server->answer = {c.status, QByteArray::fromStdString(c.body), false};
        EXPECT_EQ(check(), c.page) << c.status << " " << c.body;
    }
    // Every request asked for the update file with the whole query, over TLS.
    ASSERT_EQ(server->targets.size(), int(std::size(cases)));
    EXPECT_EQ(server->targets.front().toStdString(),
              "/wp-json/quorvel_update/v1/file/pixolune.lua" + update->query.toStdString());
    for (unsigned char first : server->firstBytes)
        EXPECT_EQ(first, 0x16);
}

TEST_F(UpdateServer, ConnectionFailures)
{
    // A certificate the trusted authority did not sign: one handshake failure,
    // and nothing but TLS handshakes reached the server.
    startServer(rogue);
    EXPECT_EQ(check(), builtInPage(QStringLiteral("Failed to connect to update server. (SSL Handshake Failed)")));
    EXPECT_TRUE(server->targets.isEmpty());
    EXPECT_FALSE(server->firstBytes.empty());
    for (unsigned char first : server->firstBytes)
        EXPECT_EQ(first, 0x16);

    // A port nobody listens on.
    const quint16 closed = server->serverPort();
    server->close();
    update->server.port = closed;
    EXPECT_EQ(check(), builtInPage(QStringLiteral("Failed to connect to update server. (Connection Refused)")));

    // A server that never answers.
    startServer(trusted);
    server->answer.silent = true;
    update->server.timeoutMilliseconds = 300;
    EXPECT_EQ(check(), builtInPage(QStringLiteral("Failed to connect to update server. (Timeout)")));

    // Without a file name no check starts and no result comes.
    update->fileName.clear();
    update->checkForUpdate();
    QTest::qWait(50);
    EXPECT_EQ(results.size(), 3);
}

TEST_F(UpdateServer, TwoChecksSendTheSameQueryAndADeletedCheckStaysSilent)
{
    server->answer = {200, QByteArray::fromStdString(jsonReply("\"success\"", "latest_revision=1 message='m'", "ok$error$")),
                      false};
    EXPECT_EQ(check(), QStringLiteral("ok"));
    EXPECT_EQ(check(), QStringLiteral("ok"));
    ASSERT_EQ(server->targets.size(), 2);
    EXPECT_EQ(server->targets[0], server->targets[1]);

    server->answer.silent = true;
    update->checkForUpdate();
    ASSERT_TRUE(processEventsUntil([&] { return server->targets.size() == 3; }));
    update.reset();
    QTest::qWait(50);
    EXPECT_EQ(results.size(), 2);
}

} // namespace

#include "update_check_test.moc"
