// wx started for the device selection as the display process starts it,
// where the user's GDK_BACKEND names Wayland: GTK opens the X display all the
// same, and the programs the process starts afterwards (the display
// settings, documents) get GDK_BACKEND as the user set it.

#include "wx_app_instance.h"

#include <gtest/gtest.h>
// Xlib's macros (None, Bool) must come after googletest's names.
#include <gdk/gdkx.h>

#include <cstdlib>

namespace {

TEST(GtkStart, OnTheXDisplayWhateverGdkBackendSaysWhichStaysTheUsers)
{
    ASSERT_EQ(::setenv("GDK_BACKEND", "wayland", 1), 0);
    ASSERT_TRUE(CreateWxAppInstance());
    GdkDisplay* display = gdk_display_get_default();
    ASSERT_TRUE(display);
    EXPECT_TRUE(GDK_IS_X11_DISPLAY(display));
    EXPECT_STREQ(gdk_display_get_name(display), std::getenv("DISPLAY"));
    EXPECT_STREQ(std::getenv("GDK_BACKEND"), "wayland");
    DestroyWxAppInstance();
}

} // namespace
