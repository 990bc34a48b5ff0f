#include "platform/gdk_backend.h"

#include <gdk/gdk.h>

#include <cstdlib>
#include <mutex>

namespace {

constexpr char backendVariable[] = "GDK_BACKEND";

} // namespace

GtkStartOnX11::GtkStartOnX11()
{
    // GDK keeps a copy of the list and drops the one before without freeing
    // it: once a process.
    static std::once_flag once;
    std::call_once(once, [] { gdk_set_allowed_backends("x11"); });
    // GDK_BACKEND, read as GDK opens its display, comes before the allowed
    // list: without the X backend in it GDK opens no display at all. Its
    // value is replaced where it stands, never taken out and put back, as
    // other threads may read the environment meanwhile.
    if (const char* asked = std::getenv(backendVariable)) {
        asked_ = asked;
        ::setenv(backendVariable, "x11", 1);
    }
}

GtkStartOnX11::~GtkStartOnX11()
{
    if (asked_)
        ::setenv(backendVariable, asked_->c_str(), 1);
}
