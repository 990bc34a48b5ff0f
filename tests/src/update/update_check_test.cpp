// Before any Qt header: the log entry has a member that Qt's "emit" keyword would hide.
#include "support/captured_log.h"

#include "connect_test_proxy.h"
#include "https_test_server.h"
#include "externals/moniselect/src/lib/ui/comma_locale.h"
#include "link_recorder.h"
#include "named_files.h"
#include "opened_files.h"

#include "update/http_reply_reader.h"
#include "update/page_filling.h"
#include "update/quorvel_update.h"
#include "update/script_process.h"
#include "update/shown_page.h"
#include "update/update_dialog.h"
#include "src/ui/system_info/system_info_machine.h"
#include "support/file_text.h"
#include "support/program_folder.h"
#include "support/qt_test_application.h"
#include "support/ui_shot.h"

#include <QDesktopServices>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// The built-in page as a check shows it with an error text.
QString builtInPage(const QString& error)
{
    // The built-in page as the tests expect it: version line, prompt, the #showdata link, and the
    // error text in a red centred paragraph. With an empty error it must equal the built-in
    // template filled with no error.
    return QStringLiteral("<html><body>\n"
                          "<p style=\"text-align:center\">The current version is v3.1.</p>\n"
                          "<p style=\"text-align:center\">Check for updates.</p>\n"
                          "<p style=\"text-align:center\"><a href=\"#showdata\">What information is transmitted?</a></p>\n"
                          "<p style=\"text-align:center;color:red\">") +
           error + QStringLiteral("</p>\n</body></html>\n");
}

// The error fragment that most failing checks and scripts end with; cases compare against it
// either inside builtInPage or passed through shown().
const QString contact =
    QStringLiteral("Please <a href=\"mailto:software-support@veltrano.example\">contact support</a>.");

// What the dialog is given of a filled server page.
QString shown(const QString& filledPage)
{
    // Applies the same reduction the dialog gets, so that expected pages compare with what the
    // script path returns.
    return shownPageHtml(shownPageOf(filledPage));
}

// The query expected for the fixture's faked system facts: the spaces, slashes and parentheses of
// the distribution name are percent-encoded.
const char* const machineQuery = "?os_name=linux&os_version=6.1&os_dist=Debian%20GNU%2FLinux%2012%20%28bookworm%29"
                                 "&os_release=12&os_bitness=64&version_string=3.1&version_major=3&version_minor=1"
                                 "&version_hotfix=0&version_revision=5664";

// Combines a gtest fixture with SystemInfoMachine, so each test gets the faked system facts and
// writeFile().
class UpdateFacts : public ::testing::Test, public SystemInfoMachine {};

TEST_F(UpdateFacts, QueryAndGlobals)
{
    QuorvelUpdate update;
    EXPECT_EQ(update.query.toStdString(), machineQuery);
    // Pins the built-in template's length, so any edit to it shows up here.
    EXPECT_EQ(update.htmlTemplate.size(), 296);
    EXPECT_EQ(update.fillTemplate(update.htmlTemplate, QString()), builtInPage(QString()));

    // Value-initialised, so every field not set below is zero.
    DeviceInfo device{};
    device.model = DeviceModelTarvo21;
    device.serial = 123;
    update.setDevice(&device);
    update.setParameter("sdk_api", "C++ API");
    // A UTF-8 value with an ampersand and spaces, checked below both percent-encoded in the query
    // and unchanged in the filled page.
    update.setParameter("sdk_apiname", "\xC3\xA9t\xC3\xA9 & co");
    // Setting sdk_api again appends a second pair to the query rather than replacing the first.
    update.setParameter("sdk_api", "twice");
    update.setParameter("zoom", 8.1f);
    // Float parameters appear in the query in their short form, 8.1, while the page shows the
    // widened double.
    EXPECT_EQ(update.query.toStdString(), std::string(machineQuery) +
                                              "&device_type=tarvo2.1&device_serial=123&sdk_api=C%2B%2B%20API"
                                              "&sdk_apiname=%C3%A9t%C3%A9%20%26%20co&sdk_api=twice&zoom=8.1");
    // Lua sees the later value, the float widened to double, numbers in Lua's own text.
    EXPECT_EQ(update.fillTemplate(QStringLiteral("%sdk_api%|%zoom%|%os_version%|%device_serial%|%os_bitness%|%sdk_apiname%"),
                                  QString()),
              QStringLiteral("twice|8.1000003814697|6.0999999046326|123|64|\u00E9t\u00E9 & co"));
    // Filling must leave nothing on the interpreter's stack.
    EXPECT_EQ(update.lua->stackSize(), 0);
}

TEST_F(UpdateFacts, DevicesAndMissingSystemFacts)
{
    {
        QuorvelUpdate update;
        // A null device adds no device pairs to the query.
        update.setDevice(nullptr);
        EXPECT_FALSE(update.query.contains(QStringLiteral("device_")));
        // A device with no fields set still adds both pairs, with an empty type and serial 0.
        DeviceInfo unknown{};
        update.setDevice(&unknown);
        EXPECT_TRUE(update.query.endsWith(QStringLiteral("&device_type=&device_serial=0")));
    }
    // No os-release: the registry reads throw inside, the values stay empty.
    writeFile("etc/os-release", nullptr);
    // Only the kernel release is given; os_version is expected to be its first two numbers, 5.15
    // from "5.15.0-91-generic", and os_release 0.
    writeFile("proc/sys/kernel/osrelease", "5.15.0-91-generic\n");
    QuorvelUpdate update;
    EXPECT_TRUE(update.query.startsWith(QStringLiteral("?os_name=linux&os_version=5.15&os_dist=&os_release=0&")));
}

// Filling a page from an interpreter's globals.
class PageFilling : public ::testing::Test {
protected:
    // Globals of every kind that fillPage must turn into text: strings, an integer, a double, a
    // value that looks like placeholders, and one with a byte that is not valid UTF-8.
    PageFilling()
    {
        globals.setGlobal("os_name", std::string("linux"));
        globals.setGlobal("message", std::string("new"));
        globals.setGlobal("count", lua_Integer(3));
        globals.setGlobal("zoom", double(8.1f));
        globals.setGlobal("looped", std::string("%os_name%$error$"));
        // The split literal keeps \xFF from taking the following b as another hex digit.
        globals.setGlobal("broken", std::string("a\xFF" "b"));
    }
    // The error text defaults to "E", so that every $error$ in a case shows.
    std::optional<std::string> fill(const std::string& html, const std::string& error = "E")
    {
        return fillPage(html, globals, error);
    }
    LuaSandbox globals;
};

TEST_F(PageFilling, PlaceholdersAndTheErrorText)
{
    // As the cases expect, %Os_name% and %os1% stay as written while %missing% and %print% become
    // empty. %%os_name%% keeps one percent sign on each side, and an unclosed %os_name stays. The
    // invalid byte in `broken` becomes the replacement character.
    const struct {
        std::string html;
        std::string page;
    } cases[] = {
        {"no placeholders $error$|$error$", "no placeholders E|E"},
        {"%Os_name% %os1% %% %os_name% %message%", "%Os_name% %os1% %% linux new"},
        {"%%os_name%%|50% %os_name|%os_name", "%linux%|50% %os_name|%os_name"},
        {"%count%/%zoom%/[%missing%][%print%]", "3/8.1000003814697/[][]"},
        // What a value brings is not expanded again, but its "$error$" is replaced.
        {"%looped%", "%os_name%E"},
        {"%broken%", "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fill(c.html), c.page) << c.html;
}

TEST_F(PageFilling, Caps)
{
    // One value exactly at the per-value cap, and `over` one byte beyond it.
    const std::string value(maxPageValueBytes, 'v');
    globals.setGlobal("full", value);
    globals.setGlobal("over", value + "v");
    // Each case pairs a template and an error text with whether fillPage returns a page; over any
    // cap it returns nullopt. The last line shows that four full values make exactly
    // maxFilledPageBytes. Three values plus an error text of the same length reach the same total,
    // and one byte more in the error text fails.
    const struct {
        std::string html;
        std::string error;
        bool filled;
    } cases[] = {
        {std::string(maxPageTemplateBytes, 't'), "", true},
        {std::string(maxPageTemplateBytes + 1, 't'), "", false},
        {"%full%", "", true},
        {"%over%", "", false},
        // Four values make the longest page, with its placeholders filled and with its
        // error text; one byte more at either step is too long.
        {"%full%%full%%full%%full%", "", true},
        {"%full%%full%%full%%full%x", "", false},
        {"%full%%full%%full%%full%$error$", "", false},
        {"%full%%full%%full%$error$", value, true},
        {"%full%%full%%full%$error$", value + "e", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fill(c.html, c.error).has_value(), c.filled) << c.html.substr(0, 40) << " error " << c.error.size();
    // Four values at the per-value cap fill the page to exactly its cap.
    EXPECT_EQ(fill("%full%%full%%full%%full%")->size(), maxFilledPageBytes);
}

// What is shown of a page: its text, links and look, in flat paragraphs.
TEST(ShownPage, TextLinksAndLook)
{
    // Every shown paragraph opens with pre-wrap white space and an explicit alignment, so
    // expectations are built from this prefix plus the alignment.
    const QString paragraph = QStringLiteral("<p style=\"white-space:pre-wrap;text-align:");
    // The cases expect the following. Colours become spans on each text run but not on the link's
    // run. Bold, italic and underline become style spans. Entities stay escaped, <br> is written
    // as <br/>, and a paragraph without an alignment is marked left.
    const struct {
        QString html;
        QString shown;
    } cases[] = {
        {QStringLiteral("<p style=\"text-align:center;color:red\">Please <a href=\"mailto:s@x.example\">contact</a>.</p>"),
         paragraph + QStringLiteral("center\"><span style=\"color:#ff0000;\">Please </span>"
                                    "<a href=\"mailto:s@x.example\">contact</a><span style=\"color:#ff0000;\">.</span></p>")},
        {QStringLiteral("<b>b</b><i>i</i><u>u</u> a&lt;b&gt;&amp;<br>next <a href=\"x&quot;y\"><b>l</b></a>"),
         paragraph + QStringLiteral("left\"><span style=\"font-weight:600;\">b</span><span style=\"font-style:italic;\">"
                                    "i</span><span style=\"text-decoration:underline;\">u</span> a&lt;b&gt;&amp;<br/>"
                                    "next <a href=\"x&quot;y\"><span style=\"font-weight:600;\">l</span></a></p>")},
        // Images, their links and tables leave their text only, empty paragraphs nothing.
        {QStringLiteral("<p align=right>a<img src=\"/dev/zero\" width=10><a href=\"https://x.example\"><img src=\"i.png\"></a>b</p>"
                        "<table><tr><td><table><tr><td>c</td></tr></table></td><td>d</td></tr></table><p></p>"),
         paragraph + QStringLiteral("right\">ab</p>") + paragraph + QStringLiteral("left\">c</p>") + paragraph +
             QStringLiteral("left\">d</p>")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownPageHtml(shownPageOf(c.html)).toStdString(), c.shown.toStdString()) << c.html.toStdString();
}

TEST(ShownPage, Caps)
{
    // Adds the text and the link address of every run, the total this test holds against
    // maxShownCharacters.
    const auto characters = [](const ShownPage& page) {
        int count = 0;
        for (const ShownPage::Paragraph& paragraph : page.paragraphs) {
            for (const ShownPage::Run& run : paragraph.runs)
                count += run.text.size() + run.link.size();
        }
        return count;
    };
    QString paragraphs;
    // Makes 100 one-number paragraphs; only the first maxShownParagraphs are kept, so the last one
    // kept reads maxShownParagraphs - 1.
    for (int i = 0; i < 100; ++i)
        paragraphs += QStringLiteral("<p>%1</p>").arg(i);
    const ShownPage many = shownPageOf(paragraphs);
    ASSERT_EQ(int(many.paragraphs.size()), maxShownParagraphs);
    EXPECT_EQ(many.paragraphs.back().runs.at(0).text, QString::number(maxShownParagraphs - 1));

    // Ten characters over the cap, cut from the text itself.
    const ShownPage longText = shownPageOf(QString(maxShownCharacters + 10, QLatin1Char('t')));
    EXPECT_EQ(characters(longText), maxShownCharacters);

    // An address that does not fit any more is left out, not cut.
    const QString link = QStringLiteral("https://x.example/") + QString(100, QLatin1Char('p'));
    // Leaves 50 characters of room. The 4-character link text fits but the 118-character address
    // does not, so the run keeps its text and loses its link.
    const ShownPage cut = shownPageOf(QString(maxShownCharacters - 50, QLatin1Char('t')) + QStringLiteral("<a href=\"") +
                                      link + QStringLiteral("\">link</a>"));
    ASSERT_EQ(cut.paragraphs.at(0).runs.size(), 2u);
    EXPECT_EQ(cut.paragraphs.at(0).runs[1].text, QStringLiteral("link"));
    EXPECT_TRUE(cut.paragraphs.at(0).runs[1].link.isEmpty());
    // The same link on its own keeps its address, so the loss above comes from the cap alone.
    EXPECT_EQ(shownPageOf(QStringLiteral("<a href=\"") + link + QStringLiteral("\">link</a>")).paragraphs.at(0).runs.at(0).link,
              link);
}

// A long word gets break opportunities that a label wraps it at; short
// words, the text and whole characters stay as they are.
TEST(ShownPage, LongWordsGetBreakOpportunities)
{
    const QString bold = QString::fromUtf8("\xF0\x9D\x90\x80"); // a letter of two UTF-16 units
    const QString longWord = QString(30, QLatin1Char('a'));
    // Short words, two plain 30-letter words, and between them a word of 30 two-unit characters,
    // which is 60 UTF-16 units long.
    const QString text = QStringLiteral("short words ") + longWord + QStringLiteral(" ") + bold.repeated(30) +
                         QStringLiteral(" ") + longWord;
    // The last word in two runs that each fit.
    const QString html = shownPageHtml(shownPageOf(text.left(text.size() - 15) + QStringLiteral("<b>") +
                                                   text.right(15) + QStringLiteral("</b>")));
    // A QTextDocument gives the plain text that a label would show, including the inserted U+200B
    // zero-width spaces.
    QTextDocument document;
    document.setHtml(html);
    const QString shown = document.toPlainText();
    // With the zero-width spaces removed, the exact text must come back.
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)), text);
    int longest = 0;
    // Splitting at spaces and break opportunities gives the pieces a label may wrap between.
    for (const QString& piece : shown.split(QRegularExpression(QStringLiteral("[ \u200B]")))) {
        longest = std::max(longest, piece.size());
        EXPECT_FALSE(piece.endsWith(bold.at(0))) << "a break between the halves of a character";
    }
    // The longest piece may be 24 two-unit characters, 48 units.
    EXPECT_LE(longest, 2 * 24);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("short words ")));
    // 18 break opportunities in all: six for each of the three 30-character words, the last word
    // included though it spans two runs.
    EXPECT_EQ(shown.count(QChar(0x200B)), 3 * (30 - 24));
}

// Replies read under their caps, whole and in pieces of three bytes.
TEST(HttpReplyReader, PartsCapsAndFaults)
{
    using State = HttpReplyReader::State;
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // "X: " takes three bytes and the closing CRLF pairs four, so ok plus filler is exactly
    // maxReplyHeadBytes; the "head too long" case adds one X.
    const QByteArray filler = "X: " + QByteArray(maxReplyHeadBytes - ok.size() - 3 - 4, 'h') + "\r\n\r\n";
    // A body exactly at the body cap.
    const QByteArray body(maxReplyBodyBytes, 'b');
    const auto sized = [&ok](qsizetype length) { return ok + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n"; };
    // state is what the reader reports after closed(). body is checked only when the state is
    // neither refused nor malformed. problem must appear in problem(), and an empty problem
    // matches any text. "cut short" stays reading because only 3 of 9 declared bytes came. In
    // "chunked", the ";name=value" extension is skipped and A is hexadecimal for 10.
    const struct {
        const char* name;
        QByteArray reply;
        State state; // after the connection closed
        QByteArray body;
        const char* problem;
    } cases[] = {
        {"sized", sized(4) + "bodyrest", State::complete, "body", ""},
        {"line feeds, no reason", "HTTP/1.0 200\nContent-Length: 2\n\nok", State::complete, "ok", ""},
        {"chunked", chunked + "4;name=value\r\nbody\r\nA\r\n0123456789\r\n0\r\nTrailer: t\r\n\r\n", State::complete,
         "body0123456789", ""},
        {"interim reply", "HTTP/1.1 100 Continue\r\n\r\n" + sized(2) + "ok", State::complete, "ok", ""},
        {"no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", State::complete, "", ""},
        {"to the close", ok + "Content-Encoding: identity\r\n\r\nall of it", State::complete, "all of it", ""},
        {"cut short", sized(9) + "abc", State::reading, "abc", ""},
        // The longest of each part, and one byte more.
        {"longest head", ok + filler, State::complete, "", ""},
        {"head too long", ok + "X" + filler, State::refused, "", "head is longer than 65536 bytes"},
        {"head without end", ok + QByteArray(100000, 'h'), State::refused, "", "head is longer"},
        {"longest body", sized(body.size()) + body, State::complete, body, ""},
        {"length too long", sized(body.size() + 1), State::refused, "", "body is longer than 1048576 bytes"},
        {"body too long to the close", ok + "\r\n" + body + "b", State::refused, "", "body is longer"},
        {"longest chunk", chunked + QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n",
         State::complete, body, ""},
        {"chunks too long", chunked + "1\r\nb\r\n" + QByteArray::number(body.size(), 16) + "\r\n", State::refused, "",
         "body is longer"},
        {"endless chunk size", chunked + QByteArray(100000, '0'), State::refused, "", "chunk framing is longer"},
        {"tiny chunks", chunked + QByteArray("1\r\nb\r\n").repeated(20000), State::refused, "", "chunk framing is longer"},
        {"compressed", ok + "Content-Encoding: deflate\r\nContent-Length: 2\r\n\r\nxx", State::refused, "",
         "encoded (deflate)"},
        {"compressed transfer", ok + "Transfer-Encoding: gzip, chunked\r\n\r\n", State::refused, "", "encoded"},
        {"not HTTP", "garbage\r\n\r\n", State::malformed, "", ""},
        {"two lengths", ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nok", State::malformed, "", ""},
        {"length no number", ok + "Content-Length: -1\r\n\r\n", State::malformed, "", ""},
        {"chunk size no number", chunked + "zz\r\n", State::malformed, "", ""},
        {"chunk longer than its size", chunked + "2\r\nabc\r\n", State::malformed, "", ""},
    };
    for (const auto& c : cases) {
        // Each reply is fed whole and then three bytes at a time, so every boundary inside lines,
        // sizes and CRLFs gets crossed.
        for (const qsizetype piece : {qsizetype(c.reply.size()), qsizetype(3)}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            HttpReplyReader reader;
            // Feeding stops as soon as the reader leaves reading, so no bytes are given after a
            // refusal or an end.
            for (qsizetype at = 0; at < c.reply.size() && reader.state() == State::reading; at += piece)
                reader.take(c.reply.constData() + at, std::min(piece, c.reply.size() - at));
            // closed() completes a body that runs to the close, and leaves a cut-short sized body
            // still reading.
            reader.closed();
            EXPECT_EQ(reader.state(), c.state) << reader.problem().toStdString();
            if (c.state != State::refused && c.state != State::malformed) {
                EXPECT_TRUE(reader.body() == c.body) << reader.body().left(100).toStdString();
            }
            EXPECT_TRUE(reader.problem().contains(QLatin1String(c.problem))) << reader.problem().toStdString();
        }
    }
}

// An answer to CONNECT is its head alone, under the same cap: what follows
// it belongs to the tunnel, whatever its fields say.
TEST(HttpReplyReader, AnswersToConnect)
{
    using State = HttpReplyReader::State;
    // Two Proxy-Authenticate fields in different cases and with extra blanks; fieldValues must
    // find both, with the leading blanks gone.
    const QByteArray challenges =
        "HTTP/1.1 407 No\r\nProxy-Authenticate: Digest x\r\nproxy-authenticate:  Basic realm=p\r\n\r\n";
    // unread counts the bytes after the head that are left for the tunnel. After the 200 it is 3
    // for "abc" despite Content-Length 5. After the 100 it is the whole 19-byte second status
    // line.
    const struct {
        const char* name;
        QByteArray answer;
        State state;
        int status;
        qsizetype unread;
        QList<QByteArray> challenges;
    } cases[] = {
        {"established, then the tunnel", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabc", State::complete, 200,
         3, {}},
        {"an interim status is the answer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", State::complete,
         100, 19, {}},
        {"challenges", challenges, State::complete, 407, 0, {"Digest x", "Basic realm=p"}},
        {"head without end", "HTTP/1.1 200 OK\r\nX: " + QByteArray(100000, 'h'), State::refused, 0, 0, {}},
        {"endless status line", "HTTP/1.1 200 " + QByteArray(100000, 'o'), State::refused, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // headOnly ends the reply at the end of its head, whatever Content-Length or the status
        // says.
        HttpReplyReader reader(HttpReplyReader::Reading::headOnly);
        // take() returns the state, so one call over the whole answer shows the outcome.
        EXPECT_EQ(reader.take(c.answer.constData(), c.answer.size()), c.state);
        EXPECT_EQ(reader.status(), c.status);
        if (c.state == State::complete) {
            EXPECT_EQ(reader.unread(), c.unread);
        }
        EXPECT_EQ(reader.fieldValues("proxy-authenticate"), c.challenges);
    }
}

// Neither reading a page nor showing what is shown of it opens a file that
// the page names, nor a FIFO, which would block whoever opened it.
TEST(ShownPage, LoadsNothing)
{
    const NamedFiles named(std::filesystem::current_path() / "named");
    ASSERT_TRUE(named.ready());
    // Watching starts now, so making the files above is not counted.
    OpenedFiles opened(named.folder);

    const std::string path = named.folder.string();
    // Names the files from every place a rich-text page can load from: a stylesheet link, @import,
    // body and table backgrounds, images, and CSS background images.
    const QString page = QString::fromStdString(
        "<html><head><link rel=\"stylesheet\" href=\"" + path + "/style.css\"/><style>@import url(" + path +
        "/style.css);</style></head><body background=\"" + path + "/picture.png\">"
        "<p>a<img src=\"" + path + "/picture.png\"><img src=\"file://" + path + "/picture.png\"><img src=\"named/picture.png\">"
        "<img src=\"" + path + "/fifo\"><img src=\"/dev/zero\"></p>"
        "<table background=\"" + path + "/picture.png\"><tr><td style=\"background-image:url(" + path +
        "/picture.png)\">b</td></tr></table><p style=\"background-image:url(named/picture.png)\">c</p></body></html>");
    const QString html = shownPageHtml(shownPageOf(page));
    // The reduced page must keep no reference to the picture.
    EXPECT_FALSE(html.contains(QStringLiteral("picture"))) << html.toStdString();
    QLabel label;
    label.setTextFormat(Qt::RichText);
    // Shown and grabbed so that the label lays out and paints the reduced HTML, and any resource
    // it named would be fetched now.
    label.setText(html);
    label.show();
    const QImage drawn = label.grab().toImage();
    // A dark pixel shows that the text was painted, so the empty list below does not come from
    // nothing being drawn.
    EXPECT_LT(darkestGrey(drawn, drawn.rect()), 100) << "the text is drawn";
    // No open or read of any file in the folder, the FIFO included.
    EXPECT_EQ(opened.names(), std::vector<std::string>{});
}

// The program that stands in for the script program (update_script_stand_in.cpp).
QByteArray standIn()
{
    return QByteArray::fromStdString(fromProgramFolder(UPDATE_SCRIPT_STAND_IN).string());
}

// The server's script and page, run directly.
class UpdateScript : public ::testing::Test {
protected:
    UpdateScript()
    {
        // Collects every updateResult, so a test can tell one result from several.
        QObject::connect(&update, &QuorvelUpdate::updateResult, [this](const QString& html) { results << html; });
    }
    // The one result of a run of the script program.
    QString run(const QString& script, const QString& html = QStringLiteral("$error$"))
    {
        results.clear();
        update.runScript(script, html);
        // Waits for the first result. The short wait after it gives a second, unwanted result time
        // to arrive, so the count check catches it.
        EXPECT_TRUE(processEventsUntil([&] { return !results.isEmpty(); })) << script.toStdString();
        QTest::qWait(20);
        EXPECT_EQ(results.size(), 1) << script.toStdString();
        // Each run must leave the interpreter's stack empty.
        EXPECT_EQ(update.lua->stackSize(), 0) << script.toStdString();
        return results.value(0);
    }

    QuorvelUpdate update;
    QStringList results;
};

TEST_F(UpdateScript, ContractAndPageFilling)
{
    // Sets all three answer globals; cases append to it to test what else a script may do.
    const QString answered = QStringLiteral("latest_version='3.2' latest_revision=6000 message='new' ");
    // As the cases expect, a revision of 1 or the string '12' passes while 1.5 and 0 do not. An
    // empty latest_version or message, a missing message, any error global, text that is not Lua,
    // or a raised error each make $error$ the contact fragment, while %error% still shows the
    // script's text. Extra return values are ignored, and a message is not expanded again.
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
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.script, c.html).toStdString(), shown(c.page).toStdString())
            << c.script.toStdString() << " | " << c.html.toStdString();
    }
}

TEST_F(UpdateScript, ResultsAndLogLines)
{
    // Captures the log under this name, so the VAR and HTML lines can be searched.
    captured_log log("update_script_results");
    // A numeric latest_version and a string revision are expected back as "3.5" and 12.
    run(QStringLiteral("latest_version=3.5 latest_revision='12' message='new'"), QStringLiteral("<b>$error$</b>"));
    EXPECT_EQ(update.latestVersion, QStringLiteral("3.5"));
    EXPECT_EQ(update.latestRevision, 12);
    EXPECT_EQ(update.message, QStringLiteral("new"));
    EXPECT_NE(log.text().find("  VAR error:\n"), std::string::npos);
    EXPECT_NE(log.text().find("  VAR latest_version:3.5\n"), std::string::npos);
    EXPECT_NE(log.text().find("  VAR latest_revision:12\n"), std::string::npos);
    EXPECT_NE(log.text().find("  VAR message:new\n"), std::string::npos);
    // The HTML line holds the filled page with $error$ empty.
    EXPECT_NE(log.text().find("  HTML:\r\n<b></b>\n"), std::string::npos) << log.text();

    // After a raised error nothing of the earlier answer is kept: the version falls back to
    // "unknown" and the revision to 0.
    run(QStringLiteral("latest_revision=1 message='m' error('raised')"));
    EXPECT_EQ(update.latestVersion, QStringLiteral("unknown"));
    EXPECT_EQ(update.latestRevision, 0);
    EXPECT_NE(log.text().find("  LUA error:update:1: raised\n"), std::string::npos) << log.text();
}

TEST_F(UpdateScript, NothingOfAnEarlierScriptIsKept)
{
    // The first script sets error and overwrites os_name; the second run must still fill in the
    // real os_name.
    EXPECT_EQ(run(QStringLiteral("error='spoilt' os_name='changed'")), shown(contact));
    EXPECT_EQ(run(QStringLiteral("latest_revision=2 message='m'"), QStringLiteral("%os_name%$error$")),
              shown(QStringLiteral("linux")));
}

// Under a decimal comma here; the script's program starts without the
// user's environment and answers the same.
TEST_F(UpdateScript, NumbersHaveADecimalPointWhateverTheLocale)
{
    // Enter puts the process under a decimal-comma locale and Leave takes it back, bracketing the
    // checks.
    CommaDecimalLocale locale;
    locale.Enter();
    update.setParameter("zoom", 8.1f);
    // Both the in-process fill and the script program's tostring and string.format must write a
    // point.
    EXPECT_EQ(update.fillTemplate(QStringLiteral("%zoom%"), QString()), QStringLiteral("8.1000003814697"));
    EXPECT_EQ(run(QStringLiteral("latest_version=3.5 latest_revision=1 message=tostring(1.5)..string.format(' %.1f', 2)"),
                  QStringLiteral("%latest_version% %message% %zoom%")),
              shown(QStringLiteral("3.5 1.5 2.0 8.1000003814697")));
    EXPECT_EQ(update.latestVersion, QStringLiteral("3.5"));
    locale.Leave();
}

// Without its program the script cannot run: the built-in page says so.
TEST_F(UpdateScript, WithoutItsProgramTheCheckEndsWithTheContactFragment)
{
    captured_log log("update_script_missing");
    // A path that does not exist, so starting the program fails and the built-in page with the
    // contact fragment comes back.
    update.scriptProgram = "/nonexistent/pixolune-update-script";
    EXPECT_EQ(run(QStringLiteral("latest_revision=1 message='m'"), QStringLiteral("page")), builtInPage(contact));
    EXPECT_NE(log.text().find("  LUA error:the script program could not be started: No such file or directory"),
              std::string::npos)
        << log.text();
}

// An outcome with every cap filled fits the bound on what is read of the
// script program's answer, and comes back whole.
TEST(ScriptExchange, TheLongestOutcomeFitsItsBound)
{
    // Fills every capped field to its cap: three texts, the filled page, all paragraphs, and
    // maxShownCharacters one-letter coloured runs spread round-robin over the paragraphs.
    ScriptOutcome longest;
    const std::string text(maxOutcomeTextBytes, 't');
    longest.luaError = longest.latestVersion = longest.message = text;
    longest.filledPage = std::string(maxFilledPageBytes, 'p');
    longest.shown.paragraphs.resize(maxShownParagraphs);
    for (int i = 0; i < maxShownCharacters; ++i) {
        ShownPage::Run run;
        run.text = QStringLiteral("r");
        run.colour = 0xff0000;
        longest.shown.paragraphs[size_t(i % maxShownParagraphs)].runs.push_back(run);
    }
    // The encoded outcome must fit maxOutcomeBytes and decode back to equal fields.
    const QByteArray encoded = encodeOutcome(longest);
    EXPECT_LE(encoded.size(), maxOutcomeBytes);
    const std::optional<ScriptOutcome> decoded = decodeOutcome(encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->message, text);
    EXPECT_EQ(decoded->filledPage, longest.filledPage);
    EXPECT_EQ(shownPageHtml(decoded->shown), shownPageHtml(longest.shown));
}

// A scratch folder of this test, gone with it.
class ScratchFolder {
public:
    // The pid in the name keeps test processes that run at once apart.
    explicit ScratchFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    // Removed with everything in it when the object goes.
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    const std::filesystem::path path;
};

// The program is never looked for through the working directory: without
// the executable's folder, or with a relative path, the check ends at once
// and a warning says why.
TEST_F(UpdateScript, OnlyAnAbsolutePathStartsTheProgram)
{
    captured_log log("update_script_path");
    const ScratchFolder scratch("update_planted");
    const std::filesystem::path marker = scratch.path / "planted-ran";
    // A script program that would leave a marker file if it ran, planted in the folder that
    // becomes the working directory.
    std::ofstream(scratch.path / "pixolune-update-script") << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    std::filesystem::permissions(scratch.path / "pixolune-update-script", std::filesystem::perms::owner_all);
    const std::filesystem::path working = std::filesystem::current_path();
    // With the planted folder as working directory, any lookup through it would find and run the
    // planted program.
    std::filesystem::current_path(scratch.path);
    // A path that does not exist cannot give the executable's folder, and a bare name is refused
    // as not absolute.
    const struct {
        QByteArray program;
        std::string warning;
    } cases[] = {
        {ScriptProcess::besideExecutable((scratch.path / "no-link").c_str()),
         "the executable's folder cannot be read from /proc/self/exe"},
        {"pixolune-update-script", "the script program's path is not absolute: pixolune-update-script"},
    };
    for (const auto& c : cases) {
        update.scriptProgram = c.program;
        EXPECT_EQ(run(QStringLiteral("latest_revision=1 message='m'"), QStringLiteral("page")), builtInPage(contact));
        // Exactly one warning per case.
        EXPECT_EQ(log.count("[WRN] The update script program cannot run: " + c.warning + "\n"), 1u) << log.text();
    }
    // The working directory is restored first; then the marker must not exist.
    std::filesystem::current_path(working);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// The executable's folder is taken as the file system's bytes, whatever they are.
TEST_F(UpdateScript, TheProgramRunsFromAFolderWhoseNameIsNoUtf8)
{
    // The bytes 0xFF and 0xFE never occur in UTF-8, so this folder name is not valid UTF-8.
    const ScratchFolder scratch("update_\xFF\xFE_folder");
    // The real script program, copied beside a link that stands for the executable.
    std::filesystem::copy_file(ScriptProcess::besideExecutable().toStdString(),
                               scratch.path / "pixolune-update-script");
    // The link points at a name in the same folder that does not exist; only its folder is
    // expected to matter.
    std::filesystem::create_symlink(scratch.path / "pixolune-process", scratch.path / "exe");
    update.scriptProgram = ScriptProcess::besideExecutable((scratch.path / "exe").c_str());
    // The path must come back byte for byte.
    EXPECT_EQ(update.scriptProgram.toStdString(), (scratch.path / "pixolune-update-script").string());
    EXPECT_EQ(run(QStringLiteral("latest_revision=1 message='m'"), QStringLiteral("%os_name%$error$")),
              shown(QStringLiteral("linux")));
}

// The program's answer is read up to what the caps allow, and what is shown
// of it is cut to the caps again.
TEST_F(UpdateScript, TheProgramsAnswerIsBoundedAndCutToTheCaps)
{
    captured_log log("update_script_answer");
    update.scriptProgram = standIn();
    EXPECT_EQ(run(QStringLiteral("-- stand-in: answer 4 MB")), builtInPage(contact));
    EXPECT_EQ(log.count("  LUA error:the script program's answer is too long\n"), 1u) << log.text();
    // The expectation goes through shown(), so it is cut by the same caps as the answer.
    EXPECT_EQ(run(QStringLiteral("-- stand-in: answer over caps")),
              shown(QStringLiteral("<p>%1</p>").arg(QString(100, QLatin1Char('x'))).repeated(100)));
}

// The program starts with none of this process's environment, in a process
// group of its own.
TEST_F(UpdateScript, TheProgramStartsWithoutTheEnvironmentInAGroupOfItsOwn)
{
    ::setenv("PIXOLUNE_SECRET", "kept here", 1);
    update.scriptProgram = standIn();
    run(QStringLiteral("-- stand-in: tell how it runs"));
    EXPECT_EQ(update.message, QStringLiteral("environment:; leads its group"));
    ::unsetenv("PIXOLUNE_SECRET");
}

// Once confined, the program is killed for anything but running the script;
// the check then ends with the contact fragment. Nothing it writes reaches
// this process's standard error.
TEST_F(UpdateScript, TheConfinedProgramIsKilledForWhatItMayNotDo)
{
    captured_log log("update_script_confined");
    update.scriptProgram = standIn();
    const ScratchFolder scratch("update_confined");
    const std::filesystem::path errors = scratch.path / "stderr";
    // Standard error goes to a file for the loop and is restored from the saved copy, so anything
    // the program writes there can be checked afterwards.
    const int ownStandardError = ::dup(2);
    const int captured = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ::dup2(captured, 2);
    const char* const forbidden[] = {"open a file",           "open a socket",          "start a program",
                                     "start a thread",        "signal another process", "make memory executable",
                                     "advise merging memory", "write to standard error"};
    for (const char* what : forbidden) {
        EXPECT_EQ(run(QStringLiteral("-- stand-in: %1\nlatest_revision=1 message='m'").arg(QLatin1String(what)),
                      QStringLiteral("ok$error$")),
                  builtInPage(contact))
            << what;
    }
    ::dup2(ownStandardError, 2);
    ::close(ownStandardError);
    ::close(captured);
    EXPECT_EQ(file_text(errors).find("standard error"), std::string::npos) << file_text(errors);
    // Each of the eight runs must log exactly one stop by the same signal.
    EXPECT_EQ(log.count("  LUA error:the script program was stopped by signal 31\n"), std::size(forbidden)) << log.text();
    // Without such a call the same program answers.
    EXPECT_EQ(run(QStringLiteral("-- stand-in: nothing forbidden\nlatest_revision=1 message='m'"),
                  QStringLiteral("ok$error$")),
              shown(QStringLiteral("ok")));
}

// Gone, or a zombie that its new parent has not collected yet.
bool processGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The state is the field after the last ')' and a blank, since the command name in parentheses
    // may itself hold blanks or parentheses: "42 (a) b) Z 1" gives "Z". A missing file also counts
    // as gone.
    return !std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z";
}

// At its time-out the program is killed with every process it started.
TEST(ScriptProcess, ItsTimeOutKillsTheWholeProcessGroup)
{
    const ScratchFolder scratch("update_group");
    ScriptRequest request;
    request.script = "-- stand-in: leave a child";
    request.html = (scratch.path / "pids").string();
    std::optional<QString> failure;
    // A two-second time-out; the callback records only the failure text.
    ScriptProcess program(
        standIn(), encodeRequest(request), std::chrono::seconds(2),
        [&failure](const std::optional<ScriptOutcome>&, const QString& why) { failure = why; }, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(*failure, QStringLiteral("the script ran too long"));
    pid_t leader = 0, child = 0;
    std::ifstream(scratch.path / "pids") >> leader >> child;
    ASSERT_GT(child, 0) << "the stand-in was stopped before it wrote its file";
    // Killed here only while it is there: the pid of a process that is gone
    // may name another test's process by now.
    if (!eventually([&] { return processGone(child); })) {
        ADD_FAILURE() << "the program's child outlived its time-out";
        ::kill(child, SIGKILL);
    }
}

// What a script from outside may not do: each ends in the contact fragment,
// touches no file and leaves the process as it was.
TEST_F(UpdateScript, Sandbox)
{
    const ScratchFolder scratch("update_sandbox");
    const std::string made = (scratch.path / "made").string();

    // A binary chunk of a script that would answer.
    lua_State* compiler = luaL_newstate();
    // Compiles an answering script into bytecode in a separate interpreter without the sandbox.
    luaL_loadstring(compiler, "latest_revision=1 message='m'");
    std::string binary;
    // The writer appends each piece of the dumped chunk; returning 0 tells Lua the write
    // succeeded.
    lua_dump(
        compiler,
        [](lua_State*, const void* bytes, size_t size, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
            return 0;
        },
        &binary, 0);
    lua_close(compiler);

    // A budget, so that the endless loops below end by it.
    update.luaLimits.instructionBudget = 2'000'000;
    const std::string answer = " latest_revision=1 message='m'";
    // Each script tries one escape or exhaustion and then the same answering assignments, so a run
    // that survived would answer instead of showing the contact fragment.
    const std::string scripts[] = {
        "os.execute('touch " + made + "')" + answer,
        "io.open('" + made + "', 'w')" + answer,
        "require('os')" + answer,
        "package.loadlib('libc.so.6', 'system')" + answer,
        "debug.getregistry()" + answer,
        "dofile('" + made + "')" + answer,
        "load(" + [&] {
            // Writes the binary chunk as a Lua string of decimal escapes, so load() is given it
            // from source text.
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
        EXPECT_EQ(run(QString::fromStdString(script)), shown(contact)) << script;
        // No script may have created the file.
        EXPECT_FALSE(std::filesystem::exists(made)) << script;
    }
    // A script that is a binary chunk is refused before it runs.
    EXPECT_EQ(run(QString::fromLatin1(binary.data(), int(binary.size()))), shown(contact));
    LuaSandbox sandbox;
    // run() on a fresh sandbox returns an error for it, and the answer global stays unset.
    EXPECT_NE(sandbox.run(binary), std::nullopt);
    EXPECT_EQ(sandbox.global("latest_revision").type, LUA_TNIL);
    // The sandbox is still usable after all of it.
    EXPECT_EQ(run(QStringLiteral("latest_revision=3 message='m'")), shown(QString()));
}

// The clock ends a run that has no instruction budget.
TEST(LuaSandbox, TheClockEndsALoop)
{
    auto now = std::chrono::steady_clock::time_point();
    LuaLimits limits;
    // Each reading moves the clock on by 1 ms, so the time limit is reached after a fixed number
    // of readings without any real waiting.
    limits.clock = [&now] {
        now += std::chrono::milliseconds(1);
        return now;
    };
    LuaSandbox sandbox(limits);
    const auto error = sandbox.run("while true do end");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("ran too long"), std::string::npos);
    // The error path must leave the stack empty too.
    EXPECT_EQ(sandbox.stackSize(), 0);
}

// The budget ends a loop, also one that catches the limit's error.
TEST(LuaSandbox, TheBudgetEndsLoopsThatCatchItsError)
{
    LuaLimits limits;
    limits.instructionBudget = 100'000;
    LuaSandbox sandbox(limits);
    // A plain loop, one that catches the limit's error with pcall around an inner loop, and one
    // that spends its time inside string.rep.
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
    // After both limits the same sandbox still runs a plain script.
    EXPECT_EQ(sandbox.run("x = 1"), std::nullopt);
}

std::vector<std::string> ownMethods(const QMetaObject& meta)
{
    std::vector<std::string> methods;
    // Starting at methodOffset lists only the class's own signals, slots and invokables, in their
    // index order.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.push_back(meta.method(i).methodSignature().toStdString());
    return methods;
}

TEST(UpdateMetaObjects, MethodOrder)
{
    // Any added, removed or reordered method changes these lists.
    EXPECT_EQ(ownMethods(QuorvelUpdate::staticMetaObject),
              (std::vector<std::string>{"versionRevisionChanged()", "versionFileNameChanged()", "updateResult(QString)",
                                        "downloadFinished(QNetworkReply*)", "checkForUpdate()"}));
    EXPECT_EQ(ownMethods(UpdateDialog::staticMetaObject),
              (std::vector<std::string>{"CheckOnline()", "CancelUpdate()", "OnUpdateResult(QString)",
                                        "OnLinkClicked(QString)"}));
}

TEST(UpdateLinks, ShowDataAndAddresses)
{
    QuorvelUpdate update;
    QStringList opened;
    {
        // Handlers for every scheme tried, so a link that reached QDesktopServices is recorded
        // instead of opened.
        LinkRecorder recorder{"http", "https", "mailto", "file", "smb", "pixolune", "javascript"};
        // Only the http, https and mailto links are expected to open, the upper-case HTTPS one
        // written in lower case; file, smb, the custom scheme, javascript and fragment links go
        // nowhere.
        for (const char* link : {"https://www.quorvel.example/a", "http://x.example/", "mailto:a@b.example",
                                 "file:///etc/passwd", "smb://host/share", "pixolune:run", "javascript:alert(1)", "#x",
                                 "HTTPS://upper.example/"})
            update.openLink(QString::fromLatin1(link));
        // Copied inside the block, because the recorder takes its handlers back when it goes.
        opened = recorder.opened;
    }
    EXPECT_EQ(opened, (QStringList{"https://www.quorvel.example/a", "http://x.example/", "mailto:a@b.example",
                                            "https://upper.example/"}));

    captured_log log("update_links");
    // A value with an ampersand and a space, expected in the log as given.
    update.setParameter("sdk_api", "a&b c");
    update.openLink(QStringLiteral("#showdata"));
    // The #showdata link logs its message box, which lists the query's pairs decoded.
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
        // One folder per test process, shared by every test of the suite and removed in
        // TearDownTestSuite.
        folder = std::filesystem::temp_directory_path() / ("update_tls_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Two separate authorities; only `trusted` is given to the check, so a server with the
        // rogue certificates fails verification.
        trusted = makeTestCertificates(folder, "trusted");
        rogue = makeTestCertificates(folder, "rogue");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    void SetUp() override
    {
        // makeTestCertificates gives null certificates when openssl failed, and no test here can
        // run without them.
        ASSERT_FALSE(trusted.server.isNull());
        ASSERT_FALSE(rogue.server.isNull());
        startServer(trusted);
    }

    // Replaces the server. The check trusts only the trusted authority, whichever certificates the
    // server has, and gets a 15 s timeout.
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
        // Counts from the results so far, so each check must add exactly one.
        const int before = results.size();
        update->checkForUpdate();
        if (!processEventsUntil([&] { return results.size() > before; }))
            return QString();
        // A pause after the result lets a second result show before the count check.
        QTest::qWait(50);
        EXPECT_EQ(results.size(), before + 1);
        return results.value(before);
    }

    static std::string jsonReply(const char* code, const char* script, const char* html)
    {
        // The arguments are pasted unescaped, so callers pass text already escaped for JSON, such
        // as \\n.
        return std::string("{\"code\":") + code + ",\"script\":\"" + script + "\",\"html\":\"" + html + "\"}";
    }

    // The check's connections go through the loopback proxy at `port`.
    void useHttpProxy(quint16 port, const QString& user = {}, const QString& password = {})
    {
        update->networkManager->setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port, user, password));
    }

    // An answering reply of exactly `length` bytes, its script padded with a comment.
    static std::string replyOfLength(size_t length)
    {
        // In the JSON, --\\n is a Lua comment followed by an escaped newline, so padding inserted
        // after -- stays inside the comment.
        const std::string reply = jsonReply("\"success\"", "--\\nlatest_revision=1 message='m'", "page");
        std::string padded = reply;
        // Needs length >= reply.size(). replyOfLength(1 << 20) inserts 2^20 minus the reply's size
        // x characters.
        padded.insert(reply.find("--") + 2, length - reply.size(), 'x');
        return padded;
    }

    // A reply whose script answers and whose page is "ok".
    static inline const std::string okReply = jsonReply("\"success\"", "latest_revision=1 message='m'", "ok$error$");
    static inline std::filesystem::path folder;
    static inline TestCertificates trusted;
    static inline TestCertificates rogue;
    std::unique_ptr<QuorvelUpdate> update = std::make_unique<QuorvelUpdate>();
    std::unique_ptr<HttpsTestServer> server;
    QStringList results;
    // Connected in a member initialiser after `update`, since members are initialised in
    // declaration order.
    QMetaObject::Connection recording =
        QObject::connect(update.get(), &QuorvelUpdate::updateResult, [this](const QString& html) { results << html; });
};

TEST_F(UpdateServer, Replies)
{
    // Statuses 404 and 500 name the error and redirects give the plain failure text. 304, bad
    // JSON, an empty script and a code that is not exactly "success" give the contact fragment.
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
         shown(QStringLiteral("page linux []"))},
        // The longest reply read, and one byte more.
        {200, replyOfLength(1 << 20), shown(QStringLiteral("page"))},
        {200, replyOfLength((1 << 20) + 1), builtInPage(contact)},
    };
    for (const auto& c : cases) {
        // Reset, so no setting of an earlier case remains.
        server->answer = {};
        server->answer.status = c.status;
        server->answer.body = QByteArray::fromStdString(c.body);
        EXPECT_EQ(check().toStdString(), c.page.toStdString()) << c.status << " " << c.body.substr(0, 100);
    }
    // Every request asked for the update file with the whole query, uncompressed, over TLS.
    ASSERT_EQ(server->targets.size(), int(std::size(cases)));
    EXPECT_EQ(server->targets.front().toStdString(),
              "/wp-json/quorvel_update/v1/file/pixolune.lua" + update->query.toStdString());
    // The check asks for an uncompressed body.
    EXPECT_TRUE(server->headers.front().contains("\r\nAccept-Encoding: identity\r\n")) << server->headers.front().toStdString();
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

    // Through the proxy that the manager is given, or else the application's
    // (which Qt never takes for a loopback address).
    const QString proxyFailure = builtInPage(QStringLiteral("Failed to connect to update server. (Unknown Network Error)"));
    // A proxy on the closed port.
    update->networkManager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), closed));
    EXPECT_EQ(check().toStdString(), proxyFailure.toStdString());
    update->networkManager->setProxy(QNetworkProxy());
    // A .invalid name never resolves, so only the SOCKS5 application proxy on the closed port
    // could reach it, and it fails the same way.
    update->server.host = QStringLiteral("update.invalid");
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), closed));
    EXPECT_EQ(check().toStdString(), proxyFailure.toStdString());
    QNetworkProxy::setApplicationProxy(QNetworkProxy());

    // A server that never answers.
    startServer(trusted);
    server->answer.silent = true;
    // A short timeout, so the silent server fails the check quickly.
    update->server.timeoutMilliseconds = 300;
    EXPECT_EQ(check(), builtInPage(QStringLiteral("Failed to connect to update server. (Timeout)")));

    // Without a file name no check starts and no result comes.
    update->fileName.clear();
    update->checkForUpdate();
    QTest::qWait(50);
    // One result each for the rogue, closed, proxy, application proxy and silent checks; the call
    // without a file name added none.
    EXPECT_EQ(results.size(), 5);
}

// Through an HTTP proxy the check asks the proxy for a tunnel to the
// server, whose name travels in the TLS handshake and is checked against its
// certificate as on a direct connection.
TEST_F(UpdateServer, ThroughAnHttpProxy)
{
    // The proxy tunnels to the test server, whatever host the CONNECT names.
    ConnectTestProxy proxy(server->serverPort());
    ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost, 0));
    proxy.answer = ConnectTestProxy::established();
    useHttpProxy(proxy.serverPort());
    // testServerName is among the certificate's names, so the handshake can succeed through the
    // tunnel; the proxy gets the name in the CONNECT line.
    update->server.host = QString::fromLatin1(testServerName);
    server->answer.body = QByteArray::fromStdString(okReply);
    EXPECT_EQ(check().toStdString(), shown(QStringLiteral("ok")).toStdString());
    const QByteArray connect =
        "CONNECT " + QByteArray(testServerName) + ":" + QByteArray::number(server->serverPort()) + " HTTP/1.1\r\n";
    ASSERT_EQ(proxy.requests.size(), 2) << "the pre-connection and the request";
    for (const QByteArray& request : proxy.requests)
        EXPECT_TRUE(request.startsWith(connect)) << request.toStdString();
    // Both tunnelled connections carried the name in their handshake.
    EXPECT_EQ(server->serverNames, (QList<QByteArray>{testServerName, testServerName}));
    ASSERT_EQ(server->targets.size(), 1);
    EXPECT_TRUE(server->targets[0].endsWith(update->query.toUtf8()));

    // A certificate for another name fails through the proxy as without it.
    update->server.host = QStringLiteral("localhost");
    const QString wrongHost = builtInPage(QStringLiteral("Failed to connect to update server. (SSL Handshake Failed)"));
    EXPECT_EQ(check().toStdString(), wrongHost.toStdString());
    update->networkManager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    EXPECT_EQ(check().toStdString(), wrongHost.toStdString());
    EXPECT_EQ(server->targets.size(), 1);
}

// What the proxy answers to CONNECT decides how the check ends.
TEST_F(UpdateServer, TheProxysAnswers)
{
    using Answer = ConnectTestProxy::Answer;
    // A complete answer with the given status line, an empty body and no tunnel.
    const auto status = [](const QByteArray& line) {
        return Answer{"HTTP/1.1 " + line + "\r\nContent-Length: 0\r\n\r\n", {}, false};
    };
    const auto challenge = [&status](const QByteArray& scheme) {
        return status("407 Proxy Authentication Required\r\nProxy-Authenticate: " + scheme);
    };
    const Answer basic = challenge("Basic realm=\"proxy\"");
    const Answer digest = challenge("Digest realm=\"proxy\", nonce=\"n\", algorithm=MD5, qop=\"auth\"");
    const auto failed = [](const char* text) {
        return builtInPage(QStringLiteral("Failed to connect to update server. (%1)").arg(QLatin1String(text)));
    };
    const QString page = shown(QStringLiteral("ok"));
    // One field that lists 13,000 schemes and Basic last, a head just under its cap.
    QByteArray manySchemes;
    // Three-letter names from aaa on: i / 676, i / 26 % 26 and i % 26 are its base-26 digits.
    // 13,000 names with their ", " make 65,000 bytes.
    for (int i = 0; i < 13000; ++i) {
        const char scheme[] = {char('a' + i / 676), char('a' + i / 26 % 26), char('a' + i % 26)};
        manySchemes.append(scheme, sizeof scheme).append(", ");
    }
    const Answer manyThenBasic = challenge(manySchemes + "Basic");
    ASSERT_LT(manyThenBasic.head.size(), maxReplyHeadBytes);
    // A scheme over 64 bytes is named by its first 64 bytes and "...".
    const std::string longSchemeNamed = "by " + std::string(64, 'N') + "...; the update check offers only Basic.";
    // Eleven schemes, each a letter and 100 bytes that the log shows longer:
    // control bytes as "\xHH" (four bytes each), Latin-1 letters in UTF-8 (two).
    const auto elevenSchemesOf = [](char byte) {
        QByteArray field;
        for (char letter = 'a'; letter < 'a' + 11; ++letter)
            field.append(letter).append(QByteArray(100, byte)).append(letter < 'a' + 10 ? ", " : "");
        return field;
    };
    // The first ten named, each cut before a whole escape or letter would pass 64 bytes.
    const auto tenNamed = [](const std::string& shown, int times) {
        // Per scheme: its letter, then `times` copies of the shown form, then "...". With the
        // letter, 15 four-byte escapes make 61 bytes and 31 two-byte letters make 63; one more of
        // either would pass 64.
        std::string named = "by ";
        for (char letter = 'a'; letter < 'a' + 10; ++letter) {
            named += (letter > 'a' ? ", " : "") + std::string(1, letter);
            for (int i = 0; i < times; ++i)
                named += shown;
            named += "...";
        }
        return named + " and 1 more; the update check offers only Basic.";
    };
    const std::string controlBytesNamed = tenNamed("\\x01", 15);
    const std::string latin1Named = tenNamed("\xc3\xa9", 31);
    // As the cases expect, only a 200 opens the tunnel. A 407 is answered with Basic credentials
    // once, and only when the proxy has a user and Basic is offered. 404 and 503 map to Host Not
    // Found and Connection Refused, and other statuses and garbage give Unknown Network Error.
    const struct {
        const char* name;
        Answer answer;
        Answer answerWithCredentials;
        bool credentials; // the proxy is given a user and a password
        QString result;
        int requestsWithBasic; // CONNECT requests that carried the user's Basic credentials
        const char* warning;   // what the warning names; none: no warning
    } cases[] = {
        {"200", ConnectTestProxy::established(), {}, false, page, 0, nullptr},
        {"HTTP/1.0 200", {"HTTP/1.0 200 Connection established\r\n\r\n", {}, true}, {}, false, page, 0, nullptr},
        {"201", {"HTTP/1.1 201 Created\r\n\r\n", {}, true}, {}, false, failed("Unknown Network Error"), 0, nullptr},
        {"407 without credentials", basic, {}, false, failed("Proxy Authentication Required"), 0, "Basic"},
        // Parameters after commas belong to their challenge; a comma in quotes ends nothing.
        {"407 Digest", digest, digest, true, failed("Proxy Authentication Required"), 0, "by Digest;"},
        {"407 Digest, a quoted comma", challenge("Digest realm=\"p, Basic x\", nonce=\"n\""), {}, true,
         failed("Proxy Authentication Required"), 0, "by Digest;"},
        {"407 Bearer", challenge("Bearer realm=\"proxy\""), {}, true, failed("Proxy Authentication Required"), 0,
         "Bearer"},
        {"407 Basic, then 200", basic, ConnectTestProxy::established(), true, page, 2, nullptr},
        {"407 Basic twice", basic, basic, true, failed("Proxy Authentication Required"), 2, "Basic"},
        // A challenge without parameters names its scheme all the same.
        {"407 bare Basic, then 200", challenge("Basic"), ConnectTestProxy::established(), true, page, 2, nullptr},
        {"407 bare Basic twice", challenge("Basic"), challenge("Basic"), true, failed("Proxy Authentication Required"),
         2, "by Basic;"},
        {"407 bare NTLM", challenge("NTLM"), {}, true, failed("Proxy Authentication Required"), 0, "by NTLM;"},
        // One field that lists several challenges: Basic is answered wherever it stands.
        {"407 Basic, NTLM, then 200", challenge("Basic, NTLM"), ConnectTestProxy::established(), true, page, 2,
         nullptr},
        {"407 NTLM, Basic realm, then 200", challenge("NTLM, Basic realm=\"px\""), ConnectTestProxy::established(),
         true, page, 2, nullptr},
        {"407 Negotiate token, Basic, then 200", challenge("Negotiate YII=, Basic"), ConnectTestProxy::established(),
         true, page, 2, nullptr},
        {"407 Basic, NTLM without credentials", challenge("Basic, NTLM"), {}, false,
         failed("Proxy Authentication Required"), 0, "by Basic, NTLM; no proxy user is set."},
        {"407 NTLM, Negotiate", challenge("NTLM, Negotiate"), {}, true, failed("Proxy Authentication Required"), 0,
         "by NTLM, Negotiate; the update check offers only Basic."},
        {"407 escape bytes", challenge("\x1b]0;owned\x07" "Basic"), {}, false, failed("Proxy Authentication Required"), 0,
         "by \\x1b]0;owned\\x07Basic;"},
        // However long the list, Basic is found in time and the warning names a few.
        {"407 13,000 schemes, Basic last, then 200", manyThenBasic, ConnectTestProxy::established(), true, page, 2,
         nullptr},
        {"407 13,000 schemes, Basic last, without credentials", manyThenBasic, {}, false,
         failed("Proxy Authentication Required"), 0,
         "by aaa, aab, aac, aad, aae, aaf, aag, aah, aai, aaj and 12991 more; no proxy user is set."},
        {"407 one scheme of 60,000 characters", challenge(QByteArray(60000, 'N')), {}, true,
         failed("Proxy Authentication Required"), 0, longSchemeNamed.c_str()},
        {"407 schemes of control bytes", challenge(elevenSchemesOf('\x01')), {}, true,
         failed("Proxy Authentication Required"), 0, controlBytesNamed.c_str()},
        {"407 schemes of Latin-1 letters", challenge(elevenSchemesOf('\xe9')), {}, true,
         failed("Proxy Authentication Required"), 0, latin1Named.c_str()},
        {"404", status("404 Not Found"), {}, false, failed("Host Not Found"), 0, nullptr},
        {"503", status("503 Service Unavailable"), {}, false, failed("Connection Refused"), 0, nullptr},
        {"403", status("403 Forbidden"), {}, false, failed("Unknown Network Error"), 0, nullptr},
        {"405", status("405 Method Not Allowed"), {}, false, failed("Unknown Network Error"), 0, nullptr},
        {"500", status("500 Internal Server Error"), {}, false, failed("Unknown Network Error"), 0, nullptr},
        {"garbage", {"garbage\r\n\r\n", {}, false}, {}, false, failed("Unknown Network Error"), 0, nullptr},
        {"closes at once", {}, {}, false, failed("Proxy Connection Closed"), 0, nullptr},
        // Bytes of the proxy's own would be taken for the server's.
        {"200, then bytes", {"HTTP/1.1 200 OK\r\n\r\nHTTP/1.1 200 OK\r\n", {}, true}, {}, false,
         failed("SSL Handshake Failed"), 0, nullptr},
    };
    update->server.host = QString::fromLatin1(testServerName);
    server->answer.body = QByteArray::fromStdString(okReply);
    captured_log log("update_proxy");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.restart();
        // A fresh proxy for each case, so `requests` counts that case only.
        ConnectTestProxy proxy(server->serverPort());
        ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost, 0));
        proxy.answer = c.answer;
        proxy.answerWithCredentials = c.answerWithCredentials;
        if (c.credentials)
            useHttpProxy(proxy.serverPort(), QStringLiteral("user"), QStringLiteral("secret"));
        else
            useHttpProxy(proxy.serverPort());
        EXPECT_EQ(check().toStdString(), c.result.toStdString());
        // The Basic credentials of "user:secret", and never before the proxy asked for them.
        const auto carrying = [&proxy](const char* field) {
            return std::count_if(proxy.requests.begin(), proxy.requests.end(),
                                 [field](const QByteArray& request) { return request.contains(field); });
        };
        EXPECT_EQ(carrying("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), c.requestsWithBasic);
        // Counting the bare field name as well rules out credentials of any other form.
        EXPECT_EQ(carrying("Proxy-Authorization"), c.requestsWithBasic);
        // The text from the first warning on; empty when no warning was logged.
        const std::string warning = log.text().substr(std::min(log.text().find("[WRN]"), log.text().size()));
        EXPECT_EQ(warning.empty(), c.warning == nullptr) << warning;
        if (c.warning) {
            // Only the warning's first line is searched.
            EXPECT_NE(warning.substr(0, warning.find('\n')).find(c.warning), std::string::npos) << warning.substr(0, 500);
        }
        // Whatever the proxy sends, no line of the log is long.
        std::istringstream lines(log.text());
        // Every log line stays within 1024 bytes; cases such as the 60,000-character scheme test
        // this.
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 1024u) << line.substr(0, 200);
    }

    // A proxy that stops inside its answer: the check's deadline covers the CONNECT too.
    ConnectTestProxy silent(server->serverPort());
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // A status line with no end of head, so the proxy never completes its answer.
    silent.answer = {"HTTP/1.1 200 OK\r\n", {}, false};
    useHttpProxy(silent.serverPort());
    update->server.timeoutMilliseconds = 300;
    EXPECT_EQ(check().toStdString(), failed("Timeout").toStdString());
}

size_t openDescriptors()
{
    // Counts the entries of /proc/self/fd, which include the iterator's own descriptor; the count
    // is only compared with another taken the same way.
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// A pre-connection that its time-out ends closes its connection then, not
// when the check's object goes.
TEST_F(UpdateServer, PreConnectionTimeOutsLeaveNoDescriptorBehind)
{
    // Connections are taken by the kernel, and never answered.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose; getsockname reads the chosen port back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    // The kernel completes connections into the backlog without accept ever being called, so every
    // check waits until its timeout.
    ASSERT_EQ(::listen(listener, 16), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    update->server.port = ntohs(address.sin_port);
    update->server.timeoutMilliseconds = 200;
    const QString timeout = builtInPage(QStringLiteral("Failed to connect to update server. (Timeout)"));
    // The first check runs before the count is taken, so descriptors it opens once are not
    // counted.
    EXPECT_EQ(check(), timeout);
    const size_t before = openDescriptors();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(check(), timeout);
    // Five more timed-out checks must leave the count where it was.
    EXPECT_EQ(openDescriptors(), before);
    ::close(listener);
}

TEST_F(UpdateServer, TwoChecksSendTheSameQueryAndADeletedCheckStaysSilent)
{
    server->answer.body = QByteArray::fromStdString(jsonReply("\"success\"", "latest_revision=1 message='m'", "ok$error$"));
    EXPECT_EQ(check(), shown(QStringLiteral("ok")));
    EXPECT_EQ(check(), shown(QStringLiteral("ok")));
    ASSERT_EQ(server->targets.size(), 2);
    // Same target both times: a check does not change the query.
    EXPECT_EQ(server->targets[0], server->targets[1]);

    server->answer.silent = true;
    update->checkForUpdate();
    // Waits for the third request at the silent server, so the check is in flight.
    ASSERT_TRUE(processEventsUntil([&] { return server->targets.size() == 3; }));
    // Deleting the object in mid-check must emit no result.
    update.reset();
    QTest::qWait(50);
    // Only the two earlier results.
    EXPECT_EQ(results.size(), 2);
}

} // namespace
