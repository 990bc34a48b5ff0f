#include "platform/gdk_backend.h"

#include <gdk/gdk.h>

void UseX11GdkBackend()
{
    gdk_set_allowed_backends("x11");
}
