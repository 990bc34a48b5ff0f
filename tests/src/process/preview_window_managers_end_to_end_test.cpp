// The real display process's preview under each window manager of Debian's
// desktops on X11, with an ordinary window of another client beside it, as a
// user has them. A client's 40s come back to back, in lists that make a
// window manager withdraw, reframe and take the preview anew while the
// process's next requests are on their way; at the end of each list the
// preview is where and as the last 40s asked: its client area (or, after a
// rectangle without a size, its frame's corner) at the place asked with the
// size asked, its frame, shown, and kept above the others or not.

#include "end_to_end_fixture.h"

#include "support/eventually.h"
#include "support/file_text.h"
#include "support/screen_picture.h"
#include "support/settled.h"
#include "support/ui_shot_file.h"
#include "support/window_manager.h"

#include <algorithm>
#include <regex>

namespace {

constexpr uint32_t framedOnTop = 0x2, frameless = 0x1, framed = 0x0;
// Under the preview's right half and beside it, as a terminal on the desktop.
const x_windows::place terminalPlace{500, 250, 900, 500};

// A 40 of the lists below: a frame (on or off, the stays-on-top wish as it
// is), a rectangle (without a size: the frame's corner only), the preview
// shown or hidden, or several of them.
struct Forty {
    std::optional<bool> frame;
    std::optional<x_windows::place> rect;
    std::optional<bool> shown;
};

// What the last 40s asked for.
struct Asked {
    // The client area; after a rectangle without a size, the frame's
    // corner and the size the window had.
    x_windows::place rect;
    bool corner = false;
    bool frame = true;
    bool onTop = true;
    bool shown = true;
};

std::string described(const x_windows::place& place)
{
    return std::to_string(place.x) + "," + std::to_string(place.y) + " " + std::to_string(place.width) + "x" +
           std::to_string(place.height);
}

// The 40's message; `asked` then holds what it asks for too.
message_preview_window_v1 messageOf(const Forty& forty, Asked& asked)
{
    message_preview_window_v1 message;
    if (forty.frame) {
        message.parts |= message_preview_window_v1::settings_part;
        message.settings = (*forty.frame ? framed : frameless) | (asked.onTop ? framedOnTop : framed);
        message.zoom = 0.0f;
        asked.frame = *forty.frame;
    }
    if (forty.rect) {
        message.parts |= message_preview_window_v1::geometry_part;
        message.x = int16_t(forty.rect->x);
        message.y = int16_t(forty.rect->y);
        message.width = int16_t(forty.rect->width);
        message.height = int16_t(forty.rect->height);
        const bool sized = forty.rect->width > 0 && forty.rect->height > 0;
        asked.rect = {forty.rect->x, forty.rect->y, sized ? forty.rect->width : asked.rect.width,
                      sized ? forty.rect->height : asked.rect.height};
        asked.corner = !sized;
    }
    if (forty.shown) {
        message.parts |= message_preview_window_v1::visibility_part;
        message.show = *forty.shown;
        asked.shown = *forty.shown;
    }
    return message;
}

// What the window manager and the X server hold of the preview, as a line
// to compare with what was asked: where its client area is (of a hidden
// one, nothing), and whether a frame is drawn above it, which the window
// manager tells of (_NET_FRAME_EXTENTS). A window manager may leave out the
// widths of no frame.
std::string heldOf(unsigned long preview)
{
    const bool shown = managed_windows::find("SLM Preview") == preview && managed_windows::shown(preview);
    const std::optional<x_windows::place> place = x_windows::screen_place(preview);
    const std::optional<x_windows::place> outer = managed_windows::frame_place(preview);
    const std::optional<managed_windows::extents> told = managed_windows::frame_extents(preview);
    std::string held = shown ? "shown at " + (place ? described(*place) : "nowhere") : "not shown";
    held += std::string(", frame ") + (x_windows::asks_for_frame(preview).value_or(false) ? "asked" : "not asked");
    if (shown && place && outer) {
        if (outer->y >= place->y)
            held += " and not drawn";
        else
            held += told && told->top > 0 ? " and drawn" : " and drawn, not told";
    }
    return held + (managed_windows::kept_above(preview) ? ", above" : ", not above");
}

// The same line as the window manager holds it when it does as asked: the
// client area where asked, or inside the frame whose corner was asked.
std::string heldWhenAsked(const Asked& asked, unsigned long preview)
{
    x_windows::place client = asked.rect;
    if (asked.corner) {
        // Of a frame drawn: a window manager may leave a frame's widths
        // behind when it takes the frame away.
        const managed_windows::extents frame =
            asked.frame ? managed_windows::frame_extents(preview).value_or(managed_windows::extents{})
                        : managed_windows::extents{};
        client.x += frame.left;
        client.y += frame.top;
    }
    std::string held = asked.shown ? "shown at " + described(client) : "not shown";
    held += asked.frame ? ", frame asked" : ", frame not asked";
    if (asked.shown)
        held += asked.frame ? " and drawn" : " and not drawn";
    return held + (asked.onTop ? ", above" : ", not above");
}

// The process's log line once it has taken the place the user gave the
// preview for the one asked.
std::string keptLine(const Asked& asked)
{
    const std::string size = std::to_string(asked.rect.width) + "x" + std::to_string(asked.rect.height);
    const std::string at = std::to_string(asked.rect.x) + "," + std::to_string(asked.rect.y);
    return "Preview window moved or resized through the window manager: " +
           (asked.corner ? "its frame's corner at " + at + " and its client area's size " + size + " are kept."
                         : "its client area at " + at + " " + size + " is kept.");
}

class PreviewUnderWindowManagers : public EndToEnd,
                                   public ::testing::WithParamInterface<window_manager::kind> {
protected:
    // The window manager, the terminal, and the preview shown framed and on
    // top at `first` by the client's first 40.
    void showPreview()
    {
        name = window_manager::name_of(GetParam());
        manager.emplace(GetParam(), folder / (name + ".log"), patience);
        ASSERT_TRUE(manager->ready()) << file_text(folder / (name + ".log"));
        terminal.emplace("Terminal", terminalPlace);
        ASSERT_TRUE(eventually([&] { return managed_windows::find("Terminal") == terminal->id(); }, patience, 10ms));
        startOnSlm();
        sdk = configuredClient();
        ASSERT_TRUE(sdk);
        ASSERT_TRUE(sdk->send(messageOf({true, first, true}, asked)));
        std::optional<unsigned long> found;
        ASSERT_TRUE(eventually([&] { return bool(found = managed_windows::find("SLM Preview")); }, patience, 10ms));
        preview = *found;
        ASSERT_TRUE(eventually([&] { return heldOf(preview) == heldWhenAsked(asked, preview); }, patience, 10ms))
            << heldOf(preview);
        events.emplace(preview);
    }

    // Sends the part's 40s back to back, and then one that turns the
    // stays-on-top wish: once the window manager hears of that, the process
    // has handled the part. The preview is then as `asked` says, and still
    // so once the window manager has handled what came since: a window
    // manager may move the window, or give it a new frame, a while after it
    // was right.
    void sendPart(const std::vector<Forty>& part, const std::string& step)
    {
        std::vector<uint8_t> frames;
        for (const Forty& forty : part) {
            const std::vector<uint8_t> each = sdk_client::frame_of(messageOf(forty, asked));
            frames.insert(frames.end(), each.begin(), each.end());
        }
        asked.onTop = !asked.onTop;
        const std::vector<uint8_t> turned = sdk_client::frame_of(messageOf({asked.frame, {}, {}}, asked));
        frames.insert(frames.end(), turned.begin(), turned.end());
        const size_t sent = events->seen().size();
        ASSERT_TRUE(sdk->send_frame(frames)) << step;
        const std::string wish = asked.onTop ? "above on" : "above off";
        ASSERT_TRUE(eventually(
            [&] {
                const std::vector<std::string>& seen = events->seen();
                return std::find(seen.begin() + std::ptrdiff_t(sent), seen.end(), wish) != seen.end();
            },
            patience, 10ms))
            << step << ": the wish never came; " << heldOf(preview);
        ASSERT_TRUE(managed_windows::caught_up(terminal->id(), patience)) << step;
        const auto asExpected = [&] { return heldOf(preview) == heldWhenAsked(asked, preview); };
        EXPECT_TRUE(eventually(asExpected, 5s, 10ms))
            << step << ": " << heldOf(preview) << ", asked " << heldWhenAsked(asked, preview);
        ASSERT_TRUE(managed_windows::caught_up(terminal->id(), patience)) << step;
        EXPECT_TRUE(eventually(asExpected, 5s, 10ms))
            << step << ", later: " << heldOf(preview) << ", asked " << heldWhenAsked(asked, preview);
    }

    // As the user sees it, once the window manager's animations are over.
    void saveShot(const std::string& what)
    {
        const std::optional<QImage> desktop =
            settled([&] { return screenPicture(0, 0, second.x + second.width + 100, second.y + second.height + 100); });
        ASSERT_TRUE(desktop && !desktop->isNull());
        EXPECT_TRUE(desktop->save(uiShotFile(QString::fromStdString(what + name))));
    }

    const x_windows::place first{200, 150, 480, 300}, second{640, 180, 480, 300};
    const Forty noFrame{false, {}, {}}, frame{true, {}, {}}, hide{{}, {}, false}, show{{}, {}, true};
    std::string name;
    std::optional<window_manager> manager;
    std::optional<ordinary_window> terminal;
    std::unique_ptr<sdk_client> sdk;
    Asked asked;
    unsigned long preview = 0;
    std::optional<window_events> events;
};

// Each list is written in parts, each part's 40s back to back; the preview
// is checked after each part. Each list leaves the preview shown.
TEST_P(PreviewUnderWindowManagers, ThePreviewEndsAsTheLastFortiesAskedWhateverTheirPace)
{
    ASSERT_NO_FATAL_FAILURE(showPreview());
    const struct {
        std::string name;
        std::vector<std::vector<Forty>> parts;
    } lists[] = {
        {"a frame change with a move there and back", {{{false, second, {}}, {true, first, {}}}}},
        {"two frame changes", {{noFrame, frame}}},
        {"a frame change, a hide and a show", {{noFrame, hide, show}}},
        {"a hide and a show, frameless", {{hide, show}}},
        {"a frame change, a hide and a show, framed", {{frame, hide, show}}},
        {"a hide and a show, framed", {{hide, show}}},
        {"a move by its corner after a frame change and a resize",
         {{{false, x_windows::place{300, 200, 640, 400}, {}}},
          {{true, x_windows::place{200, 150, 900, 600}, {}}},
          {{{}, x_windows::place{260, 180, 0, 0}, {}}}}},
        {"frame changes after a move by its corner",
         {{{{}, x_windows::place{260, 180, 0, 0}, {}}}, {noFrame}, {frame}}},
        {"back", {{{{}, first, {}}}}},
    };
    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round)
        for (const auto& list : lists)
            for (size_t part = 0; part < list.parts.size(); ++part)
                ASSERT_NO_FATAL_FAILURE(sendPart(list.parts[part], list.name + ", part " + std::to_string(part + 1) +
                                                                       ", round " + std::to_string(round + 1) +
                                                                       ", under " + name));
    // The preview framed at its first place.
    ASSERT_NO_FATAL_FAILURE(saveShot("preview-framed-under-"));

    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// The user drags the framed preview by its title bar after a 40 placed its
// client area, or its frame's corner: hidden and shown again, and given
// another frame, it stays where the user put it (the client area, or the
// frame's corner, as the 40 gave), with its size, until a 40 places it anew.
TEST_P(PreviewUnderWindowManagers, AWindowTheUserMovedStaysThereUntilAFortyPlacesItAnew)
{
    ASSERT_NO_FATAL_FAILURE(showPreview());
    const struct {
        std::string name;
        Forty placed;
    } rounds[] = {
        {"after its client area was placed", {{}, first, {}}},
        {"after its frame's corner was placed", {{}, x_windows::place{260, 180, 0, 0}, {}}},
    };
    for (const auto& round : rounds) {
        const std::string step = "moved by the user " + round.name + ", under " + name;
        ASSERT_NO_FATAL_FAILURE(sendPart({round.placed}, step));
        const std::optional<x_windows::place> before = x_windows::screen_place(preview);
        const std::optional<managed_windows::extents> frameWidths = managed_windows::frame_extents(preview);
        ASSERT_TRUE(before && frameWidths && frameWidths->top > 0) << step << ": " << heldOf(preview);
        // By the middle of its title bar, along a way on which none of its
        // edges meets one of the terminal or the screen, which a window
        // manager may hold it at.
        const int fromX = before->x + before->width / 2, fromY = before->y - frameWidths->top / 2;
        ASSERT_TRUE(managed_windows::drag(preview, fromX, fromY, fromX + 150, fromY - 60, patience))
            << step << ": the window manager did not move the window";
        ASSERT_TRUE(managed_windows::caught_up(terminal->id(), patience)) << step;
        const std::optional<x_windows::place> put = x_windows::screen_place(preview);
        const std::optional<managed_windows::extents> widths = managed_windows::frame_extents(preview);
        ASSERT_TRUE(put && widths) << step;
        asked.rect = *put;
        if (asked.corner) {
            asked.rect.x -= widths->left;
            asked.rect.y -= widths->top;
        }
        ASSERT_EQ(heldOf(preview), heldWhenAsked(asked, preview)) << step;
        // The user's place is the process's once it has handled the move:
        // a client's next 40 may be handled before it.
        const std::string kept = keptLine(asked);
        ASSERT_TRUE(eventually([&] { return process->log().find(kept) != std::string::npos; }, patience, 10ms))
            << step << ": no log line says \"" << kept << "\"";

        ASSERT_NO_FATAL_FAILURE(sendPart({hide, show}, step + ", hidden and shown"));
        ASSERT_NO_FATAL_FAILURE(sendPart({noFrame}, step + ", frameless"));
        ASSERT_NO_FATAL_FAILURE(sendPart({frame}, step + ", framed again"));
        ASSERT_NO_FATAL_FAILURE(sendPart({{{}, second, {}}}, step + ", then placed by a 40"));
    }
    ASSERT_NO_FATAL_FAILURE(saveShot("preview-placed-after-a-user-move-under-"));

    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

const window_manager::kind managers[] = {window_manager::kind::openbox, window_manager::kind::fluxbox,
                                         window_manager::kind::xfwm4,   window_manager::kind::icewm,
                                         window_manager::kind::kwin_x11, window_manager::kind::mutter};

INSTANTIATE_TEST_SUITE_P(Desktops, PreviewUnderWindowManagers, ::testing::ValuesIn(managers),
                         [](const ::testing::TestParamInfo<window_manager::kind>& info) {
                             return window_manager::name_of(info.param);
                         });

class PreviewAtQtsScale : public EndToEnd,
                          public ::testing::WithParamInterface<std::optional<window_manager::kind>> {};

// At Qt's scale of 2 the preview's tool bar is wider than a 40 of 480
// desktop pixels: the window gets its smallest width instead, the log says
// so, and a window manager then has nothing to change. The window is the
// same with and without one. A rectangle without a size then puts the
// frame's corner exactly there, whatever Qt's scaling makes of the frame's
// widths, and the window keeps its size.
TEST_P(PreviewAtQtsScale, AFortyNarrowerThanThePreviewGetsItsSmallestWidthWithOrWithoutAWindowManager)
{
    const std::string name = GetParam() ? window_manager::name_of(*GetParam()) : "none";
    std::optional<window_manager> manager;
    if (GetParam()) {
        manager.emplace(*GetParam(), folder / (name + ".log"), patience);
        ASSERT_TRUE(manager->ready()) << file_text(folder / (name + ".log"));
    }
    environment.push_back("QT_SCALE_FACTOR=2");
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    Asked asked;
    ASSERT_TRUE(sdk->send(messageOf({true, x_windows::place{200, 150, 480, 300}, true}, asked)));
    const std::regex raised(R"(Preview window size 480x300 raised to (\d+)x(\d+): the window is no smaller than \d+x\d+\.)");
    std::smatch found;
    std::string log;
    ASSERT_TRUE(eventually([&] { return std::regex_search(log = process->log(), found, raised); }, patience, 10ms))
        << "no log line says the 40 cannot be met";
    asked.rect.width = std::stoi(found[1]);
    asked.rect.height = std::stoi(found[2]);
    EXPECT_GT(asked.rect.width, 480);
    std::optional<x_windows::place> place;
    const auto at = [&](const x_windows::place& expected) {
        const std::optional<x_windows::shown_window> found = x_windows::find_on_screen("SLM Preview");
        return (place = found ? std::optional(found->at) : std::nullopt) && described(*place) == described(expected);
    };
    EXPECT_TRUE(eventually([&] { return at(asked.rect); }, patience, 10ms))
        << "the client area is at " << (place ? described(*place) : "no place") << ", asked "
        << described(asked.rect);

    // An odd corner, where halving and doubling a frame's width would be off by one.
    const std::optional<x_windows::shown_window> preview = x_windows::find_on_screen("SLM Preview");
    ASSERT_TRUE(preview);
    ASSERT_TRUE(sdk->send(messageOf({{}, x_windows::place{261, 181, 0, 0}, {}}, asked)));
    if (manager)
        EXPECT_TRUE(eventually([&] { return heldOf(preview->id) == heldWhenAsked(asked, preview->id); }, patience,
                               10ms))
            << heldOf(preview->id) << ", asked " << heldWhenAsked(asked, preview->id);
    else
        EXPECT_TRUE(eventually([&] { return at(asked.rect); }, patience, 10ms))
            << "the client area is at " << (place ? described(*place) : "no place") << ", asked "
            << described(asked.rect);
    const std::optional<QImage> desktop =
        settled([&] { return screenPicture(0, 0, 300 + asked.rect.width + 100, 220 + asked.rect.height + 100); });
    ASSERT_TRUE(desktop && !desktop->isNull());
    EXPECT_TRUE(desktop->save(uiShotFile(QString::fromStdString("preview-smallest-width-at-scale-2-" + name))));

    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

std::vector<std::optional<window_manager::kind>> noneAndEachManager()
{
    std::vector<std::optional<window_manager::kind>> each{std::nullopt};
    each.insert(each.end(), std::begin(managers), std::end(managers));
    return each;
}

INSTANTIATE_TEST_SUITE_P(Desktops, PreviewAtQtsScale, ::testing::ValuesIn(noneAndEachManager()),
                         [](const ::testing::TestParamInfo<std::optional<window_manager::kind>>& info) {
                             return info.param ? window_manager::name_of(*info.param) : std::string("none");
                         });

} // namespace
