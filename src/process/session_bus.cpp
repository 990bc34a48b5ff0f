#include "session_bus.h"

#include "process/support/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

constexpr char address_variable[] = "DBUS_SESSION_BUS_ADDRESS";

// The user's own bus, which libdbus and GDBus take where no address is set:
// a socket of this user at $XDG_RUNTIME_DIR/bus.
bool user_bus_there()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return false;
    struct stat socket_file {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &socket_file) == 0 && S_ISSOCK(socket_file.st_mode) &&
           socket_file.st_uid == ::getuid();
}

} // namespace

void keep_session_bus_from_autolaunch()
{
    const char* address = std::getenv(address_variable);
    if ((address && *address) || user_bus_there())
        return;
    ::setenv(address_variable, "disabled:", 1);
    log_entry(log_level::information)
        .append(L"No D-Bus session bus is set: the process runs without one (")
        .append(address_variable)
        .append(L"=disabled:) rather than have D-Bus start one that would outlive it.");
}
