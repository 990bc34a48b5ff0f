#include "platform/gdk_backend.h"

#include <gdk/gdk.h>

#include <mutex>

void UseX11GdkBackend()
{
    // GDK keeps a copy of the list and drops the one before without freeing it.
    static std::once_flag once;
    std::call_once(once, [] { gdk_set_allowed_backends("x11"); });
}
