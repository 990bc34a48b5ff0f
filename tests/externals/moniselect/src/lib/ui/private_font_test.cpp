/*
 * Exercises InstallPrivateFont and RemovePrivateFont through the PrivateFiles fixture. With a
 * runtime folder, the embedded font is written there once, registered under its face name, and
 * reused untouched on the next install. Without one, a per-user folder inside TMPDIR is used, and
 * a same-named file planted directly in TMPDIR is never opened. An unknown resource id clears the
 * state.
 */
#include "embedded_resources.h"
#include "private_files_fixture.h"
#include "private_font.h"
#include "support/wx_test_application.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/fontenum.h>

namespace fs = std::filesystem;

namespace {

using PrivateFont = PrivateFiles;

std::string EmbeddedFont()
{
    // Copies the embedded bytes into a string for comparison with the written file.
    return std::string(reinterpret_cast<const char*>(embeddedFontMontserrat), embeddedFontMontserratSize);
}

TEST_F(PrivateFont, IsWrittenOnceIntoThePrivateFolderAndRegistered)
{
    const fs::path file = UseRuntimeFolder("runtime") / "quorvel_font.ttf";
    PrivateFontState state;
    ASSERT_TRUE(InstallPrivateFont(montserratFontId, state));
    EXPECT_EQ(state.path, wxString::FromUTF8(file.string()));
    EXPECT_EQ(state.size, embeddedFontMontserratSize);
    EXPECT_EQ(Read(file), EmbeddedFont());
    EXPECT_TRUE(wxFontEnumerator::IsValidFacename("Montserrat"));

    // The next run takes the file as it is: same file, not written again.
    struct stat first {};
    ASSERT_EQ(::stat(file.c_str(), &first), 0);
    RemovePrivateFont(state);
    EXPECT_TRUE(state.path.empty());
    ASSERT_TRUE(InstallPrivateFont(montserratFontId, state));
    struct stat second {};
    ASSERT_EQ(::stat(file.c_str(), &second), 0);
    // Equal inode and modification time mean the second install neither replaced nor rewrote the
    // file.
    EXPECT_EQ(second.st_ino, first.st_ino);
    EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    EXPECT_EQ(second.st_mtim.tv_sec, first.st_mtim.tv_sec);
}

TEST_F(PrivateFont, AFontPlantedInTheSharedTemporaryFolderIsNeverUsed)
{
    ::unsetenv("XDG_RUNTIME_DIR");
    const fs::path planted = scratch / "tmp" / "quorvel_font.ttf";
    Write(planted, "not a font");
    // The kernel reports every open of the planted file, in the order it happens.
    const int opens = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(::inotify_add_watch(opens, planted.c_str(), IN_OPEN), 0);
    const auto opened = [opens] {
        // Buffer aligned for inotify_event records; one read drains whatever events are queued.
        alignas(inotify_event) char events[4096];
        return ::read(opens, events, sizeof events) > 0;
    };
    PrivateFontState state;
    ASSERT_TRUE(InstallPrivateFont(montserratFontId, state));
    // No open event yet: the install never touched the planted file.
    EXPECT_FALSE(opened());
    const fs::path used = scratch / "tmp" / ("pixolune-" + std::to_string(::getuid())) / "quorvel_font.ttf";
    EXPECT_EQ(state.path, wxString::FromUTF8(used.string()));
    EXPECT_EQ(Read(used), EmbeddedFont());
    EXPECT_EQ(Read(planted), "not a font");
    // Seeing the test's own Read confirms the watch works, so the earlier false result means
    // something.
    EXPECT_TRUE(opened()); // the test's own read is seen
    ::close(opens);
}

TEST_F(PrivateFont, AnUnknownResourceRegistersNothing)
{
    UseRuntimeFolder("runtime");
    PrivateFontState state;
    state.path = "left over";
    // The test expects 778 to name no resource; the stale path must then be emptied and data left
    // null.
    EXPECT_FALSE(InstallPrivateFont(778, state));
    EXPECT_TRUE(state.path.empty());
    EXPECT_EQ(state.data, nullptr);
}

} // namespace
