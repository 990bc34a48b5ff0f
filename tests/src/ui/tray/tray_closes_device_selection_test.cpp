// The tray's "Close SLM Window" while the device selection dialog runs as
// the process runs it: the Qt application first, then the wx application
// that the selection creates and whose GTK loop runs the dialog. Qt's timers
// and the tray's menu reach the dialog only while that loop also serves Qt's
// GLib event sources.

#include "tray_fakes.h"

#include "edid_device_library/device_detection.h"
#include "moniselect/src/lib/ui/device_selection.h"
#include "moniselect/src/lib/ui/device_selection_state.h"
#include "moniselect/src/lib/ui/system_info_form.h"
#include "support/pixolune_process.h"
#include "support/qt_test_application.h"
#include "tray_user.h"

#include "externals/edid_device_library/sim_machine.h"
#include "externals/moniselect/src/lib/ui/shows_device_row.h"

#include <QAction>
#include <QTimer>
#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// The device selection's System Information window is shown.
bool SystemInformationUp()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (dynamic_cast<SystemInfoForm*>(window) && window->IsShownOnScreen())
            return true;
    }
    return false;
}

class TrayDuringSelection : public SimMachine, public TrayFixture {
protected:
    void SetUp() override
    {
        SimMachine::SetUp();
        const char* config = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(config, nullptr);
        const std::filesystem::path settings = std::filesystem::path(config) / "Veltrano" / "EDID Device Detection";
        std::filesystem::create_directories(settings);
        // No countdown: the dialog waits for the user.
        std::ofstream(settings / "Pixolune.ini") << "AutoStart=0\n";
    }
};

// Also with the dialog's System Information window open: the dialog ends
// that window's loop first and goes only after it.
TEST_F(TrayDuringSelection, CloseSlmWindowEndsTheDialogWithoutADeviceAndHandsOverItsList)
{
    for (const bool systemInformation : {false, true}) {
        SCOPED_TRACE(systemInformation ? "with System Information open" : "the dialog alone");
        install(simulated_slm::description);
        QAction* close = menuEntry(*tray, QStringLiteral("Close SLM Window"));
        ASSERT_TRUE(close);

        // Chosen from the menu once the dialog shows the SLM's row, or once
        // the System Information window that the dialog's "i" button opens
        // is up.
        bool chosen = false, infoPressed = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            wxDialog* dialog = OpenDeviceSelectionDialog();
            if (chosen || !dialog || !dialog->IsShown() || !ShowsADeviceRow(*dialog))
                return;
            if (!systemInformation || SystemInformationUp()) {
                chosen = true;
                close->trigger();
            } else if (!infoPressed) {
                infoPressed = true;
                // The "i" button ends the title bar; its handler runs the
                // window's loop, from wx's own dispatch.
                const wxRect frame = dialog->GetScreenRect();
                wxTheApp->CallAfter([at = wxPoint(frame.GetRight() - 20, frame.GetTop() + 20)] {
                    wxUIActionSimulator mouse;
                    mouse.MouseMove(at);
                    mouse.MouseClick();
                });
            }
        });
        user.start(20);
        // When nothing reaches the dialog, a plain GLib source ends it, so
        // that the test fails instead of hanging.
        bool guardFired = false;
        const guint guard = g_timeout_add(
            30000,
            [](gpointer fired) -> gboolean {
                *static_cast<bool*>(fired) = true;
                CloseDeviceSelection();
                return G_SOURCE_REMOVE;
            },
            &guardFired);

        DeviceSelectionResult result{};
        EXPECT_EQ(ShowDeviceSelection(L"Pixolune", L"3.1", L"5664", L"3.1.0.5664", result), 0);
        if (!guardFired)
            g_source_remove(guard);
        EXPECT_FALSE(guardFired) << "the tray's entry never reached the dialog";
        EXPECT_TRUE(chosen);
        EXPECT_EQ(OpenDeviceSelectionDialog(), nullptr);
        EXPECT_EQ(result.device, nullptr);
        // The list the dialog showed: the desk monitor (whose serial is not
        // kept, not being the maker's) and the SLM.
        std::vector<uint32_t> serials;
        for (int32_t i = 0; i < DeviceDetectionGetDeviceCount(&result.detection); ++i)
            serials.push_back(DeviceDetectionGetDeviceInfo(&result.detection, i)->serial);
        std::sort(serials.begin(), serials.end());
        EXPECT_EQ(serials, (std::vector<uint32_t>{0, 123}));
        DeviceDetectionRelease(&result.detection, 1);
    }
}

} // namespace
