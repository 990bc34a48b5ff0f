/*
 * Tests for GetHelpFileUrl and FolderUrl. GetHelpFileUrl unpacks the help pages into a private
 * folder and returns a file URL for it. That folder is "quorvel_helpfiles" under the runtime
 * folder the fixture's UseRuntimeFolder sets up, or under a pixolune-<uid> folder in the temporary
 * folder when XDG_RUNTIME_DIR is unset. The tests check that every call writes the pages again,
 * that a link planted along the path makes the call fail, and that the zip archive handler is
 * registered only once.
 */
#include "help_files.h"
#include "private_files_fixture.h"
#include "support/wx_test_application.h"

#include <unistd.h>
#include <wx/filesys.h>

namespace fs = std::filesystem;

namespace {

using HelpFiles = PrivateFiles;

TEST_F(HelpFiles, PagesAreUnpackedIntoThePrivateFolderAndAddressedByAnEncodedUrl)
{
    const fs::path runtime = UseRuntimeFolder("run time #1");
    wxString url;
    ASSERT_TRUE(GetHelpFileUrl(url));
    const fs::path folder = runtime / "quorvel_helpfiles";
    // The space and '#' of "run time #1" become %20 and %23, and the URL ends with a slash.
    EXPECT_EQ(url, "file://" + wxString::FromUTF8(scratch.string()) + "/run%20time%20%231/quorvel_helpfiles/");
    for (const char* page : {"ConnectActiveDP.htm", "ConnectHdmi2.htm", "ConnectNoDVI.htm",
                             "LinuxGraphicsDriver.htm", "MissingDevice.htm", "MissingDevice-Dateien/image001.gif",
                             "ConnectHdmi2-Dateien/image001.jpg"})
        EXPECT_TRUE(fs::is_regular_file(folder / page)) << page;
    EXPECT_NE(Read(folder / "MissingDevice.htm").find("Where is my device?"), std::string::npos);
    // Only the owner may read, write or enter the help folder (mode 0700).
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(HelpFiles, AChangedPageIsOverwrittenByTheNextDialog)
{
    const fs::path page = UseRuntimeFolder("runtime") / "quorvel_helpfiles" / "MissingDevice.htm";
    wxString url;
    ASSERT_TRUE(GetHelpFileUrl(url));
    const std::string original = Read(page);
    Write(page, "changed");
    ASSERT_TRUE(GetHelpFileUrl(url));
    // An existing page is not kept as it is: each call writes the packed content over it.
    EXPECT_EQ(Read(page), original);
}

// How many of wx's file system handlers open a path inside a zip archive.
struct ZipPathHandlers : wxFileSystem {
    // Deriving from wxFileSystem gives access to its protected static handler list. Each handler
    // whose CanOpen accepts a zip-archive location adds 1, since the bool converts to 0 or 1.
    static int Count()
    {
        int count = 0;
        for (auto* node = m_Handlers.GetFirst(); node; node = node->GetNext())
            count += static_cast<wxFileSystemHandler*>(node->GetData())->CanOpen("help.zip#zip:page.htm");
        return count;
    }
};

TEST_F(HelpFiles, TheArchiveHandlerIsAddedOnce)
{
    UseRuntimeFolder("runtime");
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        wxString url;
        ASSERT_TRUE(GetHelpFileUrl(url));
        // If each call added the handler again, the count would be 2 on the second run.
        EXPECT_EQ(ZipPathHandlers::Count(), 1);
    }
}

TEST_F(HelpFiles, PlantedLinksAreRefused)
{
    // Each case plants a link where the help pages would be written; the
    // link's target must stay untouched and the URL empty.
    struct Case {
        const char* name;
        bool runtimeFolder; // else the fallback in the temporary folder
        // Creates the link and returns a path that must still not exist once the call has failed.
        fs::path (*plant)(const fs::path& privateFolder, const fs::path& target);
    };
    const Case cases[] = {
        {"the fallback folder itself", false,
         [](const fs::path& privateFolder, const fs::path& target) {
             fs::create_directory_symlink(target, privateFolder);
             return target / "quorvel_helpfiles";
         }},
        {"the help folder", true,
         [](const fs::path& privateFolder, const fs::path& target) {
             fs::create_directory_symlink(target, privateFolder / "quorvel_helpfiles");
             return target / "MissingDevice.htm";
         }},
        {"a page", true,
         [](const fs::path& privateFolder, const fs::path& target) {
             fs::create_directory(privateFolder / "quorvel_helpfiles");
             fs::create_symlink(target / "victim", privateFolder / "quorvel_helpfiles" / "ConnectActiveDP.htm");
             return target / "victim";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = scratch / (std::string("target ") + c.name);
        fs::create_directories(target);
        fs::path privateFolder;
        if (c.runtimeFolder) {
            privateFolder = UseRuntimeFolder(std::string("runtime ") + c.name);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
            // The fallback folder the tests expect when no runtime folder is set; the link is
            // planted in its place.
            privateFolder = scratch / "tmp" / ("pixolune-" + std::to_string(::getuid()));
        }
        const fs::path untouched = c.plant(privateFolder, target);
        wxString url;
        EXPECT_FALSE(GetHelpFileUrl(url));
        EXPECT_TRUE(url.empty());
        // Nothing may be created through the link at its target.
        EXPECT_FALSE(fs::exists(untouched));
        if (!c.runtimeFolder)
            fs::remove(privateFolder);
    }
}

TEST_F(HelpFiles, WithoutARuntimeFolderAPrivateOneIsMadeInTheTemporaryFolder)
{
    ::unsetenv("XDG_RUNTIME_DIR");
    wxString url;
    ASSERT_TRUE(GetHelpFileUrl(url));
    const fs::path folder = scratch / "tmp" / ("pixolune-" + std::to_string(::getuid()));
    EXPECT_TRUE(fs::is_regular_file(folder / "quorvel_helpfiles" / "MissingDevice.htm"));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // The pages go into the private folder, never directly into the temporary folder.
    EXPECT_FALSE(fs::exists(scratch / "tmp" / "quorvel_helpfiles"));
}

TEST(FolderUrl, EncodesEveryCharacterOutsideTheUnreservedSet)
{
    // Traced: space becomes %20, '#' becomes %23, 'ä' becomes its UTF-8 bytes %C3%A4, and '%'
    // becomes %25. The characters ~._- and the slashes stay as they are, and a trailing slash is
    // added.
    EXPECT_EQ(FolderUrl(wxString::FromUTF8("/a b/#c/ä%~._-")), "file:///a%20b/%23c/%C3%A4%25~._-/");
}

} // namespace
