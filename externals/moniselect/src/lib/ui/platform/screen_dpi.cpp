#include "platform/screen_dpi.h"

// GDK is linked with wx's GTK port; its development headers are not needed
// for these two calls.
extern "C" {
struct _GdkScreen;
_GdkScreen* gdk_screen_get_default();
double gdk_screen_get_resolution(_GdkScreen* screen);
}

double GdkScreenDpi()
{
    _GdkScreen* screen = gdk_screen_get_default();
    const double dpi = screen ? gdk_screen_get_resolution(screen) : -1;
    return dpi > 0 ? dpi : 0;
}
