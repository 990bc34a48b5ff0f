/*
 * Tests how the tray finds its manual and documentation and what it hands to the desktop: the base
 * folder for each API id, the file search inside a temporary folder tree, and the message boxes
 * shown when nothing is found. OpenedFiles takes over the handler for file URLs while it lives, so
 * a test sees the paths that would be opened instead of launching a viewer. Each case builds its
 * own tree, with a/b/c as the application folder, and installs a fresh handler.
 */
#include "tray/document_opener.h"

#include "tray_fakes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Takes the place of the desktop's program for files.
class OpenedFiles : public QObject {
    Q_OBJECT

public:
    // With this object registered for the file scheme, QDesktopServices::openUrl calls open
    // instead of the desktop's program; the destructor removes the handler for the whole scheme,
    // so only one OpenedFiles should exist at a time.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;

public slots:
    // Reached by name through the slot string given to setUrlHandler; records the local path of
    // each URL.
    void open(const QUrl& url) { paths.append(url.toLocalFile()); }
};

// Only apiId 1 moves the base folder one level higher; every other value tried, -1 included, gives
// "../../".
TEST(DocumentBaseFolder, OneLevelHigherForTheCInterface)
{
    const struct {
        int apiId;
        const char* folder;
    } cases[] = {{-1, "../../"}, {0, "../../"}, {1, "../../../"}, {2, "../../"}, {6, "../../"}};
    for (const auto& c : cases)
        EXPECT_EQ(documentBaseFolder(c.apiId).toStdString(), c.folder) << c.apiId;
}

TEST(OpenDocumentFile, OpensOnlyAFileMatchingInTheGivenFolder)
{
    // Paths are relative to a root three levels above the application folder.
    const struct {
        // The cases show the rules: a directory matching the pattern is never opened, only the
        // given folder is searched (an index.html in a/ is not found for "../../doc/"), a missing
        // folder opens nothing, and an empty folder searches the application folder itself.
        const char* name;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        const char* pattern;
        const char* folder;
        const char* opened; // null when nothing opens
    } cases[] = {
        {"manual", {"a/Pixolune Manual.pdf", "a/readme.txt"}, {}, "*Manual*.pdf", "../../", "a/Pixolune Manual.pdf"},
        {"folder named like the pattern", {}, {"a/Manual.pdf"}, "*Manual*.pdf", "../../", nullptr},
        {"folder skipped, file taken", {"a/B Manual.pdf"}, {"a/A Manual.pdf"}, "*Manual*.pdf", "../../",
         "a/B Manual.pdf"},
        {"documentation", {"a/doc/index.html"}, {}, "index.html", "../../doc/", "a/doc/index.html"},
        {"index.html outside doc/", {"a/index.html"}, {}, "index.html", "../../doc/", nullptr},
        {"missing folder", {"a/index.html"}, {}, "index.html", "../../missing/", nullptr},
        {"C interface, one level higher", {"Manual.pdf", "a/x.pdf"}, {}, "*Manual*.pdf", "../../../", "Manual.pdf"},
        {"application folder itself", {"a/b/c/Manual.pdf"}, {}, "*Manual*.pdf", "", "a/b/c/Manual.pdf"},
    };
    // A fresh root per case, so files from one case cannot match in the next.
    for (const auto& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QDir rootDir(root.path());
        // a/b/c is the application folder, so "../../" from it reaches a and "../../../" reaches
        // the root.
        ASSERT_TRUE(rootDir.mkpath("a/b/c"));
        for (const char* folder : c.folders)
            ASSERT_TRUE(rootDir.mkpath(folder));
        for (const char* file : c.files) {
            ASSERT_TRUE(rootDir.mkpath(QFileInfo(file).path()));
            QFile f(rootDir.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        OpenedFiles opened;
        // The return value must agree with what opened: true exactly when one path reached the
        // handler.
        EXPECT_EQ(openDocumentFile(c.pattern, c.folder, rootDir.filePath("a/b/c")), c.opened != nullptr) << c.name;
        const QStringList expected = c.opened ? QStringList{rootDir.filePath(c.opened)} : QStringList{};
        EXPECT_EQ(opened.paths, expected) << c.name;
    }
}

TEST(OpenDocumentFile, SeveralMatchesOpenOne)
{
    QTemporaryDir root;
    const QDir rootDir(root.path());
    ASSERT_TRUE(rootDir.mkpath("a/b/c"));
    for (const char* file : {"a/Manual 1.pdf", "a/Manual 2.pdf"}) {
        QFile f(rootDir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    OpenedFiles opened;
    // Which of the two matches opens is left open; the test asks only that exactly one does.
    EXPECT_TRUE(openDocumentFile("*Manual*.pdf", "../../", rootDir.filePath("a/b/c")));
    ASSERT_EQ(opened.paths.size(), 1);
    EXPECT_TRUE(opened.paths[0].endsWith(".pdf"));
}

TEST(TrayDocuments, MissingFilesShowTheirBoxes)
{
    // The test program's folder has neither a manual nor a doc/ folder above it.
    TrayFixture fixture;
    const struct {
        int apiId;
        void (TrayIcon::*slot)();
        const char* box;
    } cases[] = {
        {-1, &TrayIcon::showManual,
         "Message box \"Manual Error\": Could not find manual. Please reinstall the application.\n"},
        {1, &TrayIcon::showManual,
         "Message box \"Manual Error\": Could not find manual. Please reinstall the application.\n"},
        {-1, &TrayIcon::showDocumentation,
         "Message box \"Documentation Error\": Could not find documentation. Please reinstall the application.\n"},
        {1, &TrayIcon::showDocumentation,
         "Message box \"Documentation Error\": Could not find documentation. Please reinstall the application.\n"},
    };
    for (const auto& c : cases) {
        // The API id is set before each slot so both the default folder (-1) and the
        // one-level-higher folder (1) are searched.
        fixture.tray->setClientFacts(-1, c.apiId, "", "");
        OpenedFiles opened;
        ::testing::internal::CaptureStderr();
        (fixture.tray.get()->*c.slot)();
        // In test runs the message box is written to stderr, so its exact title and text are
        // compared, and nothing may have been opened.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.box);
        EXPECT_TRUE(opened.paths.isEmpty());
    }
}

} // namespace

#include "document_opener_test.moc"
