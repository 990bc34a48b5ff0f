// The real display process's preview on a desktop with a real window manager
// (openbox) and an ordinary window of another client beside it, as a user
// has them. Whatever the client's 40s do to the preview, frame changes and
// hides and shows among them, the window manager keeps the preview above the
// others exactly while the client wishes it on top: the user's activating
// the other window covers the preview only while the wish is off.

#include "end_to_end_fixture.h"

#include "support/eventually.h"
#include "support/file_text.h"
#include "support/screen_picture.h"
#include "support/ui_shot_file.h"
#include "support/window_manager.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr uint32_t framelessOnTop = 0x3, framedOnTop = 0x2, frameless = 0x1, framed = 0x0;
constexpr int previewX = 100, previewY = 100, previewWidth = 640, previewHeight = 400;
// Under the preview's right half and beside it, as a terminal on the desktop.
const x_windows::place terminalPlace{500, 250, 900, 500};

struct Step {
    // The settings of a 40, or none for the preview closed and shown again at once.
    std::optional<uint32_t> settings;
    bool onTop;
};

// Frame changes on top, many of them, as a window manager takes only some
// remaps' withdrawal after the preview's wish was written; hides and shows;
// the wish taken away and given back (as the tray does around its other
// dialogs), also with a frame change.
std::vector<Step> steps()
{
    std::vector<Step> list;
    for (int i = 0; i < 15; ++i) {
        list.push_back({framedOnTop, true});
        list.push_back({framelessOnTop, true});
    }
    for (int i = 0; i < 3; ++i)
        list.push_back({std::nullopt, true});
    list.insert(list.end(), {{frameless, false},
                             {framelessOnTop, true},
                             {frameless, false},
                             {std::nullopt, false},
                             {framed, false},
                             {framedOnTop, true},
                             {framed, false},
                             {frameless, false},
                             {framelessOnTop, true}});
    return list;
}

std::string described(const std::vector<unsigned long>& windows)
{
    std::ostringstream text;
    for (unsigned long window : windows)
        text << " 0x" << std::hex << window;
    return text.str();
}

class PreviewUnderWindowManager : public EndToEnd {
protected:
    // Applies the step to the preview, which has `settings` now; true once
    // the window manager has taken the preview anew where the step closes
    // and shows it, once it draws the frame a new frame asks for, else once
    // its state holds the wish.
    bool apply(sdk_client& sdk, const Step& step, uint32_t settings, unsigned long preview)
    {
        const unsigned long holder = managed_windows::holder_of(preview);
        message_preview_window_v1 message;
        std::vector<uint8_t> frames;
        if (step.settings) {
            message.parts = message_preview_window_v1::settings_part;
            message.settings = *step.settings;
            message.zoom = 0.0f;
        } else {
            // Both in one write: the close and the show meet the window manager together.
            message.parts = message_preview_window_v1::visibility_part;
            message.show = false;
            frames = sdk_client::frame_of(message);
            message.show = true;
        }
        const std::vector<uint8_t> last = sdk_client::frame_of(message);
        frames.insert(frames.end(), last.begin(), last.end());
        if (!sdk.send_frame(frames))
            return false;
        const bool frameChanged = step.settings && (*step.settings & frameless) != (settings & frameless);
        const bool frame = !(step.settings.value_or(settings) & frameless);
        return eventually(
            [&] {
                if (!step.settings)
                    return managed_windows::shown(preview) && managed_windows::holder_of(preview) != holder;
                if (frameChanged)
                    return managed_windows::shown(preview) && x_windows::asks_for_frame(preview) == frame &&
                           managed_windows::framed(preview) == frame;
                return managed_windows::kept_above(preview) == step.onTop;
            },
            patience, 10ms);
    }
};

TEST_F(PreviewUnderWindowManager, TheOnTopWishHoldsThroughFrameChangesAndHidesAndShows)
{
    const window_manager manager(folder / "openbox.log", patience);
    ASSERT_TRUE(manager.ready()) << file_text(folder / "openbox.log");
    const ordinary_window terminal("Terminal", terminalPlace);
    ASSERT_TRUE(eventually([&] { return managed_windows::find("Terminal") == terminal.id(); }, patience, 10ms));

    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    ASSERT_TRUE(sdk->show_preview_at(previewX, previewY, previewWidth, previewHeight));
    uint32_t settings = framelessOnTop;
    std::optional<unsigned long> preview;
    ASSERT_TRUE(eventually([&] { return bool(preview = managed_windows::find("SLM Preview")); }, patience, 10ms));

    const std::vector<Step> list = steps();
    for (size_t i = 0; i < list.size(); ++i) {
        const Step& step = list[i];
        const std::string name = "step " + std::to_string(i) + ", " +
                                 (step.settings ? "settings " + std::to_string(*step.settings) : "closed and shown");
        ASSERT_TRUE(apply(*sdk, step, settings, *preview)) << name << ": the preview did not come back";
        settings = step.settings.value_or(settings);
        ASSERT_TRUE(managed_windows::activate(terminal.id(), patience)) << name;
        const auto previewOnTop = [&] {
            const std::vector<unsigned long> stack = managed_windows::stacking();
            const auto previewAt = std::find(stack.begin(), stack.end(), *preview);
            const auto terminalAt = std::find(stack.begin(), stack.end(), terminal.id());
            return previewAt != stack.end() && terminalAt != stack.end() && previewAt > terminalAt;
        };
        ASSERT_TRUE(eventually(
            [&] { return managed_windows::kept_above(*preview) == step.onTop && previewOnTop() == step.onTop; },
            patience, 10ms))
            << name << ": the preview is " << (managed_windows::kept_above(*preview) ? "" : "not ")
            << "kept above; stacking from the bottom" << described(managed_windows::stacking()) << ", preview 0x"
            << std::hex << *preview << ", terminal 0x" << terminal.id();
    }

    // The desktop as the user sees it: the preview over the terminal it was activated after.
    const int width = terminalPlace.x + terminalPlace.width + 100;
    const int height = terminalPlace.y + terminalPlace.height + 100;
    const QImage desktop = screenPicture(0, 0, width, height);
    ASSERT_FALSE(desktop.isNull());
    EXPECT_TRUE(desktop.save(uiShotFile(QStringLiteral("preview-above-under-window-manager"))));

    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

} // namespace
