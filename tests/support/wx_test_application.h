#pragma once
// One wx application for a whole test program (wx_test_application.cpp
// starts it before the first test): named, with the XDG file layout, PNG
// images, and a log target that keeps wx's messages for the tests. wx's
// default target would show errors in a box at exit, which waits for a
// click that never comes in a headless run.

#include "support/eventually.h"
#include "support/wx_screen_pixels.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/window.h>

#include <optional>

// What wx logged since the last clearCapturedWxLog(), one message a line.
wxString capturedWxLog();
void clearCapturedWxLog();

// Processes wx events until the condition holds, for at most 10 s, so that a
// lost event fails the test instead of blocking it.
template <typename Condition>
bool processWxEventsUntil(Condition condition)
{
    return eventually([&] {
        wxTheApp->Yield(true);
        return condition();
    });
}

// Saves a test's picture as <build>/ui-shots/<name>.png.
void saveUiShot(const wxImage& image, const wxString& name);
// Saves the window's pixels once they have settled (settledScreenPixels)
// and returns them; nothing is saved when they never settled.
std::optional<wxImage> saveSettledUiShot(wxWindow& window, const wxString& name, const wxWindow* moving = nullptr);
