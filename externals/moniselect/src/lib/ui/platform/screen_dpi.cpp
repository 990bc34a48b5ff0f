/*
 * Reads the default GDK screen's resolution; no screen or a non-positive value gives 0.
 */
#include "platform/screen_dpi.h"

#include <gdk/gdk.h>

double GdkScreenDpi()
{
    GdkScreen* screen = gdk_screen_get_default();
    const double dpi = screen ? gdk_screen_get_resolution(screen) : -1;
    return dpi > 0 ? dpi : 0;
}
